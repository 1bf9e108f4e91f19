// The PNG writers of png_frame.h where there is no libpng (the Windows
// build): the same pictures encoded by the zlib-only encoder, which makes
// libpng's bytes. Reading PNG files is a tools' matter and not built there.
#include <cstdio>

#include "files/output_file.h"
#include "pngframe/png_encode_zlib.h"
#include "pngframe/png_frame.h"

namespace pngframe {
namespace {

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& png, std::string* error) {
  std::string why;
  const bool ok = outfile::ReplaceFile(
      path,
      [&](std::FILE* file) { return std::fwrite(png.data(), 1, png.size(), file) == png.size(); },
      &why);
  if (!ok && error) *error = why;
  return ok;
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

bool EncodeRgb24(int width, int height, const uint8_t* rgb, std::vector<uint8_t>* png) {
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  return EncodePngWithZlib(layout, rgb, static_cast<size_t>(width) * 3, png);
}

}  // namespace

bool WriteRgb24Png(const std::string& path, int width, int height, const uint8_t* rgb,
                   std::string* error) {
  std::vector<uint8_t> png;
  if (!EncodeRgb24(width, height, rgb, &png)) {
    if (error) *error = "cannot write " + path + ": PNG encoding failed";
    return false;
  }
  return WriteBytes(path, png, error);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* pixels,
                 const uint8_t* palette6, int scale_x, int scale_y, std::string* error) {
  const std::vector<uint8_t> rgb = ExpandRgb(width, height, pixels, palette6, scale_x, scale_y);
  return WriteRgb24Png(path, width * scale_x, height * scale_y, rgb.data(), error);
}

bool EncodeRgbPng(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                  int scale_x, int scale_y, std::vector<uint8_t>* png) {
  const std::vector<uint8_t> rgb = ExpandRgb(width, height, pixels, palette6, scale_x, scale_y);
  return EncodeRgb24(width * scale_x, height * scale_y, rgb.data(), png);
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
  if (!EncodePngWithZlib(layout, picture.pixels.data(), static_cast<size_t>(picture.width), &png)) {
    if (error) *error = "cannot write " + path + ": PNG encoding failed";
    return false;
  }
  return WriteBytes(path, png, error);
}

bool ReadIndexedPng(const std::string& path, IndexedPicture*, std::string* error) {
  if (error) *error = "cannot read " + path + ": this build reads no PNG files";
  return false;
}

}  // namespace pngframe
