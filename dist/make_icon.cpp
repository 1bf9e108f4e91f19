// make_icon IMAGES_DAT OFFSET X Y W H SIZE OUT.png: the desktop icon, cut
// from one of the show's own pictures. The picture at OFFSET is decoded with
// the intro's loader, the W x H rectangle at (X, Y) is scaled to SIZE x SIZE
// (choose W = 1.2 H for a square as the 4:3 screen shows it), each output
// pixel the mean of 4 x 4 samples of the picture so the pixel edges stay
// sharp where the scale is not whole.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "files/png_frame.h"
#include "files/program.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "image/load_image.h"

namespace {

bool Number(std::string_view text, int low, int high, int* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && *value >= low &&
         *value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  program::Start(argc, argv, "make_icon");
  int offset, x, y, w, h, size;
  constexpr int kW = hw::kScreenWidth, kH = hw::kScreenHeight;
  if (argc != 9 || !Number(argv[2], 0, 32767, &offset) || !Number(argv[3], 0, kW - 1, &x) ||
      !Number(argv[4], 0, kH - 1, &y) || !Number(argv[5], 1, kW - x, &w) ||
      !Number(argv[6], 1, kH - y, &h) || !Number(argv[7], 16, 1024, &size)) {
    std::fputs("usage: make_icon IMAGES_DAT OFFSET X Y W H SIZE OUT.png\n", stderr);
    return 2;
  }
  std::vector<uint8_t> screen(hw::kDisplayBytes, 0);
  for (int i = 0; i < 256; ++i) hw::DacWrite(static_cast<uint8_t>(i), 0, 0, 0);
  LoadImageFile(argv[1], offset, screen.data(), 0, 0, 1);
  uint8_t palette[768];
  for (int i = 0; i < 256; ++i)
    hw::DacRead(static_cast<uint8_t>(i), &palette[3 * i], &palette[3 * i + 1], &palette[3 * i + 2]);
  bool drawn = false;
  for (uint8_t pixel : screen) drawn |= pixel != 0;
  if (!drawn) {
    std::fprintf(stderr, "make_icon: no picture at offset %d of %s\n", offset,
                 program::Quoted(argv[1]).c_str());
    return 1;
  }

  constexpr int kSamples = 4;
  std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
  for (int oy = 0; oy < size; ++oy)
    for (int ox = 0; ox < size; ++ox) {
      int sum[3] = {0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const int px = x + (ox * kSamples + sx) * w / (size * kSamples);
          const int py = y + (oy * kSamples + sy) * h / (size * kSamples);
          const uint8_t index = screen[py * hw::kScreenWidth + px];
          for (int c = 0; c < 3; ++c) sum[c] += hw::ExpandComponent(palette[index * 3 + c]);
        }
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<size_t>(oy) * size + ox) * 3 + c] =
            static_cast<uint8_t>((sum[c] + kSamples * kSamples / 2) / (kSamples * kSamples));
    }
  std::string error;
  if (!pngframe::WriteRgb24Png(argv[8], size, size, rgb.data(), &error)) {
    std::fprintf(stderr, "make_icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
