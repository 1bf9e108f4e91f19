// Output files: written whole under a fresh name and renamed into place;
// a name that holds anything but a regular file is refused and left as it
// is, and nothing is ever written through a link.
#include "files/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "loader_fixtures.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A file that cannot be opened reads as an empty string, so comparing with a non-empty text also
// fails when the file is missing.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists links and dot names too, without following them, so a leftover temporary file shows up
// whatever it is called. Comparing two such sets also catches a name that has vanished.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

TEST(OutputFile, ReplacesOnlyWhatIsNoneOrARegularFile) {
  struct Case {
    const char* what;
    // Makes what "out" names in the directory (a "victim" it links to must
    // stay as it is).
    std::function<void(const fixtures::TempDir&)> make;
    // Only the reason: the check below puts "cannot write ", the path and ": " before it and
    // compares the whole message.
    const char* error;  // nullptr: written
  };
  const Case cases[] = {
      {"nothing there yet", [](const auto&) {}, nullptr},
      {"a regular file", [](const auto& d) { d.Write("out", {'o', 'l', 'd'}); }, nullptr},
      {"a directory", [](const auto& d) { d.Folder("out"); }, "Is a directory"},
      {"a FIFO without a reader", [](const auto& d) { d.Fifo("out"); },
       "Not a regular file (a FIFO)"},
      {"a link to a regular file", [](const auto& d) { d.Link("out", d.Write("victim", {'v'})); },
       "a symbolic link (outputs are not written through links)"},
      {"a dangling link", [](const auto& d) { d.Link("out", d.path() + "/target"); },
       "a symbolic link (outputs are not written through links)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so no node made for one case can change the outcome of the
    // next.
    const fixtures::TempDir dir;
    c.make(dir);
    const std::string out = dir.path() + "/out";
    const std::string victim = dir.path() + "/victim";
    // Taken after make has run, so it already holds "out", "victim" or a link where the case
    // creates one.
    const std::set<std::string> before = Names(dir.path());
    std::string error;
    // CheckOutput and ReplaceFile must agree on every case. They share the error string, so the
    // text compared further down is what stands there after the second call.
    EXPECT_EQ(outfile::CheckOutput(out, &error), c.error == nullptr);
    const bool written = outfile::ReplaceFile(out, "new", 3, &error);
    EXPECT_EQ(written, c.error == nullptr);
    if (written) {
      EXPECT_EQ(Contents(out), "new");
      // symlink_status does not follow links, so a link that leads to a regular file would fail
      // here.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
      // The insert changes nothing when "out" was there before, so the same expectation serves
      // both a new file and a replaced one.
      std::set<std::string> expected = before;
      expected.insert("out");
      EXPECT_EQ(Names(dir.path()), expected) << "a temporary file was left behind";
    } else {
      EXPECT_EQ(error, "cannot write " + out + ": " + c.error);
      EXPECT_EQ(Names(dir.path()), before);
      // Writing through the dangling link would have created this file.
      EXPECT_FALSE(fs::exists(dir.path() + "/target"));
    }
    // Only the case with a link to a regular file makes a victim; the others skip this check.
    if (fs::exists(victim)) {
      EXPECT_EQ(Contents(victim), "v");
    }
  }
}

TEST(OutputFile, RefusesNamesItCannotCreate) {
  const fixtures::TempDir dir;
  // A regular file used as a directory in one of the paths below, which gives "Not a directory".
  const std::string file = dir.Write("file", {'f'});
  struct Case {
    std::string path;
    const char* error;
  } cases[] = {
      {"", "an output file name is empty"},
      {dir.path() + "/missing/out", "No such file or directory"},
      {file + "/out", "Not a directory"},
      {dir.path() + "/", "Is a directory"},
      {dir.path() + "/..", "Is a directory"},
      // The check only looks at the node; nothing is written to it.
      {"/dev/null", "Not a regular file (a character device)"},
  };
  for (const Case& c : cases) {
    // Fresh for each path, so a message from an earlier case cannot satisfy the match.
    std::string error;
    EXPECT_FALSE(outfile::CheckOutput(c.path, &error)) << c.path;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.path;
  }
}

// The temporary name cannot be guessed: a link planted where a fixed name
// (OUT.tmp) would be is neither followed nor replaced.
TEST(OutputFile, APlantedLinkBesideTheOutputIsLeftAlone) {
  const fixtures::TempDir dir;
  const std::string victim = dir.Write("victim", {'v'});
  dir.Link("out.dat.tmp", victim);
  // Both links lead to the victim, so opening either name for writing would change its "v".
  dir.Link(".out.dat.tmp", victim);
  std::string error;
  ASSERT_TRUE(outfile::ReplaceFile(dir.path() + "/out.dat", "new", 3, &error)) << error;
  EXPECT_EQ(Contents(victim), "v");
  EXPECT_EQ(Contents(dir.path() + "/out.dat"), "new");
  // is_symlink looks at the node itself, so this fails if the link was replaced by a file or
  // removed.
  EXPECT_TRUE(fs::is_symlink(dir.path() + "/out.dat.tmp"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() + "/out.dat")));
}

TEST(OutputFile, AFailedWriteLeavesTheOldFile) {
  const fixtures::TempDir dir;
  const std::string out = dir.Write("out", {'o', 'l', 'd'});
  std::string error;
  // fputs returns a non-negative value on success, so the callback yields false, which reports
  // failure, after two bytes have already gone to the stream. The write thus breaks off halfway
  // and not before it starts.
  const auto failing = [](std::FILE* f) { return std::fputs("ha", f) < 0; };
  EXPECT_FALSE(outfile::ReplaceFile(out, failing, &error));
  EXPECT_THAT(error, HasSubstr("cannot write " + out));
  EXPECT_EQ(Contents(out), "old");
  // The half-written temporary file must be gone as well, leaving just the old name.
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out"});
}

TEST(OutputFile, KeepsTheModeOfAReplacedFileAndGivesANewOneTheUmasks) {
  const fixtures::TempDir dir;
  const std::string old = dir.Write("old", {'o'});
  ASSERT_EQ(chmod(old.c_str(), 0640), 0);
  // The umask belongs to the whole process, so it is put back before the first ASSERT that could
  // leave the test early. The two calls in between use EXPECT for the same reason.
  const mode_t mask = umask(027);
  std::string error;
  EXPECT_TRUE(outfile::ReplaceFile(old, "x", 1, &error)) << error;
  EXPECT_TRUE(outfile::ReplaceFile(dir.path() + "/new", "x", 1, &error)) << error;
  umask(mask);
  struct stat info {};
  ASSERT_EQ(stat(old.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  ASSERT_EQ(stat((dir.path() + "/new").c_str(), &info), 0);
  // A new file asks for 0666, and the umask 027 takes away group write and everything for others:
  // 0640.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
