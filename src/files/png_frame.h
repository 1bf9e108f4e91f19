// PNG files of indexed pictures: what a Screen looks like through a palette.
// Every file goes to its name by the one output rule (output_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pngframe {

// Writes a width x height picture of colour indices through a palette of 256
// entries given as 768 bytes r, g, b of 6-bit values, as an RGB PNG.
// scaleX/scaleY repeat each pixel (e.g. 5 x 6 for a 4:3 picture of a
// 320x200 screen). Returns false with a message on failure.
bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* pixels,
                 const uint8_t* palette6, int scaleX, int scaleY, std::string* error);

// The same picture as WriteRgbPng, encoded into png (replacing what it held):
// the bytes WriteRgbPng would write. Safe to call from several threads at
// once. Returns false when libpng fails.
bool EncodeRgbPng(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                  int scaleX, int scaleY, std::vector<uint8_t>* png);

// The same picture as an 8-bit palette PNG of 256 entries (each 6-bit
// component expanded as a display shows it, hw::ExpandComponent): the same pixels as EncodeRgbPng's,
// several times faster to make and smaller. For captured frames, where one
// palette holds for the whole picture.
bool EncodePalettePng(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                      int scaleX, int scaleY, std::vector<uint8_t>* png);

// A captured frame of at most 256 colours: colour indices into a table of
// `colours` entries of 8-bit r, g, b, each pixel repeated scaleX times
// across and scaleY times down, encoded as EncodePalettePng encodes (a
// palette of `colours` entries). For a frame drawn through several
// palettes, once its colours are gathered into one table.
bool EncodeIndexedFramePng(int width, int height, const uint8_t* pixels, const uint8_t* table,
                           int colours, int scaleX, int scaleY, std::vector<uint8_t>* png);

// A captured frame of 8-bit RGB pixels (width*height*3 bytes), compressed
// as EncodePalettePng compresses: for a frame of more than 256 colours.
bool EncodeRgbFramePng(int width, int height, const uint8_t* rgb, std::vector<uint8_t>* png);

// 8-bit RGB pixels (width*height*3 bytes) encoded as a PNG into png
// (replacing what it held): the bytes WriteRgb24Png would write. Safe to
// call from several threads at once.
bool EncodeRgb24Png(int width, int height, const uint8_t* rgb, std::vector<uint8_t>* png);

// Writes 8-bit RGB pixels (width*height*3 bytes) as a PNG.
bool WriteRgb24Png(const std::string& path, int width, int height, const uint8_t* rgb,
                   std::string* error);

// An indexed picture as a paint program keeps it: one colour index per pixel,
// row-major, and a colour table of 8-bit red, green, blue triples.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;   // width * height
  std::vector<uint8_t> palette;  // 3 * colours, at most 256 colours
};

// Reads a palette PNG of bit depth 1 ... 8 (colour type 3) into picture,
// pixels unpacked to one byte each. Any other kind of PNG is refused, since
// its pixels are not colour indices. Returns false with a message on failure.
bool ReadIndexedPng(const std::string& path, IndexedPicture* picture, std::string* error);

// Writes picture as an 8-bit palette PNG (colour type 3).
bool WriteIndexedPng(const std::string& path, const IndexedPicture& picture, std::string* error);

}  // namespace pngframe
