#include "font.h"

#include <cstring>

#include "video/screens.h"

uint8_t FontTable[256 * 16];

// Without a VGA adapter there is no plane 2 to map in: the stand-in's font
// already has the FontTable's layout (the adapter's 32-byte character
// stride reduced to the 16 rows that hold the glyph), so the copy is direct.
void GrabFont() { std::memcpy(FontTable, AdapterTextFont(), sizeof FontTable); }

void DrawGlyph(int16_t x, int16_t y, uint8_t colour, uint8_t ch, Screen screen) {
  const uint8_t* glyph = &FontTable[ch * 16];
  // Cell rows 3 ... 13 show glyph rows 2 ... 12; columns 1 ... 8 show bits 7 ... 0.
  for (int n = 3; n <= 13; ++n) {
    const uint8_t bits = glyph[n - 1];
    for (int m = 1; m <= 8; ++m)
      if (bits & (1u << (8 - m)))
        PutPixel(static_cast<int16_t>(x + m), static_cast<int16_t>(y + n), colour, screen);
  }
}

void DrawText(int16_t x, int16_t y, uint8_t colour, std::string_view text, Screen screen) {
  for (size_t k = 0; k < text.size(); ++k)
    DrawGlyph(static_cast<int16_t>(x + 17 * static_cast<int>(k)), y, colour,
              static_cast<uint8_t>(text[k]), screen);
}
