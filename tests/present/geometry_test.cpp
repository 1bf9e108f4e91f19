// Where an output puts the picture: the 4:3 letterbox and its bars, and the
// default window size.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "present/geometry.h"

namespace {

// The expected origins halve the spare space and round down. At 1366x768 the height gives 768 * 4
// / 3 = 1024 columns, and (1366 - 1024) / 2 = 171. At 100x1 one column is used and 99 / 2 gives
// 49, which leaves 50 on the right.
TEST(WindowGeometryTest, LetterboxIsTheLargestCentred4By3Rectangle) {
  struct Case {
    int width, height;
    present::Rect expected;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},        // exact fit
      {800, 480, {80, 0, 640, 480}},       // too wide: bars left and right
      {640, 600, {0, 60, 640, 480}},       // too tall: bars above and below
      {1920, 1080, {240, 0, 1440, 1080}},
      {1366, 768, {171, 0, 1024, 768}},
      {321, 241, {0, 0, 321, 241}},        // 321*3/4 = 240.75 rounds to 241
      {100, 1, {49, 0, 1, 1}},             // 1.33 rounds down to 1
      {1, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const present::Rect r = present::LetterboxRect(c.width, c.height);
    EXPECT_EQ(r.x, c.expected.x) << c.width << "x" << c.height;
    EXPECT_EQ(r.y, c.expected.y) << c.width << "x" << c.height;
    EXPECT_EQ(r.w, c.expected.w) << c.width << "x" << c.height;
    EXPECT_EQ(r.h, c.expected.h) << c.width << "x" << c.height;
  }
}

TEST(WindowGeometryTest, TheBarsAndTheLetterboxCoverTheOutputOnce) {
  for (const auto& [width, height] :
       {std::pair{800, 480}, {640, 600}, {1366, 768}, {640, 480}, {101, 7}}) {
    // One counter for each output pixel: 0 at the end means a gap, 2 or more an overlap.
    std::vector<int> covered(static_cast<size_t>(width) * height, 0);
    auto cover = [&](const present::Rect& r) {
      // Checked before the loops so that the index stays inside covered. A failed ASSERT leaves
      // only this lambda, and the test goes on with the next rectangle.
      ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w >= 0 && r.h >= 0 && r.x + r.w <= width &&
                  r.y + r.h <= height);
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) ++covered[static_cast<size_t>(y) * width + x];
    };
    cover(present::LetterboxRect(width, height));
    // An exact fit such as 640x480 leaves nothing for the bars, and an empty rectangle adds
    // nothing to the counts.
    for (const present::Rect& bar : present::BarsAround(width, height).bar) cover(bar);
    for (int n : covered) ASSERT_EQ(n, 1) << width << "x" << height;
  }
}

// The smaller of the two whole quotients decides: 1366 / 320 is 4 but 740 / 240 is 3, so the scale
// is 3. At 300x200 both quotients are 0 and the scale is still 1.
TEST(WindowGeometryTest, DefaultWindowIsTheLargestMultipleOf320By240ThatFits) {
  struct Case {
    int usableWidth, usableHeight, scale;
  } cases[] = {
      {640, 480, 2}, {1366, 740, 3}, {1920, 1040, 4}, {3840, 2100, 8}, {300, 200, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(present::DefaultWindowScale(c.usableWidth, c.usableHeight), c.scale)
        << c.usableWidth << "x" << c.usableHeight;
}

}  // namespace
