#include "look.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "present/frame.h"

namespace present {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are stored a word at a time");

constexpr int kTableRows = 8;  // BeamFactor's table holds h = 2 ... kTableRows
constexpr uint16_t kBeamTable[kTableRows + 1][kTableRows] = {
    {},
    {},
    {256, 128},  // h = 2
    {256, 192, 64},
    {256, 219, 128, 37},
    {256, 232, 168, 88, 24},
    {256, 239, 192, 128, 64, 17},
    {256, 243, 208, 156, 100, 48, 13},
    {256, 246, 219, 177, 128, 79, 37, 10},
};

// Border columns for a span of dots, at the active picture's width.
int DotsToColumns(int dots, int activeWidth) {
  return static_cast<int>((int64_t{2} * dots * activeWidth + kActiveDots) / (2 * kActiveDots));
}

// c * f / 256 rounded to nearest, for every byte, then the bits of `set`
// (4-byte pixels' opaque bits, repeated; 0 for 3-byte pixels) set; eight
// bytes at a time as two words of four 16-bit lanes (c * f + 128 stays
// below 65536).
void Dim(const uint8_t* from, uint8_t* to, size_t count, int f, uint64_t set) {
  constexpr uint64_t kLow = 0x00ff00ff00ff00ffull, kHalf = 0x0080008000800080ull;
  const uint64_t factor = static_cast<uint64_t>(f);
  size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    uint64_t x;
    std::memcpy(&x, from + k, 8);
    if (f != 256) {
      const uint64_t even = (((x & kLow) * factor + kHalf) >> 8) & kLow;
      const uint64_t odd = (((x >> 8) & kLow) * factor + kHalf) & ~kLow;
      x = even | odd;
    }
    x |= set;
    std::memcpy(to + k, &x, 8);
  }
  for (; k < count; ++k)
    to[k] = static_cast<uint8_t>(((from[k] * factor + 128) >> 8) | (set >> (8 * (k % 8)) & 255));
}

// A 4-byte pixel's opaque bits in every pixel of an 8-byte word.
uint64_t Repeated(const TubeSource& s) {
  return s.bytesPerPixel == 4 ? uint64_t{s.opaque} | uint64_t{s.opaque} << 32 : 0;
}

// Pixels [from, to) of a row in one colour (bpp bytes, bits already set).
void Fill(uint8_t* row, int from, int to, const uint8_t* colour, int bpp) {
  if (to <= from) return;
  uint8_t* p = row + static_cast<size_t>(from) * bpp;
  const size_t count = static_cast<size_t>(to - from);
  if (bpp == 4) {
    uint32_t pixel;
    std::memcpy(&pixel, colour, 4);
    for (size_t i = 0; i < count; ++i, p += 4) std::memcpy(p, &pixel, 4);
    return;
  }
  if (colour[0] == colour[1] && colour[1] == colour[2]) {
    std::memset(p, colour[0], count * 3);
    return;
  }
  for (size_t i = 0; i < count; ++i, p += 3) {
    p[0] = colour[0];
    p[1] = colour[1];
    p[2] = colour[2];
  }
}

void FillBlack(uint8_t* row, int from, int to, const TubeSource& s) {
  uint8_t black[4] = {0, 0, 0, 0};
  if (s.bytesPerPixel == 4) std::memcpy(black, &s.opaque, 4);
  Fill(row, from, to, black, s.bytesPerPixel);
}

// Pixels [from, to) of a row in the overscan colour of picture row r,
// dimmed by f.
void FillBorder(uint8_t* row, int from, int to, const TubeSource& s, int r, int f) {
  const int bpp = s.bytesPerPixel;
  const uint8_t* beam = s.border + static_cast<size_t>(r) * bpp;
  const uint64_t set = Repeated(s);
  uint8_t colour[4];
  for (int c = 0; c < bpp; ++c)
    colour[c] = static_cast<uint8_t>(((beam[c] * static_cast<unsigned>(f) + 128) >> 8) |
                                     (set >> (8 * c) & 255));
  Fill(row, from, to, colour, bpp);
}

// One picture row scaled across to the active width by the scaler's taps,
// taken as runs: a run of columns that all take one pixel whole, or one
// column blended from two. `to` has room for one byte more than the row.
template <int bpp>
void ScaleAcross(const uint8_t* from, const std::vector<TubeState::Run>& runs, uint8_t* to) {
  for (const TubeState::Run& run : runs) {
    const uint8_t* a = from + bpp * run.first;
    if (run.weight == 256) {
      uint32_t p;
      if constexpr (bpp == 4)
        std::memcpy(&p, a, 4);
      else  // the bytes in memory order, as one 4-byte store writes them
        p = uint32_t{a[0]} | uint32_t{a[1]} << 8 | uint32_t{a[2]} << 16;
      for (int n = run.count; n > 0; --n, to += bpp) std::memcpy(to, &p, 4);
    } else if constexpr (bpp == 4) {
      uint32_t p, q;
      std::memcpy(&p, a, 4);
      std::memcpy(&q, a + 4, 4);
      p = MixPixels(p, q, run.weight);
      std::memcpy(to, &p, 4);
      to += 4;
    } else {
      const unsigned w = run.weight, rest = 256 - w;
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>((a[c] * w + a[3 + c] * rest + 128) >> 8);
      to += 3;
    }
  }
}

void Prepare(int width, int height, int bpp, TubeState* state) {
  if (state->width == width && state->height == height &&
      state->row.size() == static_cast<size_t>(state->layout.activeWidth) * bpp + 1)
    return;
  state->width = width;
  state->height = height;
  state->layout = LayoutTube(width, height);
  state->across.clear();
  if (state->layout.rowsPerLine)
    for (const Tap& tap :
         AxisTaps(hw::kScreenWidth, state->layout.activeWidth)) {
      TubeState::Run* last = state->across.empty() ? nullptr : &state->across.back();
      if (tap.weight == 256 && last && last->weight == 256 && last->first == tap.first)
        ++last->count;
      else
        state->across.push_back({tap.first, tap.weight, 1});
    }
  state->row.assign(static_cast<size_t>(state->layout.activeWidth) * bpp + 1, 0);
}

}  // namespace

bool ParseLook(std::string_view name, Look* look) {
  if (name == "flat") {
    *look = Look::kFlat;
  } else if (name == "crt") {
    *look = Look::kCrt;
  } else {
    return false;
  }
  return true;
}

std::string_view LookName(Look look) { return look == Look::kCrt ? "crt" : "flat"; }

TubeLayout LayoutTube(int width, int height) {
  TubeLayout l;
  for (int h = std::max(0, height) / TubeHeight(1); h >= kMinRowsPerLine; --h) {
    const int active = (1600 * h + 1) / 3;  // round(1600h / 3)
    const int left = DotsToColumns(kBorderLeftDots, active);
    const int right = DotsToColumns(kBorderRightDots, active);
    if (left + active + right > width) continue;
    l.rowsPerLine = h;
    l.width = left + active + right;
    l.height = TubeHeight(h);
    l.x = (width - l.width) / 2;
    l.y = (height - l.height) / 2;
    l.activeX = l.x + left;
    l.activeY = l.y + kBorderTopLines * h;
    l.activeWidth = active;
    l.activeHeight = kActiveLines * h;
    break;
  }
  return l;
}

TubeLayout SmallestTube() { return LayoutTube(1 << 14, TubeHeight(kMinRowsPerLine)); }

TubeLayout ScreenshotTube() {
  const TubeLayout l = LayoutTube(1 << 14, TubeHeight(3));
  return LayoutTube(l.width, l.height);
}

int BeamFactor(int h, int j) {
  if (h <= kTableRows) return kBeamTable[h][j];
  const double c = std::cos(std::numbers::pi / 2 * j / h);
  return static_cast<int>(std::lround(256 * c * c));
}

RowSpan TubeRows(const TubeLayout& layout, int height, int first, int end) {
  if (!layout.rowsPerLine || first >= end) return {};
  const int pair = 2 * layout.rowsPerLine;  // the output rows of one Display row
  return {first <= 0 ? 0 : layout.activeY + pair * first,
          end >= hw::kScreenHeight ? height : layout.activeY + pair * end};
}

void DrawTube(const TubeSource& source, int first, int end, uint8_t* out, ptrdiff_t pitch,
              int width, int height, TubeState* state) {
  const int bpp = source.bytesPerPixel;
  Prepare(width, height, bpp, state);
  const TubeLayout& l = state->layout;
  const int h = l.rowsPerLine;
  first = std::max(first, 0);
  end = std::min(end, hw::kScreenHeight);
  const RowSpan span = TubeRows(l, height, first, end);
  if (span.top >= span.bottom) return;
  int factor[64];
  std::vector<int> many;
  int* f = factor;
  if (h > 64) {
    many.resize(static_cast<size_t>(h));
    f = many.data();
  }
  for (int j = 0; j < h; ++j) f[j] = BeamFactor(h, j);
  auto line = [&](int y) { return out + static_cast<ptrdiff_t>(y) * pitch; };

  // Black beyond the border; the border's own lines above and below.
  const int right = l.x + l.width, below = l.activeY + l.activeHeight;
  for (int y = span.top; y < span.bottom; ++y) {
    uint8_t* o = line(y);
    if (y < l.y || y >= l.y + l.height) {
      FillBlack(o, 0, width, source);
      continue;
    }
    FillBlack(o, 0, l.x, source);
    FillBlack(o, right, width, source);
    if (y < l.activeY)
      FillBorder(o, l.x, right, source, 0, f[(y - l.y) % h]);
    else if (y >= below)
      FillBorder(o, l.x, right, source, hw::kScreenHeight - 1, f[(y - below) % h]);
  }
  // The picture's rows, each on two scan lines with the border beside them.
  const size_t activeBytes = static_cast<size_t>(l.activeWidth) * bpp;
  for (int r = first; r < end; ++r) {
    const uint8_t* from = source.pixels + static_cast<size_t>(r) * hw::kScreenWidth * bpp;
    if (bpp == 4)
      ScaleAcross<4>(from, state->across, state->row.data());
    else
      ScaleAcross<3>(from, state->across, state->row.data());
    const int top = l.activeY + 2 * h * r;
    for (int j = 0; j < h; ++j) {
      uint8_t* o = line(top + j);
      FillBorder(o, l.x, l.activeX, source, r, f[j]);
      uint8_t* active = o + static_cast<size_t>(l.activeX) * bpp;
      Dim(state->row.data(), active, activeBytes, f[j], Repeated(source));
      FillBorder(o, l.activeX + l.activeWidth, right, source, r, f[j]);
      std::memcpy(line(top + h + j) + static_cast<size_t>(l.x) * bpp,
                  o + static_cast<size_t>(l.x) * bpp, static_cast<size_t>(l.width) * bpp);
    }
  }
}

void OverscanRgb(const hw::Picture& picture, uint8_t* rgb) {
  for (int r = 0; r < hw::kScreenHeight; ++r) {
    const uint8_t* entry = picture.palettes[picture.paletteOfRow[r]] + 3 * kOverscanIndex;
    for (int c = 0; c < 3; ++c) rgb[3 * r + c] = hw::ExpandComponent(entry[c] & 63);
  }
}

void TubeFrameRgb(const hw::Picture& picture, int width, int height, uint8_t* rgb,
                  TubeState* state) {
  std::vector<uint8_t> pixels(hw::kRgbFrameBytes);
  uint8_t border[3 * hw::kScreenHeight];
  hw::PictureToRgb(picture, pixels.data());
  OverscanRgb(picture, border);
  DrawTube({pixels.data(), border, 3, 0}, 0, hw::kScreenHeight, rgb, ptrdiff_t{width} * 3,
           width, height, state);
}

void DrawLookRgb(const hw::Picture& picture, uint8_t* rgb, LookFrame* frame) {
  LookFrame& f = *frame;
  if (!f.shown) f.shown = std::make_unique<hw::Picture>();
  int first = 0, end = hw::kScreenHeight;
  if (f.drawn) {
    // The picture rows [first, end) that differ from the frame in rgb.
    const hw::Picture& was = *f.shown;
    auto same = [&](int r) {
      return std::memcmp(picture.pixels + r * hw::kScreenWidth, was.pixels + r * hw::kScreenWidth,
                         hw::kScreenWidth) == 0 &&
             std::memcmp(picture.palettes[picture.paletteOfRow[r]], was.palettes[was.paletteOfRow[r]],
                         sizeof picture.palettes[0]) == 0;
    };
    while (first < end && same(first)) ++first;
    while (end > first && same(end - 1)) --end;
    if (first == end) return;
    hw::UpdatePictureRgb(picture, f.shown.get(), f.source.data());
  } else {
    f.source.resize(hw::kRgbFrameBytes);
    f.border.resize(3 * hw::kScreenHeight);
    hw::PictureToRgb(picture, f.source.data());
    hw::CopyPicture(picture, f.shown.get());
  }
  OverscanRgb(picture, f.border.data());
  f.drawn = true;
  if (f.look == Look::kCrt) {
    DrawTube({f.source.data(), f.border.data(), 3, 0}, first, end, rgb, ptrdiff_t{f.width} * 3,
             f.width, f.height, &f.tube);
    return;
  }
  // Flat: the frame as the window shows it.
  f.frame.resize(static_cast<size_t>(f.width) * f.height);
  MakeFrame(picture, f.width, f.height, f.frame.data(), f.width * 4);
  FrameToRgb(f.frame.data(), f.width, f.height, rgb);
}

}  // namespace present
