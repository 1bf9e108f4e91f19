#include "files/png_pixels.h"

#include "files/png_frame.h"

namespace pngframe {

std::vector<uint8_t> ExpandRgb(int width, int height, const uint8_t* pixels,
                               const uint8_t* palette6, int scale_x, int scale_y) {
  const int out_w = width * scale_x;
  const int out_h = height * scale_y;
  std::vector<uint8_t> rgb(static_cast<size_t>(out_w) * out_h * 3);
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      const uint8_t index = pixels[(y / scale_y) * width + x / scale_x];
      uint8_t* out = &rgb[(static_cast<size_t>(y) * out_w + x) * 3];
      for (int c = 0; c < 3; ++c) out[c] = Expand6To8(palette6[index * 3 + c] & 63);
    }
  }
  return rgb;
}

void ExpandPalette(const uint8_t* palette6, uint8_t table[3 * 256]) {
  for (int i = 0; i < 3 * 256; ++i) table[i] = Expand6To8(palette6[i] & 63);
}

std::vector<uint8_t> ScaleIndices(int width, int height, const uint8_t* pixels, int scale_x,
                                  int scale_y) {
  const int out_w = width * scale_x, out_h = height * scale_y;
  std::vector<uint8_t> scaled(static_cast<size_t>(out_w) * out_h);
  for (int y = 0; y < out_h; ++y) {
    const uint8_t* in = pixels + static_cast<size_t>(y / scale_y) * width;
    uint8_t* out = &scaled[static_cast<size_t>(y) * out_w];
    for (int x = 0; x < out_w; ++x) out[x] = in[x / scale_x];
  }
  return scaled;
}

}  // namespace pngframe
