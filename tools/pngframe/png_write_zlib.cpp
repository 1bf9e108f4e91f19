// The PNG writers of png_frame.h where there is no libpng (the Windows
// build): the same pictures encoded by the zlib-only encoder, which makes
// libpng's bytes. Reading PNG files is a tools' matter and not built there.
#include <cstdio>
#include <cstring>
#include <memory>

#include "files/output_file.h"
#include "pngframe/png_encode_zlib.h"
#include "pngframe/png_frame.h"

namespace pngframe {
namespace {

// ReplaceFile reports into a local string, so callers may pass a null error; on success error
// keeps what it held. The callback counts a short fwrite as failure.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& png, std::string* error) {
  std::string why;
  const bool ok = outfile::ReplaceFile(
      path,
      [&](std::FILE* file) { return std::fwrite(png.data(), 1, png.size(), file) == png.size(); },
      &why);
  if (!ok && error) *error = why;
  return ok;
}

// Rows must be packed with no padding: the stride is exactly three bytes a pixel, 960 for a width
// of 320.
bool EncodeRgb24(int width, int height, const uint8_t* rgb, std::vector<uint8_t>* png) {
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  return EncodePngWithZlib(layout, rgb, static_cast<size_t>(width) * 3, png);
}

// The picture's RGB frame, each pixel repeated scale_x times across and
// scale_y times down.
std::vector<uint8_t> ScaledRgb(const hw::Picture& picture, int scale_x, int scale_y) {
  std::vector<uint8_t> frame(hw::kRgbFrameBytes);
  hw::PictureToRgb(picture, frame.data());
  // Unscaled, the frame is already the result, which saves a second buffer and the copy.
  if (scale_x == 1 && scale_y == 1) return frame;
  const int out_w = hw::kScreenWidth * scale_x;
  const int out_h = hw::kScreenHeight * scale_y;
  std::vector<uint8_t> rgb(static_cast<size_t>(out_w) * out_h * 3);
  // Each output pixel takes its source by integer division. At scale_x 2 and scale_y 3, output
  // pixel (5, 7) copies source pixel (2, 2): three bytes from offset (2 * 320 + 2) * 3 = 1926 to
  // offset (7 * 640 + 5) * 3 = 13455.
  for (int y = 0; y < out_h; ++y)
    for (int x = 0; x < out_w; ++x)
      std::memcpy(&rgb[(static_cast<size_t>(y) * out_w + x) * 3],
                  &frame[(static_cast<size_t>(y / scale_y) * hw::kScreenWidth + x / scale_x) * 3], 3);
  return rgb;
}

// A Screen through one palette as a picture; null (and a message) for a
// size other than the Screen's.
std::unique_ptr<hw::Picture> ScreenPicture(int width, int height, const uint8_t* pixels,
                                           const uint8_t* palette6, std::string* error) {
  // PictureOfScreen is given no dimensions, so the size has to be settled before pixels is handed
  // over.
  if (width != hw::kScreenWidth || height != hw::kScreenHeight) {
    if (error) *error = "not a 320 x 200 picture";
    return nullptr;
  }
  auto picture = std::make_unique<hw::Picture>();
  hw::PictureOfScreen(pixels, palette6, picture.get());
  return picture;
}

}  // namespace

// Takes any size, unlike the writers that go through ScreenPicture. The PNG is completed in memory
// before WriteBytes is called, so a failed encoding leaves whatever is at path untouched.
bool WriteRgb24Png(const std::string& path, int width, int height, const uint8_t* rgb,
                   std::string* error) {
  std::vector<uint8_t> png;
  if (!EncodeRgb24(width, height, rgb, &png)) {
    if (error) *error = "cannot write " + path + ": PNG encoding failed";
    return false;
  }
  return WriteBytes(path, png, error);
}

bool WritePicturePng(const std::string& path, const hw::Picture& picture, int scale_x,
                     int scale_y, std::string* error) {
  // The dimensions passed on must match the buffer ScaledRgb made: a scale of 2 by 2 means 640 x
  // 400 and rows of 1920 bytes.
  const std::vector<uint8_t> rgb = ScaledRgb(picture, scale_x, scale_y);
  return WriteRgb24Png(path, hw::kScreenWidth * scale_x, hw::kScreenHeight * scale_y, rgb.data(),
                       error);
}

bool EncodePicturePng(const hw::Picture& picture, int scale_x, int scale_y,
                      std::vector<uint8_t>* png) {
  const std::vector<uint8_t> rgb = ScaledRgb(picture, scale_x, scale_y);
  return EncodeRgb24(hw::kScreenWidth * scale_x, hw::kScreenHeight * scale_y, rgb.data(), png);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* pixels,
                 const uint8_t* palette6, int scale_x, int scale_y, std::string* error) {
  // On a wrong size ScreenPicture has already filled error, and the && keeps the null picture from
  // being dereferenced.
  const auto picture = ScreenPicture(width, height, pixels, palette6, error);
  return picture && WritePicturePng(path, *picture, scale_x, scale_y, error);
}

bool EncodeRgbPng(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                  int scale_x, int scale_y, std::vector<uint8_t>* png) {
  // There is no error parameter to fill, so a wrong size and a failed encoding both come back as a
  // plain false.
  const auto picture = ScreenPicture(width, height, pixels, palette6, nullptr);
  return picture && EncodePicturePng(*picture, scale_x, scale_y, png);
}

bool WriteIndexedPng(const std::string& path, const IndexedPicture& picture, std::string* error) {
  // Three bytes make one palette entry, so 768 bytes give 256, the most that a one-byte pixel can
  // index.
  const size_t colours = picture.palette.size() / 3;
  // Width and height are tested before the product is formed, so a negative value never reaches
  // the cast to size_t.
  if (picture.width < 1 || picture.height < 1 || colours < 1 || colours > 256 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    if (error) *error = "cannot write " + path + ": not a valid indexed picture";
    return false;
  }
  PngLayout layout;
  layout.width = picture.width;
  layout.height = picture.height;
  layout.palette = true;
  // The layout points into the caller's palette, which must stay unchanged until the encoding
  // below is done.
  layout.table = picture.palette.data();
  layout.colours = static_cast<int>(colours);
  layout.level = 9;  // as png_frame.cpp: source pictures are compressed hardest
  std::vector<uint8_t> png;
  // The stride is the width itself here, because each pixel is one index byte instead of three
  // colour bytes.
  if (!EncodePngWithZlib(layout, picture.pixels.data(), static_cast<size_t>(picture.width), &png)) {
    if (error) *error = "cannot write " + path + ": PNG encoding failed";
    return false;
  }
  return WriteBytes(path, png, error);
}

// Fails without opening path, and the picture argument is left as it was.
bool ReadIndexedPng(const std::string& path, IndexedPicture*, std::string* error) {
  if (error) *error = "cannot read " + path + ": this build reads no PNG files";
  return false;
}

}  // namespace pngframe
