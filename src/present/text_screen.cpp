/*
 * Keeps a grid of character bytes with a cursor and draws it as colour indices. TextScreenWrite
 * feeds bytes to Put, which moves the cursor or fills a cell and calls NextRow at a row's end;
 * RenderTextScreen only reads the cells. No lock guards this shared state, so callers must keep
 * writing and reading from overlapping across threads.
 */
#include "text_screen.h"

#include <array>

namespace present {
namespace {

constexpr uint8_t kBlank = ' ';

using Screen = std::array<std::array<uint8_t, kTextColumns>, kTextRows>;

constexpr Screen BlankScreen() {
  Screen screen{};
  for (auto& row : screen) row.fill(kBlank);
  return screen;
}

Screen Cells = BlankScreen();
int CursorRow = 0;
int CursorColumn = 0;

void NextRow() {
  if (CursorRow + 1 < kTextRows) {
    ++CursorRow;
    return;
  }
  // Copying from the top down moves each row up before it is overwritten. The cursor stays on the
  // bottom row, its column unchanged.
  for (int row = 1; row < kTextRows; ++row) Cells[row - 1] = Cells[row];
  Cells[kTextRows - 1].fill(kBlank);
}

void Put(uint8_t c) {
  switch (c) {
    case 7:
      return;
    case 8:
      if (CursorColumn > 0) --CursorColumn;
      return;
    case 10:
      NextRow();
      return;
    case 13:
      CursorColumn = 0;
      return;
    default:
      break;
  }
  Cells[CursorRow][CursorColumn] = c;
  // The wrap comes as soon as column 79 is filled, so the cursor always lies inside the grid.
  // Filling the last cell of the bottom row scrolls at once.
  if (++CursorColumn == kTextColumns) {
    CursorColumn = 0;
    NextRow();
  }
}

}  // namespace

void ClearTextScreen() {
  Cells = BlankScreen();
  CursorRow = CursorColumn = 0;
}

void TextScreenWrite(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) Put(static_cast<uint8_t>(text[i]));
}

std::string TextScreenRow(int row) {
  std::string text(Cells[row].begin(), Cells[row].end());
  // In a blank row nothing is found, and npos + 1 wraps to 0, which erases the whole text.
  text.erase(text.find_last_not_of(static_cast<char>(kBlank)) + 1);
  return text;
}

int TextCursorColumn() { return CursorColumn; }
int TextCursorRow() { return CursorRow; }

void RenderTextScreen(const uint8_t* font, uint8_t* pixels) {
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column) {
      const uint8_t c = Cells[row][column];
      const uint8_t* glyph = font + c * 16;
      const bool joins = c >= 0xC0 && c <= 0xDF;
      for (int y = 0; y < kCellHeight; ++y) {
        // Row 1, column 2 starts at pixel 16 * 720 + 18 = 11538.
        uint8_t* out = pixels + (row * kCellHeight + y) * kTextWidth + column * kCellWidth;
        const uint8_t bits = glyph[y];
        for (int x = 0; x < 8; ++x)
          out[x] = (bits & (0x80 >> x)) ? kTextForeground : kTextBackground;
        out[8] = joins && (bits & 1) ? kTextForeground : kTextBackground;
      }
    }
}

const uint8_t* TextScreenPalette() {
  static const auto kPalette = [] {
    struct {
      uint8_t entry[3 * 256];
    } palette{};
    for (int c = 0; c < 3; ++c) palette.entry[3 * kTextForeground + c] = 42;  // light grey
    return palette;
  }();
  return kPalette.entry;
}

}  // namespace present
