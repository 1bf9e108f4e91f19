// The window's picture scaling: which picture pixels each window pixel
// takes, and the pixels that come out.
#include <gtest/gtest.h>

#include <vector>

#include "present/scaler.h"

namespace {

struct TapCase {
  int source, out, index;
  present::Tap expected;
};

TEST(WindowScalerTest, EachWindowPixelTakesThePicturePixelsItCovers) {
  // Window pixel i covers [i * source / out, (i + 1) * source / out); its
  // weight is the share inside `first`, in 256ths, rounded.
  const TapCase cases[] = {
      {200, 240, 0, {0, 256}},    // [0, 0.833): inside pixel 0
      {200, 240, 1, {0, 51}},     // [0.833, 1.667): 0.2 of it in pixel 0
      {200, 240, 5, {4, 256}},    // [4.167, 5.0)
      {200, 240, 239, {199, 256}},
      {200, 960, 4, {0, 205}},    // [0.833, 1.042): 0.8 in pixel 0
      {320, 1280, 7, {1, 256}},   // a whole multiple: nothing shared
      {320, 1000, 3, {0, 32}},    // [0.96, 1.28): 0.125 in pixel 0
      {2, 3, 1, {0, 128}},        // [0.667, 1.333): half and half
      {320, 100, 0, {0, 80}},     // shrunk (no window is): [0, 3.2), 1/3.2 in pixel 0
  };
  for (const TapCase& c : cases) {
    const std::vector<present::Tap> taps = present::AxisTaps(c.source, c.out);
    ASSERT_EQ(static_cast<int>(taps.size()), c.out);
    const present::Tap tap = taps[static_cast<size_t>(c.index)];
    EXPECT_EQ(tap.first, c.expected.first) << c.source << "->" << c.out << " at " << c.index;
    EXPECT_EQ(tap.weight, c.expected.weight) << c.source << "->" << c.out << " at " << c.index;
  }
}

TEST(WindowScalerTest, WholeMultiplesAreBlocksWithoutBlending) {
  for (const auto& [source, out] : {std::pair{320, 1600}, {200, 1200}, {320, 320}}) {
    const std::vector<present::Tap> taps = present::AxisTaps(source, out);
    for (int i = 0; i < out; ++i) {
      EXPECT_EQ(taps[static_cast<size_t>(i)].first, i / (out / source));
      EXPECT_EQ(taps[static_cast<size_t>(i)].weight, 256);
    }
  }
}

TEST(WindowScalerTest, MixRoundsEachChannelOnItsOwn) {
  EXPECT_EQ(present::MixPixels(0xff102030u, 0x00000000u, 256), 0xff102030u);
  EXPECT_EQ(present::MixPixels(0xff102030u, 0x11223344u, 0), 0x11223344u);
  // (255 * 128 + 0 * 128 + 128) / 256 = 128 in every channel.
  EXPECT_EQ(present::MixPixels(0xffffffffu, 0x00000000u, 128), 0x80808080u);
  // 1/4 of 0x40 and 3/4 of 0x00: 16; of 0x01 and 0x03: 2.5 rounds up to 3.
  EXPECT_EQ(present::MixPixels(0x00400001u, 0x00000003u, 64), 0x00100003u);
}

TEST(WindowScalerTest, ScalesAcrossAndDownIntoThePitchGiven) {
  // A 2x2 picture (red, blue / green, white) to 3x3, in rows of 4 pixels.
  const uint32_t red = 0xffff0000u, blue = 0xff0000ffu, green = 0xff00ff00u,
                 white = 0xffffffffu;
  const uint32_t picture[] = {red, blue, green, white};
  constexpr uint32_t kUntouched = 0x12345678u;
  std::vector<uint32_t> out(3 * 4, kUntouched);
  present::ScaleState state;
  present::ScalePicture(picture, 2, 2, out.data(), 4 * 4, 3, 3, &state);
  const uint32_t redBlue = 0xff800080u, greenWhite = 0xff80ff80u;
  // The middle row is half of each row above and below.
  const uint32_t middle[] = {0xff808000u, 0xff808080u, 0xff8080ffu};
  const std::vector<uint32_t> expected = {
      red,       redBlue,  blue,      kUntouched,
      middle[0], middle[1], middle[2], kUntouched,
      green,     greenWhite, white,   kUntouched};
  EXPECT_EQ(out, expected);
}

}  // namespace

namespace {

TEST(WindowScalerTest, ABlendedRowMixesEveryPixelOfTheRowsAboveAndBelow) {
  // 40 x 2 to 40 x 3: the middle row is half of each, pixel by pixel
  // (rows long enough to be blended many channels at a time).
  constexpr int kWide = 40;
  std::vector<uint32_t> picture(2 * kWide);
  for (int i = 0; i < 2 * kWide; ++i) picture[i] = 0x9e3779b9u * static_cast<uint32_t>(i + 1);
  std::vector<uint32_t> out(3 * kWide);
  present::ScaleState state;
  present::ScalePicture(picture.data(), kWide, 2, out.data(), 4 * kWide, kWide, 3, &state);
  for (int x = 0; x < kWide; ++x)
    EXPECT_EQ(out[kWide + x], present::MixPixels(picture[x], picture[kWide + x], 128)) << x;
}

}  // namespace
