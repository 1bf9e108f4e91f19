/*
 * Resizes pictures, either to a free size, first across and then down, or by whole factors. For a
 * free size, AxisTaps works out which source pixels an output pixel takes, ScalePictureRows
 * stretches the changed picture rows into the rows kept in ScaleState, and output rows are then
 * copied or blended from those. WindowRowsOf tells which output rows a change reaches. The state
 * must stay with one output buffer, since rows outside the returned band are left as earlier calls
 * wrote them.
 */
#include "scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace present {
namespace {

// A window row blended from two scaled rows: MixPixels for each pixel,
// worked out a channel at a time in 16-bit arithmetic (255 * 256 + 128
// fits), sixteen channels at once in the compiler's vector types.
void BlendRow(const uint32_t* a, const uint32_t* b, uint32_t* line, size_t width, uint32_t weight) {
  using Bytes = uint8_t __attribute__((vector_size(16)));
  using Wide = uint16_t __attribute__((vector_size(32)));
  const auto* from = reinterpret_cast<const uint8_t*>(a);
  const auto* other = reinterpret_cast<const uint8_t*>(b);
  auto* to = reinterpret_cast<uint8_t*>(line);
  const auto w = static_cast<uint16_t>(weight), rest = static_cast<uint16_t>(256 - weight);
  const size_t count = 4 * width;
  size_t i = 0;
  // Whole groups of 16 bytes go through the vectors and the loop below finishes the rest: 5 pixels
  // are 20 bytes, one group and 4 single bytes. Copying with memcpy lets the rows start at
  // addresses not aligned for the vector type.
  for (; i + sizeof(Bytes) <= count; i += sizeof(Bytes)) {
    Bytes x, y;
    std::memcpy(&x, from + i, sizeof x);
    std::memcpy(&y, other + i, sizeof y);
    const Wide mixed = (__builtin_convertvector(x, Wide) * w + __builtin_convertvector(y, Wide) * rest +
                        128) >> 8;
    const Bytes out = __builtin_convertvector(mixed, Bytes);
    std::memcpy(to + i, &out, sizeof out);
  }
  for (; i < count; ++i)
    to[i] = static_cast<uint8_t>(static_cast<uint16_t>(from[i] * w + other[i] * rest + 128) >> 8);
}

}  // namespace

std::vector<Tap> AxisTaps(int source, int out) {
  std::vector<Tap> taps(out > 0 ? static_cast<size_t>(out) : 0);
  // In units of 1/out of a picture pixel, window pixel i spans
  // [i * source, (i + 1) * source).
  for (int i = 0; i < out; ++i) {
    const int64_t start = int64_t{i} * source, end = start + source;
    const int64_t first = start / out;
    const int64_t boundary = (first + 1) * out;
    Tap tap{static_cast<uint16_t>(first), 256};
    // With source 320 and out 800, pixel 2 spans 640 to 960 and the boundary lies at 800, so the
    // weight is (160 * 256 + 160) / 320 = 128, an even blend of picture pixels 0 and 1. A boundary
    // inside the span also means that first + 1 is below source, so the second pixel exists.
    if (boundary < end) tap.weight = static_cast<uint16_t>(((boundary - start) * 256 + source / 2) / source);
    // A share that rounds to nothing becomes the next pixel alone. Weights therefore stay within 1
    // to 256, and 256 is the one mark of a tap that must not touch its neighbour.
    if (tap.weight == 0) tap = {static_cast<uint16_t>(first + 1), 256};
    taps[static_cast<size_t>(i)] = tap;
  }
  return taps;
}

void ScalePicture(const uint32_t* picture, int sw, int sh, uint32_t* out, int pitch, int ow,
                  int oh, ScaleState* state) {
  ScalePictureRows(picture, sw, sh, out, pitch, ow, oh, state, {0, sh});
}

RowBand WindowRowsOf(const ScaleState& state, RowBand pictureRows) {
  const std::vector<Tap>& down = state.down;
  const int first = pictureRows.first, end = pictureRows.end;
  // Before the state is first made there are no taps, and the answer is the empty band.
  if (first >= end || down.empty()) return {};
  // The taps go down the picture in order: the first window row that takes
  // a changed row (as its first or, blended, its second), then the last.
  auto touches = [&](const Tap& tap) {
    const int last = tap.weight == 256 ? tap.first : tap.first + 1;
    return last >= first && tap.first < end;
  };
  int top = 0;
  const int rows = static_cast<int>(down.size());
  while (top < rows && !touches(down[static_cast<size_t>(top)])) ++top;
  if (top == rows) return {};
  // With 200 picture rows on 500 window rows, picture row 1 reaches window row 2 (blended with row
  // 0) and rows 3 and 4 (alone), so the band is {2, 5}.
  int bottom = top + 1;
  while (bottom < rows && touches(down[static_cast<size_t>(bottom)])) ++bottom;
  return {top, bottom};
}

RowBand ScalePictureRows(const uint32_t* picture, int sw, int sh, uint32_t* out, int pitch, int ow,
                         int oh, ScaleState* state, RowBand changed) {
  if (ow <= 0 || oh <= 0) return {};
  if (state->sourceWidth != sw || state->sourceHeight != sh || state->outWidth != ow ||
      state->outHeight != oh) {
    state->sourceWidth = sw;
    state->sourceHeight = sh;
    state->outWidth = ow;
    state->outHeight = oh;
    state->across = AxisTaps(sw, ow);
    state->acrossRuns.clear();
    // Neighbouring equal taps are merged, so the pass across computes a colour once for each run
    // instead of once for each window pixel.
    for (const Tap& tap : state->across) {
      auto& runs = state->acrossRuns;
      if (!runs.empty() && runs.back().tap.first == tap.first && runs.back().tap.weight == tap.weight)
        ++runs.back().count;
      else
        runs.push_back({tap, 1});
    }
    state->down = AxisTaps(sh, oh);
    state->rows.assign(static_cast<size_t>(ow) * sh, 0);
    state->fresh = true;
  }
  // The stored rows have just been zeroed, so the caller's band is widened to the whole picture;
  // otherwise blank rows would be shown or blended in.
  if (state->fresh) changed = {0, sh};
  state->fresh = false;
  // The band indexes both picture and rows, so it is cut to the picture first. One that lies
  // wholly outside becomes empty, and nothing is written.
  changed.first = std::max(changed.first, 0);
  changed.end = std::min(changed.end, sh);
  const RowBand written = WindowRowsOf(*state, changed);
  const size_t width = static_cast<size_t>(ow);
  // Across: each changed picture row once.
  for (int y = changed.first; y < changed.end; ++y) {
    const uint32_t* from = picture + static_cast<size_t>(y) * sw;
    // Unchanged rows keep their stretched pixels from earlier calls. The pass down needs them: a
    // blended window row at the edge of the band mixes a changed row with an unchanged neighbour.
    uint32_t* row = state->rows.data() + y * width;
    for (const ScaleState::Run& run : state->acrossRuns) {
      const Tap tap = run.tap;
      // The next pixel is read only for a blend; for the last picture column it would lie outside
      // this row.
      const uint32_t pixel = tap.weight == 256
                                 ? from[tap.first]
                                 : MixPixels(from[tap.first], from[tap.first + 1], tap.weight);
      for (uint16_t k = 0; k < run.count; ++k) *row++ = pixel;
    }
  }
  // Down: a copy of the row above, or a blend of two at a boundary.
  auto* target = reinterpret_cast<uint8_t*>(out) + static_cast<ptrdiff_t>(written.first) * pitch;
  // The target advances as a byte pointer because pitch counts bytes and may be more than the
  // row's pixels take up.
  for (int j = written.first; j < written.end; ++j, target += pitch) {
    const Tap tap = state->down[static_cast<size_t>(j)];
    const uint32_t* a = state->rows.data() + tap.first * width;
    auto* line = reinterpret_cast<uint32_t*>(target);
    if (tap.weight == 256) {
      std::memcpy(line, a, width * sizeof(uint32_t));
      continue;
    }
    BlendRow(a, a + width, line, width, tap.weight);
  }
  return written;
}

namespace {

// One row repeated across, for pixels of Bytes bytes (a constant, so that
// each pixel's copy is one move).
template <size_t Bytes>
void RepeatAcross(const uint8_t* from, int width, int scaleX, uint8_t* to) {
  for (int x = 0; x < width; ++x, from += Bytes)
    for (int k = 0; k < scaleX; ++k, to += Bytes) std::memcpy(to, from, Bytes);
}

// Serves the pixel sizes that have no case of their own in RepeatPixels, with the size known only
// at run time.
void RepeatAcrossAny(const uint8_t* from, int width, size_t bytes, int scaleX, uint8_t* to) {
  for (int x = 0; x < width; ++x, from += bytes)
    for (int k = 0; k < scaleX; ++k, to += bytes) std::memcpy(to, from, bytes);
}

}  // namespace

void RepeatPixels(const uint8_t* in, int width, int height, int bytesPerPixel, int scaleX,
                  int scaleY, uint8_t* out, size_t outPitch) {
  const size_t pixel = static_cast<size_t>(bytesPerPixel);
  const size_t rowBytes = static_cast<size_t>(width) * scaleX * pixel;
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = in + static_cast<size_t>(y) * width * pixel;
    uint8_t* first = out + static_cast<size_t>(y) * scaleY * outPitch;
    switch (bytesPerPixel) {
      case 1: RepeatAcross<1>(from, width, scaleX, first); break;
      case 3: RepeatAcross<3>(from, width, scaleX, first); break;
      case 4: RepeatAcross<4>(from, width, scaleX, first); break;
      default: RepeatAcrossAny(from, width, pixel, scaleX, first); break;
    }
    // The first output row is built pixel by pixel and the other scaleY - 1 are copies of it.
    // rowBytes covers the pixels alone, so padding up to outPitch is not touched.
    for (int k = 1; k < scaleY; ++k) std::memcpy(first + k * outPitch, first, rowBytes);
  }
}

}  // namespace present
