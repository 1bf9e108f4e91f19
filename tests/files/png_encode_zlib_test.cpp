// The zlib-only PNG encoder makes exactly the bytes libpng makes with the
// settings the programs use: RGB at the default level with libpng's own
// filter choice, source pictures in palette form unfiltered at level 9,
// captured frames in palette form (of 256 entries, or fewer) or RGB with
// the Up filter at level 1 as runs.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/png_encode_zlib.h"

namespace {

void Append(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}

std::vector<uint8_t> WithLibpng(const pngframe::PngLayout& layout, const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng failed";
    return {};
  }
  png_set_write_fn(png, &out, Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
               static_cast<png_uint_32>(layout.height), 8,
               layout.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> table;
  if (layout.palette) {
    for (int i = 0; i < layout.colours; ++i)
      table.push_back({layout.table[3 * i], layout.table[3 * i + 1], layout.table[3 * i + 2]});
    png_set_PLTE(png, info, table.data(), layout.colours);
  }
  if (layout.level >= 0) png_set_compression_level(png, layout.level);
  if (layout.filter >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, 0x08 << layout.filter);
  if (layout.strategy >= 0) png_set_compression_strategy(png, layout.strategy);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(layout.width) * (layout.palette ? 1 : 3);
  for (int y = 0; y < layout.height; ++y)
    png_write_row(png, const_cast<png_bytep>(rows.data() + y * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Pixels of several characters: flat areas, gradients (which the Sub, Up,
// Average and Paeth filters each win somewhere), and noise.
std::vector<uint8_t> Pattern(int width, int height, int channels, int kind) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * height * channels);
  uint32_t seed = 12345u + static_cast<uint32_t>(kind);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        uint8_t v = 0;
        seed = seed * 1103515245u + 12345u;
        switch (kind) {
          case 0: v = static_cast<uint8_t>(x / 16 + c * 40); break;                 // bands
          case 1: v = static_cast<uint8_t>(x * 3 + y * 5 + c * 7); break;           // gradient
          case 2: v = static_cast<uint8_t>((x ^ y) * (c + 1)); break;               // texture
          case 3: v = static_cast<uint8_t>(seed >> 24); break;                      // noise
          default: v = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 200 : 17); break;  // checks
        }
        p[(static_cast<size_t>(y) * width + x) * channels + c] = v;
      }
  return p;
}

struct Case {
  int width, height;
  bool palette;
  int level;
  int kind;
  int filter = -1;
  int strategy = -1;
  int colours = 256;
};

class EncoderMatchesLibpng : public testing::TestWithParam<Case> {};

TEST_P(EncoderMatchesLibpng, ByteForByte) {
  const Case& c = GetParam();
  std::vector<uint8_t> table;
  for (int i = 0; i < 256; ++i)
    table.insert(table.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                               static_cast<uint8_t>(i * 7)});
  pngframe::PngLayout layout;
  layout.width = c.width;
  layout.height = c.height;
  layout.palette = c.palette;
  layout.table = table.data();
  layout.colours = c.colours;
  layout.level = c.level;
  layout.filter = c.filter;
  layout.strategy = c.strategy;
  std::vector<uint8_t> rows = Pattern(c.width, c.height, c.palette ? 1 : 3, c.kind);
  if (c.palette)
    for (uint8_t& index : rows) index = static_cast<uint8_t>(index % c.colours);
  std::vector<uint8_t> ours;
  ASSERT_TRUE(pngframe::EncodePngWithZlib(layout, rows.data(),
                                          static_cast<size_t>(c.width) * (c.palette ? 1 : 3),
                                          &ours));
  const std::vector<uint8_t> theirs = WithLibpng(layout, rows);
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_TRUE(ours == theirs);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, EncoderMatchesLibpng,
    testing::Values(
        // The capture's frames: 320x200 and the 4:3 1600x1200, RGB at the default level.
        Case{320, 200, false, -1, 0}, Case{320, 200, false, -1, 1}, Case{320, 200, false, -1, 2},
        Case{320, 200, false, -1, 3}, Case{1600, 1200, false, -1, 4},
        // Palette pictures at level 9, and small pictures whose zlib window is narrowed.
        Case{320, 200, true, 9, 2}, Case{64, 64, true, 9, 3}, Case{16, 16, false, -1, 1},
        Case{5, 3, false, -1, 3}, Case{1, 1, false, -1, 3}, Case{1, 40, false, -1, 1},
        Case{40, 1, false, -1, 1}, Case{7, 2, true, 9, 3}, Case{100, 50, false, -1, 2},
        // Captured frames in palette form: Up filter, level 1, runs; one row
        // (where Up falls back to none) and small ones too.
        Case{320, 200, true, 1, 2, 2, Z_RLE}, Case{1600, 1200, true, 1, 4, 2, Z_RLE},
        Case{320, 200, true, 1, 3, 2, Z_RLE}, Case{9, 1, true, 1, 3, 2, Z_RLE},
        Case{12, 12, true, 1, 1, 2, Z_RLE},
        // Captured frames of several palettes: a palette of their own
        // colours, or RGB, in the same form.
        Case{320, 200, true, 1, 2, 2, Z_RLE, 37}, Case{1600, 1200, true, 1, 3, 2, Z_RLE, 200},
        Case{320, 200, false, 1, 3, 2, Z_RLE}, Case{1600, 1200, false, 1, 1, 2, Z_RLE}),
    [](const testing::TestParamInfo<Case>& param) {
      const Case& c = param.param;
      return std::to_string(c.width) + "x" + std::to_string(c.height) +
             (c.palette ? "_palette_" : "_rgb_") + "pattern" + std::to_string(c.kind) +
             (c.filter >= 0 ? "_filter" + std::to_string(c.filter) : "") +
             (c.strategy >= 0 ? "_strategy" + std::to_string(c.strategy) : "") +
             (c.palette && c.colours != 256 ? "_colours" + std::to_string(c.colours) : "");
    });

}  // namespace
