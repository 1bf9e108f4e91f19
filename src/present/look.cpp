#include "look.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace present {
namespace {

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

// c * f / 256 rounded to nearest, for every byte.
void Dim(const uint8_t* from, uint8_t* to, size_t count, int f) {
  if (f == 256) {
    std::memcpy(to, from, count);
    return;
  }
  const unsigned factor = static_cast<unsigned>(f);
  for (size_t k = 0; k < count; ++k)
    to[k] = static_cast<uint8_t>((from[k] * factor + 128) >> 8);
}

void SetBits(uint8_t* pixels, int count, uint32_t bits) {
  if (bits == 0) return;
  for (int i = 0; i < count; ++i) {
    uint32_t p;
    std::memcpy(&p, pixels + 4 * i, 4);
    p |= bits;
    std::memcpy(pixels + 4 * i, &p, 4);
  }
}

// Pixels [from, to) of a row in one colour (bpp bytes, bits already set).
void Fill(uint8_t* row, int from, int to, const uint8_t* colour, int bpp) {
  if (to <= from) return;
  uint8_t* p = row + static_cast<size_t>(from) * bpp;
  if (bpp == 3 && colour[0] == colour[1] && colour[1] == colour[2]) {
    std::memset(p, colour[0], static_cast<size_t>(to - from) * 3);
    return;
  }
  for (int x = from; x < to; ++x, p += bpp) std::memcpy(p, colour, static_cast<size_t>(bpp));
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
  uint8_t colour[4];
  Dim(s.border + static_cast<size_t>(r) * bpp, colour, static_cast<size_t>(bpp), f);
  if (bpp == 4) SetBits(colour, 1, s.opaque);
  Fill(row, from, to, colour, bpp);
}

// One picture row scaled across to the active width by the scaler's taps.
void ScaleAcross(const uint8_t* from, const std::vector<hw::window::Tap>& taps, int bpp,
                 uint8_t* to) {
  if (bpp == 4) {
    for (const hw::window::Tap& tap : taps) {
      uint32_t a, b;
      std::memcpy(&a, from + 4 * tap.first, 4);
      if (tap.weight != 256) {
        std::memcpy(&b, from + 4 * (tap.first + 1), 4);
        a = hw::window::MixPixels(a, b, tap.weight);
      }
      std::memcpy(to, &a, 4);
      to += 4;
    }
    return;
  }
  for (const hw::window::Tap& tap : taps) {
    const uint8_t* a = from + 3 * tap.first;
    if (tap.weight == 256) {
      to[0] = a[0], to[1] = a[1], to[2] = a[2];
    } else {
      const unsigned w = tap.weight, rest = 256 - w;
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>((a[c] * w + a[3 + c] * rest + 128) >> 8);
    }
    to += 3;
  }
}

void Prepare(int width, int height, int bpp, TubeState* state) {
  if (state->width == width && state->height == height &&
      state->row.size() == static_cast<size_t>(state->layout.activeWidth) * bpp)
    return;
  state->width = width;
  state->height = height;
  state->layout = LayoutTube(width, height);
  state->across = state->layout.rowsPerLine ? hw::window::AxisTaps(hw::kScreenWidth,
                                                                   state->layout.activeWidth)
                                            : std::vector<hw::window::Tap>();
  state->row.assign(static_cast<size_t>(state->layout.activeWidth) * bpp, 0);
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
    ScaleAcross(source.pixels + static_cast<size_t>(r) * hw::kScreenWidth * bpp, state->across,
                bpp, state->row.data());
    const int top = l.activeY + 2 * h * r;
    for (int j = 0; j < h; ++j) {
      uint8_t* o = line(top + j);
      FillBorder(o, l.x, l.activeX, source, r, f[j]);
      uint8_t* active = o + static_cast<size_t>(l.activeX) * bpp;
      Dim(state->row.data(), active, activeBytes, f[j]);
      if (bpp == 4) SetBits(active, l.activeWidth, source.opaque);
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

}  // namespace present
