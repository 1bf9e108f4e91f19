// Where images.dat is found, and which output paths a capture accepts
// before its show starts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cli/files.h"

namespace {

// Checks the two steps that settle on a data file: SearchedDataFiles lists candidate paths from
// the current directory, the program's directory and a folder relative to the latter, and
// ChooseDataFile picks from the flag, the environment or that list. Whether a file exists is asked
// through a function passed in, so the choice is tested without real files.
TEST(DataSearch, PlacesInOrder) {
  // The .. is folded away: /opt/intro/bin with ../share/krandolite-intro becomes
  // /opt/intro/share/krandolite-intro.
  EXPECT_EQ(cli::SearchedDataFiles("/home/a/show", "/opt/intro/bin", "../share/krandolite-intro"),
            (std::vector<std::string>{"/home/a/show/images.dat", "/opt/intro/bin/images.dat",
                                      "/opt/intro/share/krandolite-intro/images.dat"}));
  // Run from the program's own directory: that place once.
  EXPECT_EQ(cli::SearchedDataFiles("/opt/intro/bin", "/opt/intro/bin/", "../share/x"),
            (std::vector<std::string>{"/opt/intro/bin/images.dat", "/opt/intro/share/x/images.dat"}));
  // The program's directory unknown: the current one only.
  EXPECT_EQ(cli::SearchedDataFiles("/w", "", "../share/x"),
            (std::vector<std::string>{"/w/images.dat"}));
}

TEST(DataSearch, Choice) {
  const std::vector<std::string> searched = {"/cwd/images.dat", "/bin/images.dat",
                                             "/share/intro/images.dat"};
  struct Case {
    const char* name;
    const char* flag;
    const char* env;
    // Stands in for the disk: a path exists only if it is in this set.
    std::set<std::string> existing;
    std::string expected;  // the file, or "error: " and the message
  };
  // The message lists directories, not files, so it must change along with the paths in searched.
  const std::string none =
      "error: images.dat not found in '/cwd', '/bin' or '/share/intro' (name it with --data FILE "
      "or INTRO_DATA)";
  const Case cases[] = {
      {"the flag first, even when missing", "my.dat", "env.dat", {"/cwd/images.dat"}, "my.dat"},
      {"then the environment, even when missing", "", "env.dat", {"/cwd/images.dat"}, "env.dat"},
      {"an empty environment is unset", "", "", {"/bin/images.dat"}, "/bin/images.dat"},
      {"then the current directory", "", nullptr,
       {"/cwd/images.dat", "/bin/images.dat", "/share/intro/images.dat"}, "/cwd/images.dat"},
      {"then beside the program", "", nullptr, {"/bin/images.dat", "/share/intro/images.dat"},
       "/bin/images.dat"},
      {"then the data folder", "", nullptr, {"/share/intro/images.dat"}, "/share/intro/images.dat"},
      {"nowhere", "", nullptr, {}, none},
      {"nowhere, environment empty", "", "", {"/elsewhere/images.dat"}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::string chosen = cli::ChooseDataFile(
        c.flag, c.env, searched, [&](const std::string& file) { return c.existing.count(file) > 0; },
        &error);
    // An empty result means failure, and only then is the error text looked at.
    EXPECT_EQ(chosen.empty() ? "error: " + error : chosen, c.expected);
  }
}

}  // namespace
