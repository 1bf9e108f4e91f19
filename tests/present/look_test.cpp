// The crt look, worked out from its rules: the scan lines and their beam
// profile, the 4:3 active picture with the scaler's columns, the border of
// mode 13h's timing in each row's overscan colour, black beyond.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "present/frame.h"
#include "present/look.h"

namespace {

using present::LayoutTube;
using present::TubeLayout;

// The beam profile as the look states it, in 256ths, for h = 2 ... 6.
constexpr int kProfile[7][6] = {{},
                                {},
                                {256, 128},
                                {256, 192, 64},
                                {256, 219, 128, 37},
                                {256, 232, 168, 88, 24},
                                {256, 239, 192, 128, 64, 17}};

// Scales a channel by f/256, rounded to nearest: 255 at 192 gives (48960 + 128) / 256 = 191. A
// factor of 256 returns c unchanged, and black stays 0 at every factor.
int Dimmed(int c, int f) { return (c * f + 128) / 256; }
// Widens 6 bits to 8 by repeating the top two bits at the bottom, so 0 stays 0, 63 becomes 255 and
// 40 becomes 160 + 2 = 162.
int Expand(int c6) { return (c6 << 2) | (c6 >> 4); }

// Carries 6-bit palette entries into OnePalette and 8-bit channels out of Frame::At; which of the
// two a value is depends on where it is used. The int members let computed values stand in braces
// without a narrowing error.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A picture of one palette; entry 0 is the overscan colour.
hw::Picture OnePalette(const std::vector<uint8_t>& pixels, const std::vector<Rgb>& entries6) {
  // Entries that the caller does not list stay black.
  std::vector<uint8_t> palette(3 * hw::kPaletteEntries, 0);
  for (size_t i = 0; i < entries6.size(); ++i) {
    palette[3 * i] = static_cast<uint8_t>(entries6[i].r);
    palette[3 * i + 1] = static_cast<uint8_t>(entries6[i].g);
    palette[3 * i + 2] = static_cast<uint8_t>(entries6[i].b);
  }
  hw::Picture p;
  hw::PictureOfScreen(pixels.data(), palette.data(), &p);
  return p;
}

// Rows are packed with no padding, three bytes a pixel. At does not check its arguments: an x past
// the width reads from the next row.
struct Frame {
  int width, height;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

Frame Tube(const hw::Picture& p, int width, int height) {
  // Filled with 0x55 and not black, so a pixel the drawing skips cannot pass for the black around
  // the tube.
  Frame f{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0x55)};
  // A new state for every frame, so nothing carries over from an earlier size or picture.
  present::TubeState state;
  present::TubeFrameRgb(p, width, height, f.rgb.data(), &state);
  return f;
}

TEST(LookTest, ScanLinesAndBorderFitTheOutput) {
  // h: the largest with 414h rows (8 + 400 + 6 lines) and round(40h/3) +
  // round(1600h/3) columns (16 + 640 dots) inside the output.
  struct Case {
    int width, height;
    TubeLayout expected;  // h, box x y w h, active x y w h
  };
  // Worked for 1920x1440: h = 3 needs 414 * 3 = 1242 rows and 40 + 1600 = 1640 columns, while h =
  // 4 would need 1656 rows. The box starts at ((1920 - 1640) / 2, (1440 - 1242) / 2) = (140, 99),
  // and the active picture 40 columns and 8 * 3 = 24 rows further in, at (180, 123).
  const Case cases[] = {
      {1920, 1440, {3, 140, 99, 1640, 1242, 180, 123, 1600, 1200}},
      {3840, 2160, {5, 553, 45, 2734, 2070, 620, 85, 2667, 2000}},  // 8000/3 = 2666.7; 2667/40 = 66.7
      {1600, 1200, {2, 253, 186, 1094, 828, 280, 202, 1067, 800}},
      {1656, 1242, {3, 8, 0, 1640, 1242, 48, 24, 1600, 1200}},
      {1100, 2000, {2, 3, 586, 1094, 828, 30, 602, 1067, 800}},  // the width keeps h at 2
      {1093, 2000, {}},                                           // 1094 columns do not fit
      {1000, 827, {}},                                            // 828 rows do not fit
      {320, 200, {}},
  };
  for (const Case& c : cases) {
    const TubeLayout l = LayoutTube(c.width, c.height);
    const TubeLayout& e = c.expected;
    EXPECT_EQ(l.rowsPerLine, e.rowsPerLine) << c.width << "x" << c.height;
    // Zero rows a line means that the tube does not fit; the other fields are then not compared.
    if (!e.rowsPerLine) continue;
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector{l.x, l.y, l.width, l.height, l.activeX, l.activeY, l.activeWidth,
                           l.activeHeight}),
              (std::vector{e.x, e.y, e.width, e.height, e.activeX, e.activeY, e.activeWidth,
                           e.activeHeight}))
        << c.width << "x" << c.height;
  }
}

TEST(LookTest, AFlatColourShowsTheBeamProfileOnEveryScanLineAndBorderLine) {
  const Rgb colour6{40, 20, 63}, overscan6{10, 30, 50};
  // Every pixel has index 7, so the picture shows colour6, while entry 0 appears in the border
  // alone.
  const hw::Picture p = OnePalette(std::vector<uint8_t>(hw::kDisplayBytes, 7),
                                   {overscan6, {}, {}, {}, {}, {}, {}, colour6});
  const Rgb colour{Expand(40), Expand(20), Expand(63)}, overscan{Expand(10), Expand(30), Expand(50)};
  for (int h = 2; h <= 6; ++h) {
    // Exactly 414h rows, so the box fills the height and h + 1 cannot fit. The width has room to
    // spare even for h = 6, which takes 80 + 3200 = 3280 columns.
    const int height = 414 * h, width = 3400;
    const Frame f = Tube(p, width, height);
    // Integer forms of the rounded thirds. For h = 2, active is 3201 / 3 = 1067 and left is 1087 /
    // 40 = 27, together the 1094 columns of the layout test.
    const int active = (1600 * h + 1) / 3, left = (active + 20) / 40;
    const int x0 = (width - left - active) / 2;
    for (int y = 0; y < height; ++y) {
      // Border lines 0 ... 7, active lines 8 ... 407, border lines 408 ... 413.
      const int line = y / h, f6 = kProfile[h][y % h];
      // In the border lines above and below, the columns over the active picture show the overscan
      // colour too, so there dim equals border.
      const Rgb beam = line >= 8 && line < 408 ? colour : overscan;
      const Rgb dim{Dimmed(beam.r, f6), Dimmed(beam.g, f6), Dimmed(beam.b, f6)};
      const Rgb border{Dimmed(overscan.r, f6), Dimmed(overscan.g, f6), Dimmed(overscan.b, f6)};
      ASSERT_EQ(f.At(x0 - 1, y), (Rgb{0, 0, 0})) << "h " << h << " row " << y;
      ASSERT_EQ(f.At(x0, y), border) << "h " << h << " row " << y;
      ASSERT_EQ(f.At(x0 + left - 1, y), border) << "h " << h << " row " << y;
      // The first, middle and last active columns; a picture shifted or resized by one column
      // fails at an edge.
      for (int x : {x0 + left, x0 + left + active / 2, x0 + left + active - 1})
        ASSERT_EQ(f.At(x, y), dim) << "h " << h << " row " << y << " column " << x;
      ASSERT_EQ(f.At(x0 + left + active, y), (Rgb{0, 0, 0})) << "h " << h << " row " << y;
    }
  }
}

// Which output pixels of the active picture are not black.
std::vector<bool> Lit(const Frame& f, bool rows) {
  std::vector<bool> lit(static_cast<size_t>(rows ? f.height : f.width), false);
  // Scans the whole frame, border included. The callers therefore make entry 0 black, so that only
  // the pixels they set can light a row or column.
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (!(f.At(x, y) == Rgb{0, 0, 0})) lit[static_cast<size_t>(rows ? y : x)] = true;
  return lit;
}

TEST(LookTest, ADisplayRowLightsItsTwoScanLinesOnly) {
  // The first row, one in the middle and the last, so that an error at either end of the picture
  // shows.
  for (const int row : {0, 57, 199}) {
    std::vector<uint8_t> pixels(hw::kDisplayBytes, 0);
    std::memset(&pixels[static_cast<size_t>(row) * 320], 1, 320);
    const Frame f = Tube(OnePalette(pixels, {{0, 0, 0}, {63, 63, 63}}), 1920, 1440);
    const std::vector<bool> lit = Lit(f, true);
    for (int y = 0; y < 1440; ++y) {
      // Position within the six output rows of this display row. Row 57 starts at 123 + 342 = 465
      // and ends at 470.
      const int i = y - (123 + 6 * row);  // scan lines 2r and 2r + 1, 3 rows each
      ASSERT_EQ(lit[static_cast<size_t>(y)], i >= 0 && i < 6) << "row " << row << " y " << y;
      if (i < 0 || i >= 6) continue;
      // The profile starts again after three rows, so the six rows of a white display row are 255,
      // 191, 64, 255, 191, 64.
      const int v = Dimmed(255, kProfile[3][i % 3]);
      EXPECT_EQ(f.At(180, y), (Rgb{v, v, v}));
      EXPECT_EQ(f.At(1779, y), (Rgb{v, v, v}));
      // The columns just outside the active picture stay black on a lit row too.
      EXPECT_EQ(f.At(179, y), (Rgb{0, 0, 0}));
      EXPECT_EQ(f.At(1780, y), (Rgb{0, 0, 0}));
    }
  }
}

TEST(LookTest, AColumnLightsTheColumnsThatCoverIt) {
  // Active column i covers [i * 320 / w, (i + 1) * 320 / w) of the picture.
  struct Case {
    int width, height, column;
  };
  for (const Case& c : {Case{1920, 1440, 0}, Case{1920, 1440, 211}, Case{1600, 1200, 211},
                        Case{1600, 1200, 319}}) {
    std::vector<uint8_t> pixels(hw::kDisplayBytes, 0);
    for (int y = 0; y < 200; ++y) pixels[static_cast<size_t>(y) * 320 + c.column] = 1;
    const Frame f = Tube(OnePalette(pixels, {{0, 0, 0}, {63, 63, 63}}), c.width, c.height);
    const TubeLayout l = LayoutTube(c.width, c.height);
    const std::vector<bool> lit = Lit(f, false);
    const int64_t w = l.activeWidth;
    for (int x = 0; x < c.width; ++x) {
      const int64_t i = x - l.activeX;
      // Both sides are multiplied by w to stay in whole numbers, and the strict comparisons leave
      // out columns that merely touch the pixel. For column 211 with w = 1067 the pixel spans
      // 225137 to 226204, which i = 703 to 706 overlap. Of these, 704 and 705 lie wholly inside
      // and must be white; 703 and 706 are cut by its edges and need only be lit.
      const bool covers = i >= 0 && i < w && i * 320 < (c.column + 1) * w && (i + 1) * 320 > c.column * w;
      ASSERT_EQ(lit[static_cast<size_t>(x)], covers) << c.width << " column " << c.column << " x " << x;
      // A column wholly inside the pixel is its colour on a scan line's first row.
      if (covers && i * 320 >= c.column * w && (i + 1) * 320 <= (c.column + 1) * w) {
        EXPECT_EQ(f.At(x, l.activeY), (Rgb{255, 255, 255}));
      }
    }
    if (l.rowsPerLine == 3) {  // 5 columns a pixel
      // For column 211 these are output columns 1235 to 1239, on the first row of the active
      // picture, where the beam is at full strength.
      for (int k = 0; k < 5; ++k) EXPECT_EQ(f.At(180 + 5 * c.column + k, 123), (Rgb{255, 255, 255}));
    }
  }
}

TEST(LookTest, TheBorderTakesEachRowsEntryZeroAndBlackLiesBeyond) {
  // Rows 0 ... 99 through a palette whose entry 0 is red, rows 100 ... 199
  // through one where it is green (a fade that ran down the frame).
  hw::Picture p{};
  std::memset(p.pixels, 3, sizeof p.pixels);
  p.paletteCount = 2;
  for (int r = 0; r < 200; ++r) p.paletteOfRow[r] = r < 100 ? 0 : 1;
  p.palettes[0][0] = 63;
  p.palettes[1][1] = 63;
  // Entry 3, which every pixel uses, is blue in both palettes. The picture therefore looks the
  // same all the way down, and red or green can only come from entry 0.
  p.palettes[0][3 * 3 + 2] = p.palettes[1][3 * 3 + 2] = 63;
  const Frame f = Tube(p, 1920, 1440);
  // y counts from the start of a scan line. Offsets from the box top at 99 and from the active top
  // at 123 give the same phase, since the 24 rows between them are eight whole lines.
  const auto red = [](int y) { const int v = Dimmed(255, kProfile[3][y % 3]); return Rgb{v, 0, 0}; };
  const auto green = [](int y) { const int v = Dimmed(255, kProfile[3][y % 3]); return Rgb{0, v, 0}; };
  // Box 1640 x 1242 at (140, 99); active 1600 x 1200 at (180, 123).
  for (int y = 99; y < 123; ++y)
    for (int x : {140, 900, 1779}) EXPECT_EQ(f.At(x, y), red(y - 99)) << x << "," << y;
  // The six lines below the picture are 18 output rows, 1323 to 1340, and take the colour of the
  // last display row.
  for (int y = 1323; y < 1341; ++y)
    for (int x : {140, 900, 1779}) EXPECT_EQ(f.At(x, y), green(y - 1323)) << x << "," << y;
  for (int y = 123; y < 1323; ++y) {
    // Six output rows make a display row, so the side border turns from red to green at y = 123 +
    // 600 = 723.
    const Rgb beside = (y - 123) / 6 < 100 ? red(y - 123) : green(y - 123);
    EXPECT_EQ(f.At(140, y), beside) << y;
    EXPECT_EQ(f.At(179, y), beside) << y;
    EXPECT_EQ(f.At(180, y).b, Dimmed(255, kProfile[3][(y - 123) % 3])) << y;
    EXPECT_EQ(f.At(139, y), (Rgb{0, 0, 0})) << y;
    EXPECT_EQ(f.At(1780, y), (Rgb{0, 0, 0})) << y;  // no border right of the picture
  }
  // The rows directly above and below the box, at both ends and inside its columns.
  for (int x : {0, 500, 1919}) {
    EXPECT_EQ(f.At(x, 98), (Rgb{0, 0, 0}));
    EXPECT_EQ(f.At(x, 1341), (Rgb{0, 0, 0}));
  }
}

TEST(LookTest, ABandOfRowsRedrawsOnlyItsOwnOutputRows) {
  std::vector<uint8_t> before(hw::kDisplayBytes), after;
  // Indices 0 to 4, which matches the five palette entries listed below.
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(i * 7 % 5);
  after = before;
  std::memset(&after[50 * 320], 4, 10 * 320);  // rows 50 ... 59
  const std::vector<Rgb> palette{{5, 0, 9}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 63}};
  const hw::Picture a = OnePalette(before, palette), b = OnePalette(after, palette);
  // The second picture drawn in one go, the reference for every band.
  const Frame whole = Tube(b, 1920, 1440);
  // Each band contains the changed rows 50 to 59, so redrawing it must turn the first frame into
  // the second. Two of them also reach an end of the picture.
  for (const auto& [first, end] : {std::pair{50, 60}, {0, 60}, {50, 200}}) {
    // The first frame, its rows overwritten by the band of the second.
    Frame f = Tube(a, 1920, 1440);
    std::vector<uint8_t> pixels(hw::kRgbFrameBytes);
    // Three bytes for each of the 200 display rows.
    uint8_t border[600];
    hw::PictureToRgb(b, pixels.data());
    present::OverscanRgb(b, border);
    present::TubeState state;
    present::DrawTube({pixels.data(), border, 3, 0}, first, end, f.rgb.data(), 1920 * 3, 1920,
                      1440, &state);
    const present::RowSpan span = present::TubeRows(LayoutTube(1920, 1440), 1440, first, end);
    // Rows 50 to 60 map to 423 up to 483. A band that starts at display row 0 or ends at 200 also
    // takes in the border and the black beyond it, up to the edge of the output.
    EXPECT_EQ(span.top, first == 0 ? 0 : 123 + 6 * first);
    EXPECT_EQ(span.bottom, end == 200 ? 1440 : 123 + 6 * end);
    EXPECT_EQ(f.rgb, whole.rgb) << first << " ... " << end;
  }
  // Nothing outside the band's rows is touched.
  std::vector<uint8_t> canvas(1920 * 1440 * 3, 0x55), pixels(hw::kRgbFrameBytes);
  uint8_t border[600];
  hw::PictureToRgb(b, pixels.data());
  present::OverscanRgb(b, border);
  present::TubeState state;
  present::DrawTube({pixels.data(), border, 3, 0}, 50, 60, canvas.data(), 1920 * 3, 1920, 1440,
                    &state);
  for (int y = 0; y < 1440; ++y) {
    const bool inBand = y >= 123 + 300 && y < 123 + 360;
    const uint8_t* row = &canvas[static_cast<size_t>(y) * 1920 * 3];
    // A row left at 0x55 cannot match the full frame, whose rows all have black beside the tube.
    // Equality on exactly rows 423 to 482 thus shows both that the band was drawn and that nothing
    // else was.
    EXPECT_EQ(std::memcmp(row, &whole.rgb[static_cast<size_t>(y) * 1920 * 3], 1920 * 3) == 0,
              inBand) << y;
  }
}

TEST(LookTest, FourBytePixelsCarryTheSameColoursAndTheirOpaqueBits) {
  std::vector<uint8_t> pixels(hw::kDisplayBytes);
  // 251 does not divide the row length of 320, so successive display rows start at different
  // indices and a mixed-up row shows.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 251);
  std::vector<Rgb> palette;
  // The different multipliers give the three channels different values, so swapped channels are
  // noticed.
  for (int i = 0; i < 256; ++i) palette.push_back({i % 64, (i * 3) % 64, (i * 7) % 64});
  const hw::Picture p = OnePalette(pixels, palette);
  const Frame rgb = Tube(p, 1600, 1200);
  std::vector<uint8_t> rgb3(hw::kRgbFrameBytes), rgb4(hw::kScreenWidth * hw::kScreenHeight * 4);
  uint8_t border3[600], border4[800];
  hw::PictureToRgb(p, rgb3.data());
  present::OverscanRgb(p, border3);
  // Builds the 4-byte source from the 3-byte one, with 0xff as the fourth byte, so both draws
  // start from the same colours.
  for (int i = 0; i < 64000; ++i) std::memcpy(&rgb4[4 * i], &rgb3[3 * i], 3), rgb4[4 * i + 3] = 0xff;
  for (int i = 0; i < 200; ++i) std::memcpy(&border4[4 * i], &border3[3 * i], 3), border4[4 * i + 3] = 0xff;
  uint32_t opaque = 0;
  // Sets the byte at offset 3 in memory and not a fixed bit position, so the mask names the fourth
  // byte on either byte order.
  std::memset(reinterpret_cast<uint8_t*>(&opaque) + 3, 0xff, 1);
  std::vector<uint8_t> out(1600 * 1200 * 4);
  present::TubeState state;
  present::DrawTube({rgb4.data(), border4, 4, opaque}, 0, 200, out.data(), 1600 * 4, 1600, 1200,
                    &state);
  // Covers the border and the black beyond as well: their fourth byte must be 0xff too, though no
  // picture pixel lies there.
  for (size_t i = 0; i < 1600 * 1200; ++i) {
    ASSERT_EQ(std::memcmp(&out[4 * i], &rgb.rgb[3 * i], 3), 0) << i;
    ASSERT_EQ(out[4 * i + 3], 0xff) << i;
  }
}

}  // namespace

namespace {

// The frame every platform draws: in crt the tube at sizes with room for
// its scan lines, flat where there is none.
TEST(LookTest, TheFrameIsTheTubeWhereItFitsAndFlatBelow) {
  std::vector<uint8_t> pixels(hw::kDisplayBytes);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 7);
  const hw::Picture p = OnePalette(pixels, {{9, 9, 9}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63},
                                            {63, 63, 0}, {0, 63, 63}, {63, 63, 63}});
  struct Case {
    int width, height;
    bool tube;
  };
  // h = 2 is the smallest tube and needs 1094 x 828. 1100x830 has just enough room, 1093x830 is
  // one column short, and 1024x768 lacks both columns and rows.
  for (const Case c : {Case{1920, 1440, true}, Case{1100, 830, true}, Case{1093, 830, false},
                       Case{1024, 768, false}}) {
    std::vector<uint32_t> crt(static_cast<size_t>(c.width) * c.height),
        flat(static_cast<size_t>(c.width) * c.height);
    present::MakeFrame(p, c.width, c.height, crt.data(), c.width * 4, present::Look::kCrt);
    // The call without a look gives the flat frame to compare with.
    present::MakeFrame(p, c.width, c.height, flat.data(), c.width * 4);
    EXPECT_EQ(present::DrawsTube(present::Look::kCrt, c.width, c.height), c.tube);
    if (!c.tube) {
      // Without room for the tube, the crt frame must match the flat one in every pixel, not just
      // resemble it.
      EXPECT_TRUE(crt == flat) << c.width << "x" << c.height;
      continue;
    }
    std::vector<uint8_t> rgb(crt.size() * 3);
    present::FrameToRgb(crt.data(), c.width, c.height, rgb.data());
    // The 32-bit frame goes through FrameToRgb first, so it can be compared byte for byte with the
    // tube drawn directly.
    EXPECT_TRUE(rgb == Tube(p, c.width, c.height).rgb) << c.width << "x" << c.height;
    // FrameToRgb drops the top byte, so it is checked separately, on the black around the tube as
    // well.
    for (uint32_t pixel : crt) ASSERT_EQ(pixel >> 24, 0xffu);
  }
}

}  // namespace
