// A PNG encoder on zlib alone, for builds without libpng (Windows).
//
// It makes the bytes libpng 1.6 makes for the same picture with the same
// settings and no extra chunks: the signature, IHDR, PLTE for palette
// pictures, the image data in IDAT chunks of 8192 bytes (the last one
// shorter), IEND. Rows are filtered as libpng filters them: with one filter
// type when one is set; else as libpng chooses by default, no filter for
// palette pictures and, for RGB, of the five filters the first whose output
// bytes, read as signed, have the smallest sum of magnitudes (filters that
// would look at a row above a picture of one row, or at a pixel left of a
// picture of one column, are left out). The zlib stream is made as libpng
// makes it (window 32 KiB, memory level 8; the filtered strategy for
// filtered rows unless one is set), the window narrowed in the header for
// pictures of at most 16 KiB as libpng narrows it. With the same zlib the
// bytes are equal, which the tests check against libpng itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pngframe {

struct PngLayout {
  int width = 0;
  int height = 0;
  bool palette = false;              // colour type 3 (else 2, RGB), 8 bits a sample
  const uint8_t* table = nullptr;    // palette: colours x (r, g, b), 8 bits each
  int colours = 0;
  int level = -1;                    // zlib level; -1 is zlib's default (6)
  int filter = -1;                   // the filter type of every row (0 ... 4); -1: libpng's choice
  int strategy = -1;                 // zlib strategy (Z_RLE...); -1: libpng's choice
};

// Encodes height rows of width pixels (1 byte each for palette pictures,
// 3 for RGB), rows bytes apart, replacing what png held. False when zlib
// fails or the layout is not one PNG allows.
bool EncodePngWithZlib(const PngLayout& layout, const uint8_t* rows, size_t rowStride,
                       std::vector<uint8_t>* png);

}  // namespace pngframe
