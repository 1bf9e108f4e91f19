// The frame made from a picture: the letterbox, its black bars, each
// picture pixel a block of output pixels through its own row's palette, and
// the whole-factor repeat that the sized outputs use.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "hw/picture.h"
#include "present/frame.h"
#include "present/scaler.h"

namespace {

constexpr uint32_t kBlack = 0xff000000u;

// A picture of two palettes: rows 0-99 through the first, 100-199 through
// the second. Pixel (x, y) has colour index (x + y) % 4; index i of the
// first palette is 6-bit (i * 21, 63, 0), of the second (0, 32, 63 - i).
std::unique_ptr<hw::Picture> TwoPalettePicture() {
  auto p = std::make_unique<hw::Picture>();
  for (int y = 0; y < hw::kScreenHeight; ++y) {
    for (int x = 0; x < hw::kScreenWidth; ++x)
      p->pixels[y * hw::kScreenWidth + x] = static_cast<uint8_t>((x + y) % 4);
    p->paletteOfRow[y] = y < 100 ? 0 : 1;
  }
  p->paletteCount = 2;
  std::memset(p->palettes, 0, sizeof p->palettes);
  for (int i = 0; i < 4; ++i) {
    const uint8_t first[3] = {static_cast<uint8_t>(i * 21), 63, 0};
    const uint8_t second[3] = {0, 32, static_cast<uint8_t>(63 - i)};
    std::memcpy(&p->palettes[0][3 * i], first, 3);
    std::memcpy(&p->palettes[1][3 * i], second, 3);
  }
  return p;
}

// What picture pixel (x, y) shows, written from the palettes above and the
// display's 6-to-8-bit rule (0 -> 0, 21 -> 85, 32 -> 130, 42 -> 170,
// 60 -> 243, 61 -> 247, 62 -> 251, 63 -> 255).
uint32_t Expected(int x, int y) {
  const int i = (x + y) % 4;
  static constexpr uint8_t kRamp[] = {0, 85, 170, 255};
  static constexpr uint8_t kDown[] = {255, 251, 247, 243};
  return y < 100 ? present::OutputPixel(kRamp[i], 255, 0)
                 : present::OutputPixel(0, 130, kDown[i]);
}

TEST(FrameTest, AWholeMultipleShowsEachPictureRowThroughItsOwnPalette) {
  const auto picture = TwoPalettePicture();
  constexpr int kW = 1600, kH = 1200;  // each pixel 5 x 6, no bars
  std::vector<uint32_t> frame(static_cast<size_t>(kW) * kH, 0x12345678u);
  present::MakeFrame(*picture, kW, kH, frame.data(), kW * 4);
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (frame[static_cast<size_t>(y) * kW + x] != Expected(x / 5, y / 6) && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y;
  EXPECT_EQ(wrong, 0);
}

TEST(FrameTest, BarsAreBlackAndThePictureFillsTheLetterboxOnly) {
  const auto picture = TwoPalettePicture();
  struct Case {
    int width, height;
    int x, y, w, h;  // the letterbox
  } cases[] = {
      {1000, 600, 100, 0, 800, 600},  // wide: bars left and right
      {640, 600, 0, 60, 640, 480},    // tall: bars above and below
  };
  for (const Case& c : cases) {
    constexpr int kSpare = 3;  // pixels past each row that stay untouched
    const int pitchPixels = c.width + kSpare;
    std::vector<uint32_t> frame(static_cast<size_t>(pitchPixels) * c.height, 0x12345678u);
    present::MakeFrame(*picture, c.width, c.height, frame.data(), pitchPixels * 4);
    auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * pitchPixels + x]; };
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < pitchPixels; ++x) {
        const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        const uint32_t want = x >= c.width ? 0x12345678u : kBlack;
        if (x >= c.width || !inside) {
          ASSERT_EQ(at(x, y), want) << c.width << "x" << c.height << " at " << x << "," << y;
        }
      }
    // The letterbox's corners are the picture's corner pixels.
    EXPECT_EQ(at(c.x, c.y), Expected(0, 0));
    EXPECT_EQ(at(c.x + c.w - 1, c.y), Expected(319, 0));
    EXPECT_EQ(at(c.x, c.y + c.h - 1), Expected(0, 199));
    EXPECT_EQ(at(c.x + c.w - 1, c.y + c.h - 1), Expected(319, 199));
  }
}

TEST(FrameTest, PicturePixelsFillTheWholeSizeAsked) {
  const auto picture = TwoPalettePicture();
  std::vector<uint32_t> pixels(640 * 400);
  present::MakePicturePixels(*picture, 640, 400, pixels.data(), 640 * 4);
  for (int y = 0; y < 400; y += 37)
    for (int x = 0; x < 640; x += 29)
      ASSERT_EQ(pixels[static_cast<size_t>(y) * 640 + x], Expected(x / 2, y / 2)) << x << "," << y;
}

TEST(FrameTest, RgbBytesAreTheFramesChannels) {
  const uint32_t frame[] = {present::OutputPixel(1, 2, 3), present::OutputPixel(250, 0, 128)};
  uint8_t rgb[6];
  present::FrameToRgb(frame, 2, 1, rgb);
  const uint8_t expected[] = {1, 2, 3, 250, 0, 128};
  EXPECT_EQ(std::memcmp(rgb, expected, 6), 0);
}

TEST(RepeatPixelsTest, EachPixelBecomesABlockAndNothingPastTheRowsIsTouched) {
  // A 2x2 picture of 3-byte pixels repeated 3 across and 2 down, rows 20
  // bytes apart (18 used).
  const uint8_t in[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  constexpr int kPitch = 20;
  std::vector<uint8_t> out(kPitch * 4, 0xee);
  present::RepeatPixels(in, 2, 2, 3, 3, 2, out.data(), kPitch);
  const uint8_t top[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6, 4, 5, 6, 0xee, 0xee};
  const uint8_t bottom[] = {7, 8, 9, 7, 8, 9, 7, 8, 9, 10, 11, 12, 10, 11, 12, 10, 11, 12,
                            0xee, 0xee};
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(std::memcmp(&out[row * kPitch], row < 2 ? top : bottom, kPitch), 0) << "row " << row;
}

}  // namespace
