// The picture of a refresh as 8-bit RGB: every form (whole, updated from the
// picture before, its CRC, packed) against the plain rule written here:
// pixel (x, r) is entry Display[r][x] of row r's palette, each 6-bit
// component expanded to 8 bits as a display shows it (0 black, 63 full, the
// values between evenly spread: fixed values below).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hw/picture.h"

namespace {

using Rgb = std::vector<uint8_t>;

// A picture drawn through `palettes` palettes of random colours, rows
// assigned in runs, random pixels.
std::unique_ptr<hw::Picture> RandomPicture(std::mt19937& random, int palettes) {
  auto p = std::make_unique<hw::Picture>();
  for (uint8_t& pixel : p->pixels) pixel = static_cast<uint8_t>(random());
  p->paletteCount = palettes;
  for (int i = 0; i < palettes; ++i)
    for (uint8_t& c : p->palettes[i]) c = static_cast<uint8_t>(random() & 63);
  for (int row = 0; row < 200; ++row)
    p->paletteOfRow[row] = static_cast<uint8_t>(row * palettes / 200);
  return p;
}

Rgb PlainRgb(const hw::Picture& p) {
  Rgb rgb;
  for (int row = 0; row < 200; ++row)
    for (int x = 0; x < 320; ++x)
      for (int c = 0; c < 3; ++c) {
        const uint8_t v = p.palettes[p.paletteOfRow[row]][3 * p.pixels[row * 320 + x] + c];
        rgb.push_back(hw::ExpandComponent(v));
      }
  return rgb;
}

// CRC-32 bit by bit (reflected, polynomial 0xedb88320), as zlib.crc32.
uint32_t PlainCrc(const Rgb& bytes) {
  uint32_t crc = 0xffffffffu;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

Rgb ToRgb(const hw::Picture& p) {
  Rgb rgb(hw::kRgbFrameBytes);
  hw::PictureToRgb(p, rgb.data());
  return rgb;
}

TEST(PictureTest, SixBitComponentsBecomeTheirEightBitLevels) {
  struct Case {
    uint8_t six, eight;
  } cases[] = {{0, 0}, {1, 4}, {32, 130}, {62, 251}, {63, 255}};
  const auto p = std::make_unique<hw::Picture>();  // zeroed
  p->paletteCount = 1;
  for (int i = 0; i < 5; ++i) {
    p->pixels[i] = static_cast<uint8_t>(i);
    for (int c = 0; c < 3; ++c) p->palettes[0][3 * i + c] = cases[i].six;
  }
  const Rgb rgb = ToRgb(*p);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(hw::ExpandComponent(cases[i].six), cases[i].eight) << int{cases[i].six};
    for (int c = 0; c < 3; ++c) EXPECT_EQ(rgb[3 * i + c], cases[i].eight) << int{cases[i].six};
  }
}

TEST(PictureTest, EveryFormIsThePlainExpansion) {
  std::mt19937 random(17);
  for (int palettes : {1, 2, 7, 200}) {
    SCOPED_TRACE(palettes);
    const auto p = RandomPicture(random, palettes);
    const Rgb plain = PlainRgb(*p);
    EXPECT_EQ(ToRgb(*p), plain);
    EXPECT_EQ(hw::PictureCrc(*p), PlainCrc(plain));
    EXPECT_EQ(hw::HasOnePalette(*p), palettes == 1);
    hw::Picture unpacked;
    hw::UnpackPicture(hw::PackPicture(*p), &unpacked);
    EXPECT_EQ(ToRgb(unpacked), plain);
    hw::Picture copy;
    hw::CopyPicture(*p, &copy);
    EXPECT_TRUE(hw::SamePicture(copy, *p));
  }
}

TEST(PictureTest, AnUpdatedFrameIsTheNewPicturesFrame) {
  // From one picture to the next: a few pixels (at the edges of the groups
  // of eight and the last pixel of a row), a palette change in some rows,
  // a whole new picture.
  std::mt19937 random(5);
  auto before = RandomPicture(random, 3);
  auto shown = std::make_unique<hw::Picture>();
  hw::CopyPicture(*before, shown.get());
  Rgb rgb = ToRgb(*shown);
  auto next = std::make_unique<hw::Picture>();
  hw::CopyPicture(*before, next.get());
  for (int at : {0, 7, 8, 319, 320, 12345, 63999}) next->pixels[at] ^= 0x5a;
  std::vector<std::unique_ptr<hw::Picture>> steps;
  steps.push_back(std::move(next));
  auto repainted = std::make_unique<hw::Picture>();
  hw::CopyPicture(*steps.back(), repainted.get());
  repainted->palettes[1][3 * repainted->pixels[320 * 100]] ^= 1;  // rows of palette 1
  steps.push_back(std::move(repainted));
  steps.push_back(RandomPicture(random, 1));
  steps.push_back(RandomPicture(random, 9));
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_TRUE(hw::UpdatePictureRgb(*steps[i], shown.get(), rgb.data())) << "step " << i;
    EXPECT_EQ(rgb, PlainRgb(*steps[i])) << "step " << i;
    EXPECT_TRUE(hw::SamePicture(*shown, *steps[i])) << "step " << i;
    // The same picture again changes nothing, and says so.
    EXPECT_FALSE(hw::UpdatePictureRgb(*steps[i], shown.get(), rgb.data())) << "step " << i;
    EXPECT_EQ(rgb, PlainRgb(*steps[i])) << "step " << i;
  }
}

TEST(PictureTest, ShownRgbFollowsAStreamOfPictures) {
  std::mt19937 random(9);
  auto s = std::make_unique<hw::ShownRgb>();
  const auto first = RandomPicture(random, 2), second = RandomPicture(random, 5);
  EXPECT_TRUE(hw::ShowInRgb(*first, s.get()));  // the first picture: whole
  EXPECT_EQ(Rgb(s->rgb, std::end(s->rgb)), PlainRgb(*first));
  EXPECT_FALSE(hw::ShowInRgb(*first, s.get()));
  EXPECT_TRUE(hw::ShowInRgb(*second, s.get()));
  EXPECT_EQ(Rgb(s->rgb, std::end(s->rgb)), PlainRgb(*second));
  // Made whole again once it is no longer valid, whatever it held.
  std::fill(std::begin(s->rgb), std::end(s->rgb), uint8_t{7});
  s->valid = false;
  EXPECT_TRUE(hw::ShowInRgb(*second, s.get()));
  EXPECT_EQ(Rgb(s->rgb, std::end(s->rgb)), PlainRgb(*second));
}

// The scan-out's pictures one after another: rows it marks as not redrawn
// are taken as they were, yet a palette change still shows in them (every
// entry, or a few, or one palette of several); a picture out of sequence is
// compared in full.
TEST(PictureTest, ShownRgbFollowsTheScanOutsRowMarks) {
  std::mt19937 random(11);
  auto s = std::make_unique<hw::ShownRgb>();
  auto p = RandomPicture(random, 3);
  p->serial = 40;
  std::fill(std::begin(p->rowRedrawn), std::end(p->rowRedrawn), uint8_t{1});
  EXPECT_TRUE(hw::ShowInRgb(*p, s.get()));
  const auto next = [&](auto change) {
    ++p->serial;
    std::fill(std::begin(p->rowRedrawn), std::end(p->rowRedrawn), uint8_t{0});
    change();
    return hw::ShowInRgb(*p, s.get());
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool changed;
  };
  const Step steps[] = {
      {"nothing", [] {}, false},
      {"a few pixels",
       [&] {
         for (int at : {0, 9, 330, 12345, 63999}) {
           p->pixels[at] ^= 0x21;
           p->rowRedrawn[at / 320] = 1;
         }
       },
       true},
      {"one entry of palette 1", [&] { p->palettes[1][3 * p->pixels[320 * 100] + 2] ^= 5; }, true},
      {"every entry of palette 0", [&] { for (uint8_t& c : p->palettes[0]) c = (c + 1) & 63; }, true},
      {"rows moved to another palette",
       [&] { std::fill(p->paletteOfRow + 10, p->paletteOfRow + 20, uint8_t{2}); }, true},
      {"a row moved one pixel right, one left, one nearly",
       [&] {
         for (int row : {30, 31, 32}) {
           uint8_t* const r = p->pixels + 320 * row;
           if (row == 31) {
             std::copy(r + 1, r + 320, r);
             r[319] = static_cast<uint8_t>(r[319] + 1);
           } else {
             std::copy_backward(r, r + 319, r + 320);
             r[0] = static_cast<uint8_t>(r[0] + 1);
             if (row == 32) r[200] ^= 3;
           }
           p->rowRedrawn[row] = 1;
         }
       },
       true},
      {"pixels and palette",
       [&] {
         p->pixels[320 * 150 + 4] ^= 1;
         p->rowRedrawn[150] = 1;
         p->palettes[2][0] ^= 1;
       },
       true},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(next(step.change), step.changed) << step.what;
    EXPECT_EQ(Rgb(s->rgb, std::end(s->rgb)), PlainRgb(*p)) << step.what;
  }
  // A gap in the serials: the marks say nothing about the picture shown.
  auto other = RandomPicture(random, 4);
  other->serial = p->serial + 2;
  std::fill(std::begin(other->rowRedrawn), std::end(other->rowRedrawn), uint8_t{0});
  EXPECT_TRUE(hw::ShowInRgb(*other, s.get()));
  EXPECT_EQ(Rgb(s->rgb, std::end(s->rgb)), PlainRgb(*other));
}

// A fade over a still picture as the scan-out hands it over, one picture
// after another: rows of runs of one entry of every length from one pixel
// to the whole row, a few entries changing colour at each step (or none),
// drawn through one palette or several with rows moving between them, and
// now and then a row redrawn, to be recoloured again later. Every frame is
// the plain expansion of its picture.
TEST(PictureTest, AFadeOverAStillPictureShowsEveryColourAtEveryStep) {
  constexpr int kLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 15, 16, 17, 23, 24, 25, 31, 40, 64};
  std::mt19937 random(29);
  // Row r in runs of lengths from kLengths (a few rows one run of 320), of
  // entries 0 ... 39, so that entries recur along a row and down the rows.
  const auto drawRow = [&](hw::Picture* p, int row) {
    uint8_t* const pixels = p->pixels + 320 * row;
    if (random() % 9 == 0) {
      std::fill(pixels, pixels + 320, static_cast<uint8_t>(random() % 40));
      return;
    }
    for (int x = 0; x < 320;) {
      const int length = std::min<int>(kLengths[random() % std::size(kLengths)], 320 - x);
      std::fill(pixels + x, pixels + x + length, static_cast<uint8_t>(random() % 40));
      x += length;
    }
  };
  for (int palettes : {1, 3}) {
    SCOPED_TRACE(palettes);
    auto p = RandomPicture(random, palettes);
    for (int row = 0; row < 200; ++row) drawRow(p.get(), row);
    p->serial = 7;
    std::fill(std::begin(p->rowRedrawn), std::end(p->rowRedrawn), uint8_t{1});
    auto s = std::make_unique<hw::ShownRgb>();
    ASSERT_TRUE(hw::ShowInRgb(*p, s.get()));
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE(step);
      ++p->serial;
      std::fill(std::begin(p->rowRedrawn), std::end(p->rowRedrawn), uint8_t{0});
      // 0 ... 5 entries of one palette to new colours.
      uint8_t* const palette = p->palettes[random() % palettes];
      for (int n = static_cast<int>(random() % 6); n > 0; --n)
        palette[3 * (random() % 40) + random() % 3] = static_cast<uint8_t>(random() & 63);
      if (step % 7 == 3)
        for (int n = 0; n < 3; ++n) {
          const int row = static_cast<int>(random() % 200);
          drawRow(p.get(), row);
          p->rowRedrawn[row] = 1;
        }
      if (palettes > 1 && step % 11 == 5) {
        const int first = static_cast<int>(random() % 190);
        std::fill(p->paletteOfRow + first, p->paletteOfRow + first + 10,
                  static_cast<uint8_t>(random() % palettes));
      }
      hw::ShowInRgb(*p, s.get());
      ASSERT_EQ(Rgb(s->rgb, std::end(s->rgb)), PlainRgb(*p));
    }
  }
}

// The indexed form: the table's entry of every pixel is its plain RGB; each
// colour is in the table once, in the order of first appearance; more than
// 256 colours are refused, 256 exactly are not.
TEST(PictureTest, TheIndexedFormShowsThePlainColours) {
  // Two palettes of distinct colours, the upper half of the rows drawn
  // through the first and through `usedTop` of its entries, the lower half
  // through `usedBottom` entries of the second, which with sameColours
  // holds the first one's colours in reverse order.
  auto twoPalettes = [](int usedTop, int usedBottom, bool sameColours) {
    auto p = std::make_unique<hw::Picture>();
    p->paletteCount = 2;
    for (int e = 0; e < 256; ++e)
      for (int palette = 0; palette < 2; ++palette) {
        const int colour = sameColours && palette == 1 ? 255 - e : e;
        const uint8_t rgb[3] = {static_cast<uint8_t>(colour & 63),
                                static_cast<uint8_t>(colour >> 6),
                                static_cast<uint8_t>(sameColours ? 7 : 7 + palette)};
        std::memcpy(&p->palettes[palette][3 * e], rgb, 3);
      }
    for (int row = 0; row < 200; ++row) {
      p->paletteOfRow[row] = row < 100 ? 0 : 1;
      for (int x = 0; x < 320; ++x)
        p->pixels[row * 320 + x] =
            static_cast<uint8_t>((row * 7 + x) % (row < 100 ? usedTop : usedBottom));
    }
    return p;
  };
  struct Case {
    std::unique_ptr<hw::Picture> picture;
    int colours;  // what PictureToIndexed returns
  };
  std::mt19937 random(23);
  Case cases[] = {{twoPalettes(100, 150, false), 250},
                  {twoPalettes(256, 256, true), 256},
                  {twoPalettes(128, 128, false), 256},
                  {twoPalettes(129, 128, false), 0},
                  {RandomPicture(random, 5), 0}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const hw::Picture& p = *cases[i].picture;
    std::vector<uint8_t> indices(64000);
    uint8_t table[768];
    ASSERT_EQ(hw::PictureToIndexed(p, indices.data(), table), cases[i].colours);
    if (cases[i].colours == 0) continue;
    Rgb viaTable;
    int next = 0;  // entries appear first in the order of the table
    for (size_t at = 0; at < indices.size(); ++at) {
      ASSERT_LE(indices[at], next) << "pixel " << at;
      if (indices[at] == next) ++next;
      viaTable.insert(viaTable.end(), table + 3 * indices[at], table + 3 * indices[at] + 3);
    }
    EXPECT_EQ(next, cases[i].colours);
    EXPECT_EQ(viaTable, PlainRgb(p));
  }
}

}  // namespace
