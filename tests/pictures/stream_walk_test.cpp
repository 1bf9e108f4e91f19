// imagetool check's stream walker passes what the loader reads as a GIF
// decoder does, counting the pixels the loader then places, and fails
// only what the loader would show wrong, saying what.
#include "stream_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "loader_fixtures.h"

namespace imagetool {
namespace {

using ::testing::HasSubstr;

// Root codes 0 1 2 3 0 1 ... of a 4-colour picture.
std::vector<int> Roots(int count) {
  std::vector<int> codes;
  for (int i = 0; i < count; ++i) codes.push_back(i % 4);
  return codes;
}

std::vector<int> Then(std::vector<int> codes, const std::vector<int>& more) {
  codes.insert(codes.end(), more.begin(), more.end());
  return codes;
}

TEST(StreamWalk, PassesWhatTheLoaderDecodesAndCountsItsPixels) {
  struct Case {
    const char* what;
    std::vector<int> codes;  // minimum code size 2: clear 4, end 5
    int width, height;
  } cases[] = {
      {"clear code first", Then(Then({4}, Roots(4)), {5}), 4, 1},
      {"no clear code first", Then(Roots(4), {5}), 4, 1},
      {"a string from the table", {4, 1, 2, 6, 5}, 4, 1},  // 6 = "1 2"
      {"the code not yet in the table", {4, 1, 6, 5}, 3, 1},  // 6 = "1 1"
      // 4090 entries fill the table up to code 4095; codes go on against it.
      {"a full table used on without a clear code", Then(Then({4}, Roots(4200)), {5}), 42, 100},
  };
  for (const Case& c : cases) {
    fixtures::Stream s;
    s.width = c.width;
    s.height = c.height;
    s.data = fixtures::PackCodes(2, c.codes);
    const std::vector<uint8_t> file = fixtures::Build(s);
    const StreamWalk walk =
        WalkStream(file.data(), static_cast<int64_t>(file.size()), 0, file.size());
    EXPECT_EQ(walk.error, "") << c.what;
    EXPECT_EQ(walk.pixels, int64_t{c.width} * c.height) << c.what;
    // The loader places exactly as many.
    const std::vector<uint8_t> screen = fixtures::Decode(file);
    int placed = 0;
    for (uint8_t pixel : screen) placed += pixel != fixtures::kUntouched;
    EXPECT_EQ(placed, c.width * c.height) << c.what;
  }
}

TEST(StreamWalk, FailsWhatTheLoaderWouldShowWrong) {
  struct Case {
    const char* what;
    int colorBits, minCodeSize;
    std::vector<int> codes;
    const char* error;
  } cases[] = {
      {"a code beyond the code table", 2, 2, {4, 1, 7, 5}, "a code beyond the code table"},
      {"first code a table code", 2, 2, {4, 7, 5}, "a code after a clear code is not a colour"},
      {"a colour beyond a 4-colour table", 2, 3, {8, 1, 5, 9},
       "a code for a colour beyond the table"},
      {"root codes short of the table", 8, 2, {4, 1, 5},
       "LZW minimum code size 2 below the 8 bits"},
      {"a code size the loader does not decode", 2, 12, {}, "LZW minimum code size 12"},
      {"no end code", 2, 2, {4, 1, 2, 3}, "no end code"},
  };
  for (const Case& c : cases) {
    fixtures::Stream s;
    s.colorBits = c.colorBits;
    s.minCodeSize = c.minCodeSize;
    s.data = c.codes.empty() ? std::vector<uint8_t>{0}
                             : fixtures::PackCodes(c.minCodeSize, c.codes);
    const std::vector<uint8_t> file = fixtures::Build(s);
    const StreamWalk walk =
        WalkStream(file.data(), static_cast<int64_t>(file.size()), 0, file.size());
    EXPECT_THAT(walk.error, HasSubstr(c.error)) << c.what;
  }
}

}  // namespace
}  // namespace imagetool
