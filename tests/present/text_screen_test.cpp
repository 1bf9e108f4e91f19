// The page's text screen: standard output on 80x25 cells as the BIOS
// teletype writes it, drawn with the adapter's font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "present/text_screen.h"
#include "show/show.h"

namespace {

void Write(const std::string& text) { present::TextScreenWrite(text.data(), text.size()); }

class TextScreenTest : public testing::Test {
 protected:
  void SetUp() override { present::ClearTextScreen(); }
};

TEST_F(TextScreenTest, KeyEchoAndCreditLine) {
  Write("k");
  Write(std::string(CreditLine) + "\r\n");
  EXPECT_EQ(present::TextScreenRow(0), "kKrandolite at the Vrask compo. Bye!!");
  EXPECT_EQ(present::TextScreenRow(1), "");
  EXPECT_EQ(present::TextCursorRow(), 1);
  EXPECT_EQ(present::TextCursorColumn(), 0);
}

TEST_F(TextScreenTest, TeletypeControlsWrapAndScroll) {
  Write("ab\bc\a\x1b");  // backspace overwrites, bell nothing, escape a glyph
  EXPECT_EQ(present::TextScreenRow(0), "ac\x1b");
  Write("\r\b\bX");  // backspace stops at column 0
  EXPECT_EQ(present::TextScreenRow(0), "Xc\x1b");

  present::ClearTextScreen();
  Write(std::string(85, '=') + "!");
  EXPECT_EQ(present::TextScreenRow(0), std::string(80, '='));
  EXPECT_EQ(present::TextScreenRow(1), "=====!");

  present::ClearTextScreen();
  for (int line = 0; line < 26; ++line) Write("line " + std::to_string(line) + "\r\n");
  EXPECT_EQ(present::TextScreenRow(0), "line 2");
  EXPECT_EQ(present::TextScreenRow(23), "line 25");
  EXPECT_EQ(present::TextScreenRow(24), "");
  EXPECT_EQ(present::TextCursorRow(), 24);
}

TEST_F(TextScreenTest, CellsAreNineColumnsWithLineCharactersJoined) {
  std::vector<uint8_t> font(4096, 0);
  for (int y = 0; y < 16; ++y) {
    font['A' * 16 + y] = 0x81;   // leftmost and rightmost column
    font[0xC4 * 16 + y] = 0x01;  // a line character: its last column repeats
  }
  Write("A\xC4");
  std::vector<uint8_t> pixels(present::kTextWidth * present::kTextHeight, 99);
  present::RenderTextScreen(font.data(), pixels.data());
  auto at = [&](int x, int y) { return int{pixels[y * present::kTextWidth + x]}; };
  const int fg = present::kTextForeground, bg = present::kTextBackground;
  for (int y : {0, 15}) {
    EXPECT_EQ(at(0, y), fg);
    EXPECT_EQ(at(1, y), bg);
    EXPECT_EQ(at(7, y), fg);
    EXPECT_EQ(at(8, y), bg);   // 'A': ninth column blank
    EXPECT_EQ(at(9 + 7, y), fg);
    EXPECT_EQ(at(9 + 8, y), fg);  // C4h: joined
    EXPECT_EQ(at(18, y), bg);     // blank cell
  }
  EXPECT_EQ(at(present::kTextWidth - 1, present::kTextHeight - 1), bg);
  const uint8_t* palette = present::TextScreenPalette();
  EXPECT_EQ(palette[3 * fg], 42);
  EXPECT_EQ(palette[3 * bg + 2], 0);
}

}  // namespace
