// Font capture and spaced text: the adapter's 8x16 font, drawn one pixel per
// font bit, eleven glyph rows, characters 17 pixels apart.
#pragma once

#include <cstdint>
#include <string_view>

#include "video/screens.h"

// 256 glyphs of 16 rows; glyph ch at bytes ch*16 ... ch*16+15, bit 7 leftmost.
extern uint8_t FontTable[256 * 16];

// Copies the adapter's text font into the FontTable (before graphics mode).
void GrabFont();
// Draws glyph rows 2 ... 12 of ch with its cell origin at (x, y).
void DrawGlyph(int16_t x, int16_t y, uint8_t colour, uint8_t ch, Screen screen);
// Draws text left to right, character k at (x + 17*k, y).
void DrawText(int16_t x, int16_t y, uint8_t colour, std::string_view text, Screen screen);
