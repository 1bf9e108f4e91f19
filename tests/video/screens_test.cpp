/*
 * Checks clearing, copying and single-pixel access on screens of 320 by 200 pixels, one byte each,
 * stored row after row. The fixture allocates the two global screens before each of its tests and
 * frees them afterwards, so no pixel pattern carries over through them. The PutPixel test needs
 * neither screen: it draws into a buffer of its own, whose borders reveal a stray write.
 */
#include <gtest/gtest.h>

#include <vector>

#include "video/screens.h"

namespace {

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { AllocScreens(); }
  void TearDown() override { FreeScreens(); }
};

TEST_F(ScreensTest, AllocatedScreensAreCleared) {
  for (int i = 0; i < kScreenBytes; ++i) {
    ASSERT_EQ(BackgroundScreen[i], 0) << i;
    ASSERT_EQ(WorkScreen[i], 0) << i;
  }
  EXPECT_NE(BackgroundScreen, WorkScreen);
}

// A guarded buffer: one Screen with sentinel bytes on both sides, to catch
// writes outside the 64000 bytes.
struct GuardedScreen {
  static constexpr int kGuard = 1024;
  alignas(4) uint8_t bytes[kGuard + kScreenBytes + kGuard];
  // The fill covers the screen as well as the guards, so a test must clear the screen part itself.
  GuardedScreen() { std::fill(std::begin(bytes), std::end(bytes), 0xEE); }
  Screen screen() { return bytes + kGuard; }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; ++i)
      if (bytes[i] != 0xEE || bytes[kGuard + kScreenBytes + i] != 0xEE) return false;
    return true;
  }
};

// The offset y * 320 + x decides, not x alone: (-1, 1) lands on 319, the end of row 0, and (320,
// 5) on 1920, the start of row 6. Only offsets outside 0 to 63999 are dropped, such as 64000 for
// (320, 199).
TEST(PutPixelTest, OffsetsAndWrapping) {
  struct Case {
    int16_t x, y;
    int expectedOffset;  // -1: nothing written
  } cases[] = {
      {0, 0, 0},          {319, 199, 63999},  {0, 200, -1},      {0, -1, -1},
      {320, 5, 6 * 320},  {-1, 1, 319},       {-1, 0, -1},       {320, 199, -1},
      {100, 50, 16100},   {32767, 32767, -1}, {-32768, -32768, -1},
  };
  for (const Case& c : cases) {
    GuardedScreen g;
    Screen s = g.screen();
    for (int i = 0; i < kScreenBytes; ++i) s[i] = 0;
    PutPixel(c.x, c.y, 7, s);
    EXPECT_TRUE(g.GuardsIntact()) << c.x << "," << c.y;
    int written = -1, count = 0;
    for (int i = 0; i < kScreenBytes; ++i)
      if (s[i] != 0) written = i, ++count;
    EXPECT_EQ(written, c.expectedOffset) << c.x << "," << c.y;
    EXPECT_LE(count, 1);
    if (c.expectedOffset >= 0) {
      // Offset 319, written as (-1, 1), is read back as (319, 0), its place within the screen.
      const int16_t gx = static_cast<int16_t>(c.expectedOffset % 320);
      const int16_t gy = static_cast<int16_t>(c.expectedOffset / 320);
      EXPECT_EQ(GetPixel(gx, gy, s), 7);
    }
  }
}

TEST_F(ScreensTest, ClearBackgroundLeavesWorkScreen) {
  for (int i = 0; i < kScreenBytes; ++i) {
    BackgroundScreen[i] = static_cast<uint8_t>(i * 7);
    WorkScreen[i] = static_cast<uint8_t>(i * 13 + 1);
  }
  ClearBackground();
  for (int i = 0; i < kScreenBytes; ++i) {
    ASSERT_EQ(BackgroundScreen[i], 0);
    ASSERT_EQ(WorkScreen[i], static_cast<uint8_t>(i * 13 + 1));
  }
}

TEST_F(ScreensTest, CopyScreenCopiesEveryPixelAndKeepsSource) {
  for (int i = 0; i < kScreenBytes; ++i) BackgroundScreen[i] = static_cast<uint8_t>(i * 31 + 5);
  CopyScreen(BackgroundScreen, WorkScreen);
  // The second copy reads what the first one wrote, so the Display is right only if both copies
  // are.
  CopyScreen(WorkScreen, Display);
  for (int16_t y = 0; y < kScreenHeight; ++y)
    for (int16_t x = 0; x < kScreenWidth; ++x) {
      // The product is computed as int, so y * 320 does not overflow although y is an int16_t.
      const uint8_t expected = static_cast<uint8_t>((y * 320 + x) * 31 + 5);
      ASSERT_EQ(GetPixel(x, y, BackgroundScreen), expected);
      ASSERT_EQ(GetPixel(x, y, WorkScreen), expected);
      ASSERT_EQ(GetPixel(x, y, Display), expected);
    }
}

}  // namespace
