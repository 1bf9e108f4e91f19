/*
 * Checks the split slide between two pictures by drawing rows onto Display and comparing pixels
 * with SlideShows or with cases worked out by hand. The fixture puts the old picture in WorkScreen
 * and the new one in BackgroundScreen, which SlideRow and SlideTransition read through those
 * globals. Shift 320 shows only the old picture and shift 0 only the new one.
 */
#include <gtest/gtest.h>

#include "effects/slide.h"
#include "backends/headless/headless.h"
#include "hw/hw.h"
#include "slide_expectation.h"
#include "test_screen.h"

namespace {

// Old colours stay below 128 and new ones start at 128, so the top bit of a wrong pixel tells
// which picture it came from.
uint8_t Old(int x, int y) { return static_cast<uint8_t>((x + 3 * y) & 0x7F); }
uint8_t New(int x, int y) { return static_cast<uint8_t>(0x80 | ((5 * x + y) & 0x7F)); }

class SlideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        work.at(x, y) = Old(x, y);
        background.at(x, y) = New(x, y);
      }
    WorkScreen = work.screen();
    BackgroundScreen = background.screen();
    std::fill_n(Display, kScreenBytes, 0);
  }
  // The screens' memory belongs to the fixture, so the globals must not keep pointing at it after
  // the test.
  void TearDown() override { WorkScreen = BackgroundScreen = nullptr; }
  static uint8_t Shown(int x, int y) { return PeekScreen(Display, y * kScreenWidth + x); }
  TestScreen work, background;
};

uint8_t Expected(int x, int y, int s) { return SlideShows(Old, New, s, x, y); }

TEST_F(SlideTest, RowsAtTellingShifts) {
  // Display is not cleared between shifts, so each one must redraw whole rows. At shift 37, row 0
  // has new column 319 at x = 282 and old column 0 at x = 283.
  for (int s : {320, 160, 1, 0, 37}) {
    for (int row = 0; row < kScreenHeight; ++row) SlideRow(static_cast<int16_t>(row), static_cast<int16_t>(s));
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        ASSERT_EQ(Shown(x, y), Expected(x, y, s)) << "shift " << s << " pixel " << x << "," << y;
  }
}

TEST_F(SlideTest, HalvesMoveInOppositeDirections) {
  struct Case {
    int shift, x, y;
    uint8_t expected;
  } cases[] = {
      {320, 5, 0, Old(5, 0)},       {320, 5, 199, Old(5, 199)},   // old picture
      {0, 5, 0, New(5, 0)},         {0, 5, 199, New(5, 199)},     // new picture
      {160, 0, 0, New(160, 0)},     {160, 160, 0, Old(0, 0)},     // upper half moves right
      {160, 0, 199, Old(160, 199)}, {160, 160, 199, New(0, 199)}, // lower half moves left
      {160, 0, 99, New(160, 99)},   {160, 0, 100, Old(160, 100)}, // row 99 upper, 100 lower
      {1, 319, 50, Old(0, 50)},     {1, 318, 50, New(319, 50)},   // shift 1: one old column left
      {1, 0, 150, Old(319, 150)},   {1, 1, 150, New(0, 150)},
  };
  for (const Case& c : cases) {
    SlideRow(static_cast<int16_t>(c.y), static_cast<int16_t>(c.shift));
    EXPECT_EQ(Shown(c.x, c.y), c.expected) << "shift " << c.shift << " pixel " << c.x << "," << c.y;
  }
}

TEST_F(SlideTest, OutOfRangeArgumentsStayInsideTheScreens) {
  SlideRow(200, 160);  // no such row: nothing drawn
  SlideRow(-1, 160);
  // This relies on SetUp having filled Display with 0.
  for (int i = 0; i < kScreenBytes; ++i) ASSERT_EQ(PeekScreen(Display, i), 0) << i;
  // Shift 400 acts as 320 and gives the old row; -50 acts as 0 and gives the new one.
  SlideRow(0, 400);    // shifts are held to 0 ... 320
  SlideRow(199, -50);
  for (int x = 0; x < kScreenWidth; ++x) {
    ASSERT_EQ(Shown(x, 0), Old(x, 0)) << x;
    ASSERT_EQ(Shown(x, 199), New(x, 199)) << x;
  }
}

TEST_F(SlideTest, TransitionEndsOnTheNewPictureWithoutWaiting) {
  // In graphics mode, where a wait would count.
  hw::headless::Reset();
  hw::SelectMachine("host");
  SetGraphicsMode();
  const uint64_t waits = hw::RetraceWaits();
  // These copies own their bytes, guards included, so the last two checks also catch writes just
  // outside either source picture.
  const TestScreen oldPicture = work, newPicture = background;
  SlideTransition();
  EXPECT_EQ(hw::RetraceWaits(), waits);
  // Display is compared after this call, so the check needs its pixels to outlast the reset.
  hw::headless::Reset();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(Shown(x, y), New(x, y)) << x << "," << y;
  EXPECT_EQ(work.bytes, oldPicture.bytes);
  EXPECT_EQ(background.bytes, newPicture.bytes);
}

}  // namespace
