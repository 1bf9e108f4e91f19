// A window's frame kept up to date by the rows that change: the band a
// refresh costs, and that the frame it leaves is the frame made afresh.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "hw/picture.h"
#include "present/geometry.h"
#include "present/scaler.h"
#include "present/window_frame.h"

namespace {

using present::RowBand;

// A picture of one palette: entry i is (i & 63, (i * 3) & 63, 63 - (i & 63)),
// pixel (x, y) has index (x + 7 * y) & 255.
std::unique_ptr<hw::Picture> Sample() {
  auto p = std::make_unique<hw::Picture>();
  for (int y = 0; y < hw::kScreenHeight; ++y)
    for (int x = 0; x < hw::kScreenWidth; ++x)
      p->pixels[y * hw::kScreenWidth + x] = static_cast<uint8_t>(x + 7 * y);
  std::memset(p->paletteOfRow, 0, sizeof p->paletteOfRow);
  p->paletteCount = 1;
  for (int i = 0; i < hw::kPaletteEntries; ++i) {
    p->palettes[0][3 * i] = static_cast<uint8_t>(i & 63);
    p->palettes[0][3 * i + 1] = static_cast<uint8_t>((i * 3) & 63);
    p->palettes[0][3 * i + 2] = static_cast<uint8_t>(63 - (i & 63));
  }
  return p;
}

bool Same(RowBand a, RowBand b) {
  return (IsEmpty(a) && IsEmpty(b)) || (a.first == b.first && a.end == b.end);
}

TEST(ShownPictureTest, ARefreshChangesOnlyTheRowsWhoseColoursChanged) {
  // Each case: the picture on screen (the sample, then `before`) and the
  // refresh after it (that, then `change`).
  struct Case {
    const char* what;
    void (*before)(hw::Picture*);
    void (*change)(hw::Picture*);
    RowBand expected;
  };
  const auto nothing = [](hw::Picture*) {};
  const Case cases[] = {
      {"the same picture", nothing, nothing, {}},
      {"one pixel of row 57", nothing, [](hw::Picture* p) { p->pixels[57 * 320 + 300] ^= 1; },
       {57, 58}},
      {"rows 0 and 199", nothing,
       [](hw::Picture* p) {
         p->pixels[5] ^= 1;
         p->pixels[199 * 320 + 319] ^= 1;
       },
       {0, 200}},
      // Index 0 and index 64 have the same colour, (0, 0, 63).
      {"another index of the same colour", [](hw::Picture* p) { p->pixels[40 * 320] = 0; },
       [](hw::Picture* p) { p->pixels[40 * 320] = 64; }, {}},
      {"an entry no pixel uses",
       [](hw::Picture* p) {
         for (uint8_t& pixel : p->pixels)
           if (pixel == 200) pixel = 201;
       },
       [](hw::Picture* p) { p->palettes[0][3 * 200] ^= 5; }, {}},
      {"rows 10 to 19 through a palette of their own", nothing,
       [](hw::Picture* p) {
         std::memcpy(p->palettes[1], p->palettes[0], sizeof p->palettes[0]);
         p->palettes[1][3 * 9 + 1] ^= 1;  // entry 9: in every row
         p->paletteCount = 2;
         std::memset(p->paletteOfRow + 10, 1, 10);
       },
       {10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto before = Sample();
    c.before(before.get());
    auto shown = std::make_unique<present::ShownPicture>();
    EXPECT_TRUE(Same(UpdateShownPicture(*before, shown.get()), {0, 200}));  // nothing shown yet
    auto after = std::make_unique<hw::Picture>(*before);
    c.change(after.get());
    const RowBand band = UpdateShownPicture(*after, shown.get());
    EXPECT_TRUE(Same(band, c.expected)) << band.first << " ... " << band.end;
    // What is kept is the new picture's RGB, converted afresh.
    std::vector<uint8_t> rgb(hw::kRgbFrameBytes);
    hw::PictureToRgb(*after, rgb.data());
    for (int i = 0; i < hw::kScreenWidth * hw::kScreenHeight; ++i)
      ASSERT_EQ(shown->pixels[i],
                present::OutputPixel(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2])) << i;
  }
}

TEST(ShownPictureTest, PixelsAreOpaqueWithEachComponentExpanded) {
  auto p = Sample();
  p->pixels[0] = 1;
  p->palettes[0][3] = 63;  // red 63 -> 255, green 32 -> 130, blue 0
  p->palettes[0][4] = 32;
  p->palettes[0][5] = 0;
  auto shown = std::make_unique<present::ShownPicture>();
  UpdateShownPicture(*p, shown.get());
  EXPECT_EQ(shown->pixels[0], 0xffff8200u);
}

// Scaling only the rows of a band leaves the frame that scaling the whole
// new picture makes, and the rows it says it wrote hold every difference.
TEST(ScalerBandTest, ABandLeavesTheWholeFrame) {
  struct Case {
    int width, height;
    RowBand changed;
  };
  const Case cases[] = {
      {1280, 800, {57, 58}},   // a whole multiple: 4 window rows a picture row
      {1000, 700, {57, 58}},   // blended rows at the band's edges
      {1000, 700, {0, 1}},     // the top row
      {1000, 700, {199, 200}}, // the bottom row
      {333, 211, {10, 150}},   // a wide band at a size close to the picture's
      {1000, 700, {}},         // nothing changed
  };
  constexpr int kSw = hw::kScreenWidth, kSh = hw::kScreenHeight;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " rows " << c.changed.first
                                    << " ... " << c.changed.end);
    std::vector<uint32_t> before(kSw * kSh), after;
    for (int i = 0; i < kSw * kSh; ++i) before[i] = 0xff000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    after = before;
    for (int y = c.changed.first; y < c.changed.end; ++y)
      for (int x = 0; x < kSw; ++x) after[y * kSw + x] ^= 0x00ffffffu;
    const int pitch = 4 * (c.width + 3);
    std::vector<uint32_t> frame(static_cast<size_t>(c.width + 3) * c.height, 0x12345678u);
    present::ScaleState state;
    const RowBand first = present::ScalePictureRows(before.data(), kSw, kSh, frame.data(), pitch,
                                                       c.width, c.height, &state, c.changed);
    EXPECT_TRUE(Same(first, {0, c.height}));  // a fresh state writes every row
    const std::vector<uint32_t> old = frame;
    const RowBand band = present::ScalePictureRows(after.data(), kSw, kSh, frame.data(), pitch,
                                                      c.width, c.height, &state, c.changed);
    std::vector<uint32_t> whole(frame.size(), 0x12345678u);
    present::ScaleState fresh;
    present::ScalePicture(after.data(), kSw, kSh, whole.data(), pitch, c.width, c.height, &fresh);
    EXPECT_EQ(frame, whole);
    for (int y = 0; y < c.height; ++y) {
      const bool differs = std::memcmp(&old[static_cast<size_t>(y) * (c.width + 3)],
                                       &whole[static_cast<size_t>(y) * (c.width + 3)],
                                       4 * static_cast<size_t>(c.width)) != 0;
      if (differs) {
        EXPECT_TRUE(band.first <= y && y < band.end) << "row " << y;
      }
    }
    EXPECT_EQ(IsEmpty(band), IsEmpty(c.changed));
  }
}

TEST(WindowFrameTest, AFreshFrameHasBlackBarsAndAChangeOnlyItsRows) {
  // 400x240: the picture 320x240 at x = 40, bars left and right, picture
  // row 100 on window rows [120, 121.2); 800x700: 800x600 at y = 50, bars
  // above and below, row 100 on [50 + 300, 50 + 303).
  struct Case {
    int width, height;
    RowBand row100;
  };
  for (const auto& [width, height, row100] : {Case{400, 240, {120, 122}}, Case{800, 700, {350, 353}}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    const present::Rect box = present::LetterboxRect(width, height);
    auto p = Sample();
    auto frame = std::make_unique<present::WindowFrame>();
    std::vector<uint32_t> out(static_cast<size_t>(width) * height, 0x12345678u);
    const RowBand all = present::UpdateWindowFrame(*p, width, height, out.data(), 4 * width,
                                                      true, frame.get());
    EXPECT_TRUE(Same(all, {0, height}));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool inside = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
        if (!inside) {
          ASSERT_EQ(out[y * width + x], 0xff000000u) << x << "," << y;
        }
      }
    p->pixels[100 * 320 + 3] ^= 1;
    const RowBand band = present::UpdateWindowFrame(*p, width, height, out.data(), 4 * width,
                                                       false, frame.get());
    EXPECT_TRUE(Same(band, row100)) << band.first << " ... " << band.end;
  }
}

}  // namespace
