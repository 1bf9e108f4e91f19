#include <gtest/gtest.h>

#include <vector>

#include "effects/sprite.h"
#include "backends/headless/headless.h"
#include "hw/hw.h"
#include "test_screen.h"
#include "video/palette.h"

namespace {

// A frame whose every pixel names its column and row, never 173 or 129.
std::vector<uint8_t> PatternFrame() {
  std::vector<uint8_t> frame(kSpriteFrameBytes);
  for (int k = 0; k < kSpriteColumns; ++k)
    for (int r = 0; r < kSpriteRows; ++r) frame[k * kSpriteRows + r] = static_cast<uint8_t>(1 + (k * 3 + r) % 120);
  return frame;
}

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override { BackgroundScreen = background.screen(); }
  void TearDown() override { BackgroundScreen = nullptr; }
  TestScreen background, target;
  std::vector<uint8_t> frame = PatternFrame();
};

TEST_F(SpriteTest, ClipsToTheScreenAndNeverDrawsColumnZero) {
  struct Case {
    int x, y, lastRow;
    int firstCol, lastCol, firstRow, lastRowDrawn;  // screen rectangle drawn; empty if first > last
  } cases[] = {
      {100, 50, 52, 100, 145, 50, 102},   // lastRow 52: 53 rows, 46 columns
      {100, 50, 0, 100, 145, 50, 50},     // lastRow 0: one row
      {100, 50, -1, 1, 0, 1, 0},          // negative: nothing
      {0, 10, 20, 1, 45, 10, 30},         // x = 0 loses frame column 0
      {-10, 10, 20, 1, 35, 10, 30},       // x = -10 loses frame columns 0 ... 10
      {300, 10, 20, 300, 319, 10, 30},    // no wrap onto the next row
      {320, 10, 20, 1, 0, 1, 0},          // nothing at x >= 320
      {150, 150, 52, 150, 195, 150, 199}, // rows 200 ... 202 dropped
      {150, -5, 10, 150, 195, 0, 5},
      {100, 50, 200, 100, 145, 50, 126},  // the frame has 77 rows, no more
  };
  for (const Case& c : cases) {
    target.Fill(0);
    DrawSprite(frame.data(), static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
               static_cast<int16_t>(c.lastRow), target.screen(), 0);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool drawn = x >= c.firstCol && x <= c.lastCol && y >= c.firstRow && y <= c.lastRowDrawn;
        const uint8_t expected = drawn ? frame[(x - c.x) * kSpriteRows + (y - c.y)] : 0;
        ASSERT_EQ(target.at(x, y), expected) << "sprite at " << c.x << "," << c.y << " lastRow "
                                             << c.lastRow << ", pixel " << x << "," << y;
      }
    EXPECT_TRUE(target.GuardsIntact());
  }
}

TEST_F(SpriteTest, TransparentPixelsAndTheMask) {
  // Transparent pixels in frame rows 10 and 50; the background has the mask
  // colour in even screen columns only; the target shows something else.
  for (int k = 0; k < kSpriteColumns; ++k) {
    frame[k * kSpriteRows + 10] = TransparentColor;
    frame[k * kSpriteRows + 50] = TransparentColor;
  }
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; x += 2) background.at(x, y) = MaskColor;
  for (uint8_t masked : {0, 1}) {
    target.Fill(5);
    DrawSprite(frame.data(), 60, 40, 60, target.screen(), masked);
    for (int y = 40; y <= 100; ++y)
      for (int x = 60; x <= 105; ++x) {
        const int r = y - 40;
        const bool hidden = r == 10 || r == 50 || (masked && r >= 39 && x % 2 != 0);
        ASSERT_EQ(target.at(x, y), hidden ? 5 : frame[(x - 60) * kSpriteRows + r])
            << "masked " << int{masked} << " pixel " << x << "," << y;
      }
  }
}

TEST_F(SpriteTest, UnmaskedDrawingNeverReadsTheBackground) {
  BackgroundScreen = nullptr;  // any read would fault
  DrawSprite(frame.data(), 10, 10, 70, target.screen(), 0);
  EXPECT_EQ(target.at(11, 79), frame[1 * kSpriteRows + 69]);
}

TEST_F(SpriteTest, AFrameChangedBetweenDrawsIsDrawnAsItIsNow) {
  DrawSprite(frame.data(), 100, 50, 60, target.screen(), 0);
  EXPECT_EQ(target.at(103, 52), frame[3 * kSpriteRows + 2]);
  frame[3 * kSpriteRows + 2] = 7;                 // a new colour
  frame[4 * kSpriteRows + 2] = TransparentColor;  // and a hole
  target.Fill(0);
  DrawSprite(frame.data(), 100, 50, 60, target.screen(), 0);
  EXPECT_EQ(target.at(103, 52), 7);
  EXPECT_EQ(target.at(104, 52), 0);
}

TEST_F(SpriteTest, CaptureFillsOnlyItsRectangle) {
  TestScreen source;
  source.FillPattern();
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{10, 2, 55, 78}, {1, 3, 55, 55}, {70, 63, 124, 133}, {0, 0, 200, 150}};
  for (const Case& c : cases) {
    std::vector<uint8_t> captured(kSpriteFrameBytes, 0xEE);
    CaptureSprite(captured.data(), source.screen(), static_cast<int16_t>(c.x0),
                  static_cast<int16_t>(c.y0), static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1));
    for (int k = 0; k < kSpriteColumns; ++k)
      for (int r = 0; r < kSpriteRows; ++r) {
        // A rectangle larger than the frame is cut to its 60 x 77 pixels.
        const bool inside = k <= c.x1 - c.x0 && r <= c.y1 - c.y0;
        ASSERT_EQ(captured[k * kSpriteRows + r], inside ? source.at(c.x0 + k, c.y0 + r) : 0xEE)
            << "capture " << c.x0 << "," << c.y0 << " frame " << k << "," << r;
      }
  }
}

// The clock on the pentium preset: 90 MHz, so retrace 1 begins at cycle
// 1285714 and retrace 2 at 2571428; PutPixel 35 cycles and GetPixel 33,
// each 8 more for a Display byte; CopyScreen 3 cycles a 32-bit move
// between two off-screen Screens.
constexpr uint64_t kRetrace1 = 1285714, kRetrace2 = 2571428;
constexpr uint64_t kPut = 35, kGet = 33, kDisplayByte = 8, kCopyScreen = 16000 * 3;

// A sprite drawn onto the Display while a refresh falls due: the refresh
// shows exactly the pixels whose calls, charged one by one in DrawSprite's
// loop order (columns left to right, rows top to bottom), reach retrace 2.
TEST_F(SpriteTest, ARefreshDuringADrawShowsThePixelsDrawnBeforeIt) {
  struct Case {
    const char* what;
    uint8_t masked;
    int copies;  // CopyScreen calls that bring the clock near retrace 2
  } cases[] = {{"unmasked", 0, 26}, {"masked", 1, 26}, {"masked, early", 1, 25}};
  // Transparent pixels in frame rows 5 and 45; the mask colour in every
  // third column of the background.
  for (int k = 0; k < kSpriteColumns; ++k) {
    frame[k * kSpriteRows + 5] = TransparentColor;
    frame[k * kSpriteRows + 45] = TransparentColor;
  }
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; x += 3) background.at(x, y) = MaskColor;
  constexpr int kX = 100, kY = 40, kLastRow = 76;
  TestScreen work;
  for (const Case& c : cases) {
    hw::headless::Reset();
    hw::SelectMachine("pentium");
    SetGraphicsMode();
    std::vector<std::vector<uint8_t>> shown;
    hw::headless::SetRefreshSink(
        [&](const uint8_t* record, const hw::Picture&) {
          shown.emplace_back(record, record + kScreenBytes);
        });
    WaitRetrace();  // the clock at retrace 1
    for (int i = 0; i < c.copies; ++i) CopyScreen(BackgroundScreen, work.screen());
    // The rule, call by call: which pixels are on the Display when the
    // clock reaches retrace 2.
    uint64_t clock = kRetrace1 + c.copies * kCopyScreen;
    std::vector<uint8_t> expected(kScreenBytes, 0);
    bool reached = false;
    for (int k = 0; k < 46 && !reached; ++k)
      for (int r = 0; r <= kLastRow && !reached; ++r) {
        const int x = kX + k, y = kY + r;
        const uint8_t p = frame[k * kSpriteRows + r];
        if (p == TransparentColor) continue;
        if (c.masked && r >= 39) {
          clock += kGet;  // the BackgroundScreen is no Display
          if (clock >= kRetrace2) reached = true;
          if (reached || background.at(x, y) != MaskColor) continue;
        }
        expected[y * kScreenWidth + x] = p;
        clock += kPut + kDisplayByte;
        reached = clock >= kRetrace2;
      }
    ASSERT_TRUE(reached) << c.what;
    DrawSprite(frame.data(), kX, kY, kLastRow, Display, c.masked);
    ASSERT_EQ(shown.size(), 2u) << c.what;
    EXPECT_TRUE(shown[1] == expected) << c.what;
  }
  hw::headless::Reset();
}

}  // namespace

