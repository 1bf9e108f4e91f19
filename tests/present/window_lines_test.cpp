// The window's lines on standard error: their text to the byte, and the crt
// look's notice said once a run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "present/window_lines.h"

namespace {

using present::Look;

// Every line is built while the table is initialised, so a row compares two finished strings,
// neither ending in a newline. The crc is padded to eight lower-case hex digits, and the
// UINT64_MAX rows fail if a count is narrowed to 32 bits or printed as signed.
TEST(WindowLinesTest, DebugLinesToTheByte) {
  struct Case {
    std::string line, expected;
  } cases[] = {
      {present::RefreshLine("intro", 0, 0), "intro: refresh 0 crc 00000000"},
      {present::RefreshLine("intro", 5167, 0x00c0ffee), "intro: refresh 5167 crc 00c0ffee"},
      {present::RefreshLine("intro", UINT64_MAX, 0xFFFFFFFFu),
       "intro: refresh 18446744073709551615 crc ffffffff"},
      {present::RefreshLine("intro.exe", 1, 0xDEADBEEFu), "intro.exe: refresh 1 crc deadbeef"},
      {present::KeyWaitLine("intro", 0), "intro: waiting for key after 0 refreshes"},
      {present::KeyWaitLine("my intro", 5168), "my intro: waiting for key after 5168 refreshes"},
      {present::KeyWaitLine("intro", UINT64_MAX),
       "intro: waiting for key after 18446744073709551615 refreshes"},
      // The least window is the tube at two rows a scan line (1094x828).
      {present::NoRoomLine("intro", 800, 600),
       "intro: the crt look needs a window of at least 1094x828 pixels for its scan lines; "
       "at 800x600 the picture is shown flat"},
      {present::NoRoomLine("intro.exe", 1093, 100000),
       "intro.exe: the crt look needs a window of at least 1094x828 pixels for its scan lines; "
       "at 1093x100000 the picture is shown flat"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected);
}

// Frames drawn one after another in a run, and whether each brings the
// notice.
TEST(WindowLinesTest, NoRoomIsSaidOnceARun) {
  // `says` is true only for the step that itself brings the notice, so steps after it in the same
  // run hold false even where the window is too small.
  struct Step {
    Look look;
    int width, height;
    bool says;
  };
  // The sizes 1093x828 and 1094x827 each miss the least window by one pixel in one direction, so
  // width and height are both tested at their limit.
  const struct Run {
    const char* name;
    std::vector<Step> steps;
  } runs[] = {
      {"flat never says",
       {{Look::kFlat, 320, 240, false}, {Look::kFlat, 1, 1, false}, {Look::kCrt, 640, 480, true}}},
      {"room says nothing, and keeps the notice for later",
       {{Look::kCrt, 1094, 828, false}, {Look::kCrt, 1600, 1200, false},
        {Look::kCrt, 1093, 828, true}}},
      {"once, whatever sizes follow",
       {{Look::kCrt, 1094, 827, true}, {Look::kCrt, 1094, 827, false},
        {Look::kCrt, 640, 480, false}, {Look::kCrt, 1600, 1200, false},
        {Look::kFlat, 640, 480, false}, {Look::kCrt, 800, 600, false}}},
  };
  for (const Run& run : runs) {
    // Declared inside the loop over runs so that each run starts with the notice unsaid, while its
    // steps share the flag.
    bool said = false;
    for (const Step& s : run.steps) {
      // Copied before the call, which can set `said` through the pointer.
      const bool saidBefore = said;
      const std::string notice = present::NoRoomNotice("intro", s.look, s.width, s.height, &said);
      EXPECT_EQ(notice, s.says ? present::NoRoomLine("intro", s.width, s.height) : "")
          << run.name << " at " << s.width << "x" << s.height;
      // The flag turns true only with the notice and then stays: 1600x1200 leaves it false in the
      // second run but true in the third.
      EXPECT_EQ(said, saidBefore || s.says) << run.name;
    }
  }
}

}  // namespace
