// The pixels the PNG writers encode, made in one place for both encoders
// (libpng's, png_frame.cpp, and the zlib-only one of the Windows build,
// png_write_zlib.cpp), so that both write the same pictures.
#pragma once

#include <cstdint>
#include <vector>

namespace pngframe {

// How both encoders compress a captured frame, palette or RGB, made for
// speed: every row with the Up filter (a byte less the one above it: a
// picture of large areas and repeated rows, a scaled one above all,
// becomes long runs of zeros, where the neighbours' values that the other
// filters predict from mean nothing in colour indices, and choosing a
// filter per row costs most of an encode), compressed by zlib's fastest
// level as runs (Z_RLE), which is as fast as any setting tried and the
// smallest of the fast ones.
inline constexpr int kFrameLevel = 1;
inline constexpr int kFrameFilter = 2;    // the filter type Up
inline constexpr int kFrameStrategy = 3;  // Z_RLE

// Indexed pixels through a palette of 6-bit components, each pixel repeated
// scaleX times across and scaleY times down, as 8-bit RGB.
std::vector<uint8_t> ExpandRgb(int width, int height, const uint8_t* pixels,
                               const uint8_t* palette6, int scaleX, int scaleY);

// The 256 entries of a palette of 6-bit components as 8-bit r, g, b.
void ExpandPalette(const uint8_t* palette6, uint8_t table[3 * 256]);

// Indexed pixels, each repeated scaleX times across and scaleY times
// down.
std::vector<uint8_t> ScaleIndices(int width, int height, const uint8_t* pixels, int scaleX,
                                  int scaleY);

}  // namespace pngframe
