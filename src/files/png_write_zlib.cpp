// The PNG writers of png_frame.h where there is no libpng (the Windows
// build): the same pictures with the same settings as png_frame.cpp, encoded
// by the zlib-only encoder, which makes libpng's bytes. Reading PNG files is
// a tools' matter and not built there.
#include <zlib.h>

#include <cstdio>

#include "files/output_file.h"
#include "files/png_encode_zlib.h"
#include "files/png_frame.h"

namespace pngframe {
namespace {

bool WriteEncoded(const std::string& path, const std::vector<uint8_t>& png, bool encoded,
                  std::string* error) {
  if (!encoded) {
    if (error) *error = "cannot write " + path + ": the PNG encoder failed";
    return false;
  }
  return outfile::WriteOutput(path, png.data(), png.size(), error);
}

// Indexed pixels through a palette of 6-bit components, each pixel repeated
// scale_x times across and scale_y times down, as 8-bit RGB.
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

}  // namespace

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
                  int scale_x, int scale_y, std::vector<uint8_t>* png) {
  const std::vector<uint8_t> rgb = ExpandRgb(width, height, pixels, palette6, scale_x, scale_y);
  return EncodeRgb24Png(width * scale_x, height * scale_y, rgb.data(), png);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* pixels,
                 const uint8_t* palette6, int scale_x, int scale_y, std::string* error) {
  std::vector<uint8_t> png;
  const bool encoded = EncodeRgbPng(width, height, pixels, palette6, scale_x, scale_y, &png);
  return WriteEncoded(path, png, encoded, error);
}

// As png_frame.cpp makes captured frames: every row with the Up filter,
// zlib's fastest level as runs (Z_RLE).
bool EncodePalettePng(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                      int scale_x, int scale_y, std::vector<uint8_t>* png) {
  uint8_t table[3 * 256];
  for (int i = 0; i < 3 * 256; ++i) table[i] = Expand6To8(palette6[i] & 63);
  const int out_w = width * scale_x, out_h = height * scale_y;
  std::vector<uint8_t> scaled;
  const uint8_t* rows = pixels;
  if (scale_x != 1 || scale_y != 1) {
    scaled.resize(static_cast<size_t>(out_w) * out_h);
    for (int y = 0; y < out_h; ++y) {
      const uint8_t* in = pixels + static_cast<size_t>(y / scale_y) * width;
      uint8_t* out = &scaled[static_cast<size_t>(y) * out_w];
      for (int x = 0; x < out_w; ++x) out[x] = in[x / scale_x];
    }
    rows = scaled.data();
  }
  PngLayout layout;
  layout.width = out_w;
  layout.height = out_h;
  layout.palette = true;
  layout.table = table;
  layout.colours = 256;
  layout.level = 1;
  layout.filter = 2;  // Up
  layout.strategy = Z_RLE;
  return EncodePngWithZlib(layout, rows, static_cast<size_t>(out_w), png);
}

bool WriteIndexedPng(const std::string& path, const IndexedPicture& picture, std::string* error) {
  const size_t colours = picture.palette.size() / 3;
  if (picture.width < 1 || picture.height < 1 || colours < 1 || colours > 256 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    if (error) *error = "cannot write " + path + ": not a valid indexed picture";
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

bool ReadIndexedPng(const std::string& path, IndexedPicture*, std::string* error) {
  if (error) *error = "cannot read " + path + ": this build reads no PNG files";
  return false;
}

}  // namespace pngframe
