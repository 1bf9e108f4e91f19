// imagetool sheet FILE OUT.png: the six pictures side by side, three to a
// row and each doubled, as the show shows them: through the second
// picture's colour table, after the fades the show puts it through. The two
// sprite sheets are shown on their background colour; the shot picture over
// the backdrop, as it bursts over the scene.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "commands.h"
#include "effects/sprite.h"
#include "files/output_file.h"
#include "files/png_frame.h"
#include "hw/picture.h"
#include "image/load_image.h"
#include "present/scaler.h"

int SheetCommand(int argc, char** argv) {
  using namespace imagetool;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s sheet FILE OUT.png\n", program::Name().data());
    return 2;
  }
  if (!Given("sheet", "FILE", argv[0]) || !Given("sheet", "OUT.png", argv[1])) return 2;
  const std::string path = argv[0];
  if (!NoClash("sheet", {path}, {argv[1]})) return 2;
  std::string error;
  if (!outfile::CheckOutput(argv[1], &error)) {
    std::fprintf(stderr, "%s: %s\n", Who("sheet").c_str(), error.c_str());
    return 1;
  }
  // The intro's own start-up check: a sheet of a file the show would not
  // start with would only show black.
  if (!ReadImagesDat(Who("sheet").c_str(), path.c_str())) return 1;
  constexpr int kScale = 2, kGap = 8;
  constexpr int kW = hw::kScreenWidth * kScale, kH = hw::kScreenHeight * kScale;
  constexpr int kOutW = 3 * kW + 4 * kGap, kOutH = 2 * kH + 3 * kGap;
  // The opening and second pictures are seen after one fade, the rest after two.
  const std::vector<uint8_t> once = ShowPalette(path, 1), twice = ShowPalette(path, 2);
  std::vector<uint8_t> rgb(static_cast<size_t>(kOutW) * kOutH * 3, 40);
  std::vector<uint8_t> backdrop(hw::kDisplayBytes, 0);
  auto picture = std::make_unique<hw::Picture>();
  std::vector<uint8_t> frame(hw::kRgbFrameBytes);
  DecodePicture(path, kBackdrop, backdrop.data());
  for (int i = 0; i < kPictureCount; ++i) {
    std::vector<uint8_t> screen(hw::kDisplayBytes, 0);
    if (i == kWalkerSheet || i == kFigureSheet) screen.assign(screen.size(), TransparentColor);
    if (i == kShot) screen = backdrop;
    DecodePicture(path, i, screen.data());
    const std::vector<uint8_t>& palette = i <= kSecond ? once : twice;
    hw::PictureOfScreen(screen.data(), palette.data(), picture.get());
    hw::PictureToRgb(*picture, frame.data());
    const int ox = kGap + (i % 3) * (kW + kGap), oy = kGap + (i / 3) * (kH + kGap);
    present::RepeatPixels(frame.data(), hw::kScreenWidth, hw::kScreenHeight, 3, kScale, kScale,
                          &rgb[(static_cast<size_t>(oy) * kOutW + ox) * 3],
                          static_cast<size_t>(kOutW) * 3);
  }
  if (!pngframe::WriteRgb24Png(argv[1], kOutW, kOutH, rgb.data(), &error)) {
    std::fprintf(stderr, "%s: %s\n", Who("sheet").c_str(), error.c_str());
    return 1;
  }
  return 0;
}
