// The pixels the PNG writers encode, made in one place for both encoders
// (libpng's, png_frame.cpp, and the zlib-only one of the Windows build,
// png_write_zlib.cpp), so that both write the same pictures.
#pragma once

#include <cstdint>
#include <vector>

namespace pngframe {

// Indexed pixels through a palette of 6-bit components, each pixel repeated
// scale_x times across and scale_y times down, as 8-bit RGB.
std::vector<uint8_t> ExpandRgb(int width, int height, const uint8_t* pixels,
                               const uint8_t* palette6, int scale_x, int scale_y);

// The 256 entries of a palette of 6-bit components as 8-bit r, g, b.
void ExpandPalette(const uint8_t* palette6, uint8_t table[3 * 256]);

// Indexed pixels, each repeated scale_x times across and scale_y times
// down.
std::vector<uint8_t> ScaleIndices(int width, int height, const uint8_t* pixels, int scale_x,
                                  int scale_y);

}  // namespace pngframe
