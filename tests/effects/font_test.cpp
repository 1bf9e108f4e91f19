/*
 * Checks the copy of the built-in font and the pixels that glyphs and text set on a 320x200
 * screen. Most drawing tests put bit patterns into the shared FontTable, 16 bytes per character
 * code, draw them on a TestScreen and compare the touched positions with offsets from the cell's
 * origin. Because the table is global, the fixture grabs the font again before and after each of
 * its tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "effects/font.h"
#include "hw/hw.h"
#include "test_screen.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Finds drawn pixels by their colour alone, so the drawing colour must differ from the background.
Pixels Touched(TestScreen& s, uint8_t background) {
  Pixels touched;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (s.at(x, y) != background) touched.insert({x, y});
  return touched;
}

// Glyph 200 is used as a scratch glyph; the real font is put back after.
class GlyphTest : public ::testing::Test {
 protected:
  static constexpr uint8_t kCode = 200;
  void SetUp() override { GrabFont(); }
  void TearDown() override { GrabFont(); }
  // Rows that are not listed are cleared, so nothing from an earlier glyph remains.
  void SetGlyph(std::initializer_list<std::pair<int, uint8_t>> rows) {
    std::memset(&FontTable[kCode * 16], 0, 16);
    for (auto [row, bits] : rows) FontTable[kCode * 16 + row] = bits;
  }
  TestScreen s;
};

TEST(FontTest, GrabFontCopiesTheBuiltInFont) {
  // Cleared first, so that a font left by another test cannot make the comparison pass.
  std::memset(FontTable, 0, sizeof FontTable);
  GrabFont();
  EXPECT_EQ(std::memcmp(FontTable, hw::TextFont(), hw::kFontBytes), 0);
}

TEST(FontTest, ShowGlyphsLieWithinTheDrawnRows) {
  GrabFont();
  std::string shown = "!*:";
  for (char c = 'A'; c <= 'Z'; ++c) shown += c;
  for (char c : shown) {
    const uint8_t* glyph = &FontTable[static_cast<uint8_t>(c) * 16];
    bool any = false;
    for (int row = 0; row < 16; ++row) {
      // DrawGlyph skips these rows, so a set bit here would be missing from the show's text.
      if (row < 2 || row > 12) {
        EXPECT_EQ(glyph[row], 0) << c << " row " << row;
      }
      any |= glyph[row] != 0;
    }
    EXPECT_TRUE(any) << c;
  }
  for (int row = 0; row < 16; ++row) EXPECT_EQ(FontTable[' ' * 16 + row], 0);
}

TEST_F(GlyphTest, DrawsGlyphRowsTwoToTwelveOneRowLower) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int, uint8_t>> rows;
    Pixels expected;  // offsets from the cell origin
  } cases[] = {
      {"rows never drawn", {{0, 0xFF}, {1, 0xFF}, {13, 0xFF}, {14, 0xFF}, {15, 0xFF}}, {}},
      {"81h in row 2", {{2, 0x81}}, {{1, 3}, {8, 3}}},
      {"bit 6 in row 12", {{12, 0x40}}, {{2, 13}}},
  };
  for (const Case& c : cases) {
    SetGlyph(c.rows);
    s.Fill(5);
    DrawGlyph(100, 50, 10, kCode, s.screen());
    Pixels expected;
    for (auto [dx, dy] : c.expected) expected.insert({100 + dx, 50 + dy});
    EXPECT_EQ(Touched(s, 5), expected) << c.name;
  }
}

TEST_F(GlyphTest, FullGlyphCoversElevenRowsOfEightAndLeavesClearBits) {
  SetGlyph({});
  for (int row = 0; row < 16; ++row) FontTable[kCode * 16 + row] = 0xFF;
  s.FillPattern();
  TestScreen before = s;
  DrawGlyph(40, 20, 10, kCode, s.screen());
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inCell = x >= 41 && x <= 48 && y >= 23 && y <= 33;
      ASSERT_EQ(s.at(x, y), inCell ? 10 : before.at(x, y)) << x << "," << y;
    }
}

TEST_F(GlyphTest, TextSpacesCharactersSeventeenApart) {
  SetGlyph({});
  // Only the outermost bits are set, so each character shows its left and right edge. The second
  // one starts at 30 + 17 = 47 and touches 48 and 55.
  for (int row = 2; row <= 12; ++row) FontTable[kCode * 16 + row] = 0x80 | 0x01;
  const std::string text(4, static_cast<char>(kCode));
  DrawText(30, 60, 10, text, s.screen());
  std::set<int> columns;
  for (auto [x, y] : Touched(s, 0)) columns.insert(x);
  EXPECT_EQ(columns, (std::set<int>{31, 38, 48, 55, 65, 72, 82, 89}));  // last: 30 + 17*3 + 8

  TestScreen once = s;
  // Drawing the same text again must change nothing, which rules out a toggling draw.
  DrawText(30, 60, 10, text, s.screen());
  EXPECT_EQ(s.bytes, once.bytes);

  s.Fill(0);
  DrawText(30, 60, 10, "", s.screen());
  EXPECT_TRUE(Touched(s, 0).empty());
}

TEST_F(GlyphTest, PixelsBeyondTheScreenFollowPutPixel) {
  // A line running off the right edge continues on the next row, and
  // nothing is written outside the Screen.
  SetGlyph({{2, 0xFF}});
  DrawText(300, 190, 10, std::string(3, static_cast<char>(kCode)), s.screen());
  EXPECT_EQ(s.at(319, 193), 10);  // second character: columns 318 ... 325
  EXPECT_EQ(s.at(0, 194), 10);    // 320 is column 0 of the next row
  EXPECT_EQ(s.at(15, 194), 10);   // third character from 335
  DrawText(0, 195, 10, std::string(1, static_cast<char>(kCode)), s.screen());  // rows 198 ...
  // 197 + 3 = 200 is the first line past the screen, so the guard bytes would show a stray write.
  DrawGlyph(0, 197, 10, kCode, s.screen());  // row 200: below the Screen
  EXPECT_TRUE(s.GuardsIntact());
}

}  // namespace
