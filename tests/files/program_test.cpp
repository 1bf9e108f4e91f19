// How programs name themselves and quote the names in their messages.
#include "files/program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A quoted name is one line of plain text: whatever a terminal would act
// on is spelt out, and any other character (UTF-8 text included) is kept.
TEST(Program, QuotedNamesCannotSplitALineOrDriveTheTerminal) {
  const struct {
    std::string name, quoted;
  } cases[] = {
      {"images.dat", "'images.dat'"},
      {"", "''"},
      {"two\nlines", "'two\\nlines'"},
      {"tab\tcr\r", "'tab\\tcr\\r'"},
      {"\x1b[2J\x1b]0;title\x07", "'\\e[2J\\e]0;title\\x07'"},
      {std::string("nul\0byte", 8), "'nul\\x00byte'"},
      {"del\x7f", "'del\\x7f'"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5'"},
      {"c1 \xc2\x9b" "31m", "'c1 \\xc2\\x9b31m'"},      // CSI as a C1 control
      {"lone \x9b" "31m", "'lone \\x9b31m'"},            // CSI as one byte
      {"cut \xe2\x82", "'cut \\xe2\\x82'"},              // a sequence cut short
      {"long \xc0\xaf", "'long \\xc0\\xaf'"},            // an overlong '/'
      {"surrogate \xed\xa0\x80", "'surrogate \\xed\\xa0\\x80'"},
  };
  for (const auto& c : cases) EXPECT_EQ(program::Quoted(c.name), c.quoted) << c.quoted;
}

TEST(Program, NamesItselfByTheLastPartOfItsPath) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/usr/bin/krandolite-intro", "krandolite-intro"},
      {"./intro", "intro"},
      {"intro-capture", "intro-capture"},
      {"bin/krandolite-intro.exe", "krandolite-intro"},
      {"bin/KRANDOLITE-INTRO.EXE", "KRANDOLITE-INTRO"},
      {".exe", ".exe"},  // nothing would be left
      {"", "fallback"},
      {"/usr/bin/", "fallback"},
  };
  for (const auto& c : cases) EXPECT_EQ(program::NameFromPath(c.path, "fallback"), c.name) << c.path;
}

}  // namespace
