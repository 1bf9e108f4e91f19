// The page's text screen: what the program writes to standard output, on an
// 80x25 screen in the look of the adapter's colour text mode (9x16 cells,
// light grey on black, the adapter's own 8x16 font), shown once the show
// has switched back to text mode.
//
// Writing works as the BIOS teletype does. Decided here:
// - Carriage return (13) moves to column 0, line feed (10) one row down,
//   backspace (8) one column left (never past column 0), bell (7) does
//   nothing; every other byte, 0, tab and escape included, is drawn as its
//   glyph and moves one column right.
// - Past column 79 writing goes on at column 0 of the next row; past row 24
//   the screen scrolls up a row and the bottom row starts blank.
// - The screen keeps everything written since the page started: the key
//   echo written in graphics mode is still there when text mode shows, as
//   it is on the terminal the native programs write to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace present {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kTextWidth = kTextColumns * kCellWidth;   // 720
inline constexpr int kTextHeight = kTextRows * kCellHeight;    // 400

// Colour indices of the rendered screen.
inline constexpr uint8_t kTextBackground = 0;
inline constexpr uint8_t kTextForeground = 7;

void ClearTextScreen();
void TextScreenWrite(const char* text, size_t length);

// The characters of one row, trailing blanks left out.
std::string TextScreenRow(int row);
int TextCursorColumn();
int TextCursorRow();

// Draws the screen as kTextWidth x kTextHeight colour indices with the
// given font (glyph ch at font[ch*16], bit 7 leftmost). The ninth column of
// a cell is blank, except for the line-drawing characters C0h ... DFh,
// whose eighth column is repeated there so that their lines join.
void RenderTextScreen(const uint8_t* font, uint8_t* pixels);

// The palette of the rendered screen: 256 entries of 6-bit r, g, b.
const uint8_t* TextScreenPalette();

}  // namespace present
