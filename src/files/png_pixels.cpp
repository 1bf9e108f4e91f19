/*
 * Turns indexed pixels into tightly packed rows for the encoders, either resolved to 8-bit RGB or
 * kept as one-byte indices. The RGB path looks colours up first and repeats pixels afterwards, so
 * each source pixel is looked up once however large the scale. Every call works on its own buffers
 * and shares no state.
 */
#include "files/png_pixels.h"

#include "hw/picture.h"
#include "present/scaler.h"

namespace pngframe {

std::vector<uint8_t> ExpandRgb(int width, int height, const uint8_t* pixels,
                               const uint8_t* palette6, int scaleX, int scaleY) {
  uint8_t table[3 * 256];
  ExpandPalette(palette6, table);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  // Index 5 reads table bytes 15, 16 and 17; a byte index ends at entry 255, inside the table.
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = table[pixels[i] * 3 + c];
  if (scaleX == 1 && scaleY == 1) return rgb;
  std::vector<uint8_t> scaled(static_cast<size_t>(width) * scaleX * height * scaleY * 3);
  present::RepeatPixels(rgb.data(), width, height, 3, scaleX, scaleY, scaled.data(),
                        static_cast<size_t>(width) * scaleX * 3);
  return scaled;
}

void ExpandPalette(const uint8_t* palette6, uint8_t table[3 * 256]) {
  // The mask keeps the low six bits, so 64 counts as 0.
  for (int i = 0; i < 3 * 256; ++i) table[i] = hw::ExpandComponent(palette6[i] & 63);
}

std::vector<uint8_t> ScaleIndices(int width, int height, const uint8_t* pixels, int scaleX,
                                  int scaleY) {
  std::vector<uint8_t> scaled(static_cast<size_t>(width) * scaleX * height * scaleY);
  present::RepeatPixels(pixels, width, height, 1, scaleX, scaleY, scaled.data(),
                        static_cast<size_t>(width) * scaleX);
  return scaled;
}

}  // namespace pngframe
