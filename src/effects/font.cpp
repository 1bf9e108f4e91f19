#include "font.h"

uint8_t FontTable[256 * 16];

void GrabFont() {}
void DrawGlyph(int16_t, int16_t, uint8_t, uint8_t, Screen) {}
void DrawText(int16_t, int16_t, uint8_t, std::string_view, Screen) {}
