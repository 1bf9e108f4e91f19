// The PNG writers of png_frame.h where there is no libpng (the Windows
// build): the same pictures (png_pixels.h) with the same settings as
// png_frame.cpp, encoded by the zlib-only encoder, which makes libpng's
// bytes. Reading PNG files is
// a tools' matter and not built there.
#include <zlib.h>

#include <cstdio>

#include "files/output_file.h"
#include "files/program.h"
#include "files/png_encode_zlib.h"
#include "files/png_frame.h"
#include "files/png_pixels.h"

namespace pngframe {
namespace {

// Last step of the Write functions here. The encoder's result comes in as a flag, so a failed
// encode returns before the output is touched, and its message names the path. Otherwise the
// outcome, and any message, is that of WriteOutput.
bool WriteEncoded(const std::string& path, const std::vector<uint8_t>& png, bool encoded,
                  std::string* error) {
  if (!encoded) {
    if (error) *error = "cannot write " + program::Quoted(path) + ": the PNG encoder failed";
    return false;
  }
  return outfile::WriteOutput(path, png.data(), png.size(), error);
}

}  // namespace

// Sets only the size and leaves the rest of PngLayout at its defaults, so the captured-frame
// settings do not apply here. Rows follow each other without padding: a width of 320 means a
// stride of 960 bytes.
bool EncodeRgb24Png(int width, int height, const uint8_t* rgb, std::vector<uint8_t>* png) {
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  return EncodePngWithZlib(layout, rgb, static_cast<size_t>(width) * 3, png);
}

bool WriteRgb24Png(const std::string& path, int width, int height, const uint8_t* rgb,
                   std::string* error) {
  std::vector<uint8_t> png;
  const bool encoded = EncodeRgb24Png(width, height, rgb, &png);
  return WriteEncoded(path, png, encoded, error);
}

bool EncodeRgbPng(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                  int scaleX, int scaleY, std::vector<uint8_t>* png) {
  const std::vector<uint8_t> rgb = ExpandRgb(width, height, pixels, palette6, scaleX, scaleY);
  // The encoder must be given the size after scaling, since rgb already holds the repeated pixels:
  // 320x200 at 5 x 6 goes in as 1600x1200.
  return EncodeRgb24Png(width * scaleX, height * scaleY, rgb.data(), png);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* pixels,
                 const uint8_t* palette6, int scaleX, int scaleY, std::string* error) {
  std::vector<uint8_t> png;
  const bool encoded = EncodeRgbPng(width, height, pixels, palette6, scaleX, scaleY, &png);
  return WriteEncoded(path, png, encoded, error);
}

namespace {

// Captured frames as png_frame.cpp makes them (png_pixels.h says how).
bool EncodeFrameWithZlib(int width, int height, const uint8_t* table, int colours,
                         const uint8_t* rows, std::vector<uint8_t>* png) {
  // The shared header gives the strategy as a plain number without including zlib.h; this stops
  // the build if that number and zlib's own constant ever differ.
  static_assert(kFrameStrategy == Z_RLE);
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  // A null table is what selects RGB. The same test sets the stride below, one byte per pixel with
  // a table and three without, so the two cannot disagree.
  layout.palette = table != nullptr;
  layout.table = table;
  layout.colours = colours;
  layout.level = kFrameLevel;
  layout.filter = kFrameFilter;
  layout.strategy = kFrameStrategy;
  return EncodePngWithZlib(layout, rows, static_cast<size_t>(width) * (table ? 1 : 3), png);
}

}  // namespace

// Expands the palette to 8 bits and hands over all 256 entries, whether or not the picture uses
// them; scaling is left to EncodeIndexedFramePng.
bool EncodePalettePng(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                      int scaleX, int scaleY, std::vector<uint8_t>* png) {
  uint8_t table[3 * 256];
  ExpandPalette(palette6, table);
  return EncodeIndexedFramePng(width, height, pixels, table, 256, scaleX, scaleY, png);
}

bool EncodeIndexedFramePng(int width, int height, const uint8_t* pixels, const uint8_t* table,
                           int colours, int scaleX, int scaleY, std::vector<uint8_t>* png) {
  const int outW = width * scaleX, outH = height * scaleY;
  // Declared outside the branch because rows may point into it until the encode is done. At 1 x 1
  // it stays empty and the caller's pixels are encoded without a copy.
  std::vector<uint8_t> scaled;
  const uint8_t* rows = pixels;
  if (scaleX != 1 || scaleY != 1) {
    scaled = ScaleIndices(width, height, pixels, scaleX, scaleY);
    rows = scaled.data();
  }
  return EncodeFrameWithZlib(outW, outH, table, colours, rows, png);
}

bool EncodeRgbFramePng(int width, int height, const uint8_t* rgb, std::vector<uint8_t>* png) {
  // The null table with 0 colours takes the RGB branch of EncodeFrameWithZlib, under the same
  // level, filter and strategy as palette frames.
  return EncodeFrameWithZlib(width, height, nullptr, 0, rgb, png);
}

bool WriteIndexedPng(const std::string& path, const IndexedPicture& picture, std::string* error) {
  // Three bytes make one colour: 768 bytes give 256, the most allowed, while 771 give 257 and are
  // refused below.
  const size_t colours = picture.palette.size() / 3;
  // Width and height are tested before they are multiplied, so a negative one never reaches the
  // cast to size_t. The pixel count must then match exactly, as the encoder is given only a
  // pointer and a stride.
  if (picture.width < 1 || picture.height < 1 || colours < 1 || colours > 256 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    if (error) *error = "cannot write " + program::Quoted(path) + ": not a valid indexed picture";
    return false;
  }
  PngLayout layout;
  layout.width = picture.width;
  layout.height = picture.height;
  layout.palette = true;
  layout.table = picture.palette.data();
  layout.colours = static_cast<int>(colours);
  layout.level = 9;  // as png_frame.cpp: source pictures are compressed hardest
  std::vector<uint8_t> png;
  const bool encoded = EncodePngWithZlib(layout, picture.pixels.data(),
                                         static_cast<size_t>(picture.width), &png);
  return WriteEncoded(path, png, encoded, error);
}

// Fails for every path and leaves the picture as it was; the path serves only for the message.
bool ReadIndexedPng(const std::string& path, IndexedPicture*, std::string* error) {
  if (error) *error = "cannot read " + program::Quoted(path) + ": this build reads no PNG files";
  return false;
}

}  // namespace pngframe
