/*
 * Turns indexed pictures into the bytes an encoder takes, either RGB or scaled indices with an
 * 8-bit table, by walking the output and dividing each position by the scale to find its source
 * pixel.
 */
#include "files/png_pixels.h"

#include "files/png_frame.h"

namespace pngframe {

std::vector<uint8_t> ExpandRgb(int width, int height, const uint8_t* pixels,
                               const uint8_t* palette6, int scaleX, int scaleY) {
  const int outW = width * scaleX;
  const int outH = height * scaleY;
  std::vector<uint8_t> rgb(static_cast<size_t>(outW) * outH * 3);
  for (int y = 0; y < outH; ++y) {
    for (int x = 0; x < outW; ++x) {
      // Integer division repeats pixels: at scaleX 5, x 0 to 4 read column 0 and x 5 reads column
      // 1.
      const uint8_t index = pixels[(y / scaleY) * width + x / scaleX];
      uint8_t* out = &rgb[(static_cast<size_t>(y) * outW + x) * 3];
      // The mask drops bits above the six Expand6To8 expects; 32 becomes 130 and 63 becomes 255.
      for (int c = 0; c < 3; ++c) out[c] = Expand6To8(palette6[index * 3 + c] & 63);
    }
  }
  return rgb;
}

void ExpandPalette(const uint8_t* palette6, uint8_t table[3 * 256]) {
  for (int i = 0; i < 3 * 256; ++i) table[i] = Expand6To8(palette6[i] & 63);
}

std::vector<uint8_t> ScaleIndices(int width, int height, const uint8_t* pixels, int scaleX,
                                  int scaleY) {
  const int outW = width * scaleX, outH = height * scaleY;
  std::vector<uint8_t> scaled(static_cast<size_t>(outW) * outH);
  for (int y = 0; y < outH; ++y) {
    const uint8_t* in = pixels + static_cast<size_t>(y / scaleY) * width;
    uint8_t* out = &scaled[static_cast<size_t>(y) * outW];
    for (int x = 0; x < outW; ++x) out[x] = in[x / scaleX];
  }
  return scaled;
}

}  // namespace pngframe
