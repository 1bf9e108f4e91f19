/*
 * Turns pixel data into 8-bit RGB PNG files through libpng. WriteRgbPng looks palette indices up
 * into an enlarged RGB buffer and hands it to WriteRgb24Png, which does the file and libpng work.
 * Both return false on failure, with the reason in error unless it is null.
 */
#include "pngframe/png_frame.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pngframe {

bool WriteRgb24Png(const std::string& path, int width, int height, const uint8_t* rgb,
                   std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error in the calls below jumps back to this setjmp, which then returns nonzero, so
  // this branch cleans up after both failed creation and failed encoding. The null tests must come
  // first, since png_jmpbuf needs a valid png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    if (error) *error = "cannot encode " + path;
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only here, so a full disk can first show as a failed close.
  if (std::fclose(file) != 0) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* pixels,
                 const uint8_t* palette6, int scale_x, int scale_y, std::string* error) {
  const int out_w = width * scale_x;
  const int out_h = height * scale_y;
  std::vector<uint8_t> rgb(static_cast<size_t>(out_w) * out_h * 3);
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      // Integer division repeats source pixels: with scale_x 2, output columns 6 and 7 both read
      // column 3.
      const uint8_t index = pixels[(y / scale_y) * width + x / scale_x];
      uint8_t* out = &rgb[(static_cast<size_t>(y) * out_w + x) * 3];
      for (int c = 0; c < 3; ++c) out[c] = Expand6To8(palette6[index * 3 + c] & 63);
    }
  }
  return WriteRgb24Png(path, out_w, out_h, rgb.data(), error);
}

}  // namespace pngframe
