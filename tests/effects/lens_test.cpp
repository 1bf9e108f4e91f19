#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "effects/lens.h"
#include "test_screen.h"

namespace {

class LensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLensTable(LensTable); }
  static int Entry(int row, int col) { return LensTable[row * kLensSize + col]; }
  // The source offsets (sy, sx) of the cell at offsets (dy, dx).
  static std::pair<int, int> Source(int dy, int dx) {
    const int entry = Entry(dy + 25, dx + 25);
    return {entry / kLensSize - 25, entry % kLensSize - 25};
  }
};

TEST_F(LensTest, TellingEntries) {
  struct Case {
    int row, col, entry;
  } cases[] = {
      {25, 25, 1275}, {25, 26, 1275}, {25, 47, 1293}, {25, 48, 1298}, {3, 25, 375}, {10, 40, 736},
  };
  for (const Case& c : cases) EXPECT_EQ(Entry(c.row, c.col), c.entry) << c.row << "," << c.col;
}

TEST_F(LensTest, CentreRowAndColumnOffsets) {
  const int expected[] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 7, 8, 9, 10, 12, 13, 14, 18};
  for (int dx = 0; dx <= 22; ++dx) {
    EXPECT_EQ(Source(0, dx), std::make_pair(0, expected[dx])) << dx;
    EXPECT_EQ(Source(0, -dx), std::make_pair(0, -expected[dx])) << -dx;
    EXPECT_EQ(Source(dx, 0), std::make_pair(expected[dx], 0)) << dx;
    EXPECT_EQ(Source(-dx, 0), std::make_pair(-expected[dx], 0)) << -dx;
  }
  // dy^2 + dx^2 = 529 exactly: outside the rim (the test is q < 23^2).
  for (auto [dy, dx] : {std::pair{0, 23}, {0, -23}, {23, 0}, {-23, 0}, {0, 24}})
    EXPECT_EQ(Source(dy, dx), std::make_pair(dy, dx)) << dy << "," << dx;
}

TEST_F(LensTest, RimAndSymmetry) {
  int inside = 0;
  for (int row = 0; row < kLensSize; ++row)
    for (int col = 0; col < kLensSize; ++col) {
      const int index = row * kLensSize + col;
      ASSERT_LT(Entry(row, col), kLensCells);
      const bool border = row <= 2 || row >= 48 || col <= 2 || col >= 48;
      if (border) {
        EXPECT_EQ(Entry(row, col), index) << row << "," << col;
      }
      // Inside the rim every cell but the centre shows another cell.
      if (Entry(row, col) != index || index == 1275) ++inside;
      // Mirroring dx mirrors sx, dy mirrors sy (rows/columns 1 ... 49).
      if (row >= 1 && col >= 1) {
        const auto [sy, sx] = Source(row - 25, col - 25);
        EXPECT_EQ(Source(row - 25, 25 - col), std::make_pair(sy, -sx));
        EXPECT_EQ(Source(25 - row, col - 25), std::make_pair(-sy, sx));
      }
    }
  EXPECT_EQ(inside, 1649);
}

// The 24 crosshair pixels around (x, y).
std::set<std::pair<int, int>> Crosshair(int x, int y) {
  std::set<std::pair<int, int>> pixels;
  for (int d = 3; d <= 8; ++d) pixels.insert({{x, y + d}, {x, y - d}, {x + d, y}, {x - d, y}});
  return pixels;
}

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// What the screen must show after a scope at (x, y) over `before`: cells
// through the table, cells whose source is off the screen their own colour,
// the crosshair on top, everything else as it was.
void ExpectScope(TestScreen& after, TestScreen& before, int x, int y) {
  const auto cross = Crosshair(x, y);
  for (int py = 0; py < kScreenHeight; ++py)
    for (int px = 0; px < kScreenWidth; ++px) {
      const int row = py - y + 25, col = px - x + 25;
      uint8_t expected = before.at(px, py);
      if (cross.count({px, py})) {
        expected = CrosshairColor;
      } else if (row >= 0 && row < kLensSize && col >= 0 && col < kLensSize) {
        const int source = LensTable[row * kLensSize + col];
        const int sx = x + source % kLensSize - 25, sy = y + source / kLensSize - 25;
        if (OnScreen(sx, sy)) expected = before.at(sx, sy);
      }
      ASSERT_EQ(after.at(px, py), expected) << "scope " << x << "," << y << " pixel " << px << ","
                                            << py;
    }
  EXPECT_TRUE(after.GuardsIntact());
}

TEST_F(LensTest, ScopeShowsThePictureAsItWasBeforeTheCall) {
  // Inside: the show's corners, then squares crossing each edge.
  const std::pair<int, int> centres[] = {{160, 100}, {25, 25},   {295, 175}, {0, 0},
                                         {-20, 100}, {330, 190}, {10, 199},  {200, -3}};
  for (auto [x, y] : centres) {
    TestScreen before;
    before.FillPattern();
    TestScreen after = before;
    DrawScope(static_cast<int16_t>(x), static_cast<int16_t>(y), after.screen());
    ExpectScope(after, before, x, y);
  }
}

TEST_F(LensTest, ScopeOverOneColourChangesOnlyTheCrosshair) {
  TestScreen s;
  s.Fill(77);
  DrawScope(100, 80, s.screen());
  std::set<std::pair<int, int>> changed;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (s.at(x, y) != 77) {
        EXPECT_EQ(s.at(x, y), CrosshairColor);
        changed.insert({x, y});
      }
  EXPECT_EQ(changed, Crosshair(100, 80));
  EXPECT_EQ(changed.size(), 24u);
}

}  // namespace
