#include "scaler.h"

#include <cstring>

namespace present {

std::vector<Tap> AxisTaps(int source, int out) {
  std::vector<Tap> taps(out > 0 ? static_cast<size_t>(out) : 0);
  // In units of 1/out of a picture pixel, window pixel i spans
  // [i * source, (i + 1) * source).
  for (int i = 0; i < out; ++i) {
    const int64_t start = int64_t{i} * source, end = start + source;
    const int64_t first = start / out;
    const int64_t boundary = (first + 1) * out;
    Tap tap{static_cast<uint16_t>(first), 256};
    if (boundary < end) tap.weight = static_cast<uint16_t>(((boundary - start) * 256 + source / 2) / source);
    if (tap.weight == 0) tap = {static_cast<uint16_t>(first + 1), 256};
    taps[static_cast<size_t>(i)] = tap;
  }
  return taps;
}

void ScalePicture(const uint32_t* picture, int sw, int sh, uint32_t* out, int pitch, int ow,
                  int oh, ScaleState* state) {
  if (ow <= 0 || oh <= 0) return;
  if (state->sourceWidth != sw || state->sourceHeight != sh || state->outWidth != ow ||
      state->outHeight != oh) {
    state->sourceWidth = sw;
    state->sourceHeight = sh;
    state->outWidth = ow;
    state->outHeight = oh;
    state->across = AxisTaps(sw, ow);
    state->down = AxisTaps(sh, oh);
    state->rows.assign(static_cast<size_t>(ow) * sh, 0);
  }
  const size_t width = static_cast<size_t>(ow);
  // Across: each picture row once.
  for (int y = 0; y < sh; ++y) {
    const uint32_t* from = picture + static_cast<size_t>(y) * sw;
    uint32_t* row = state->rows.data() + y * width;
    for (size_t x = 0; x < width; ++x) {
      const Tap tap = state->across[x];
      row[x] = tap.weight == 256 ? from[tap.first]
                                 : MixPixels(from[tap.first], from[tap.first + 1], tap.weight);
    }
  }
  // Down: a copy of the row above, or a blend of two at a boundary.
  auto* target = reinterpret_cast<uint8_t*>(out);
  for (int j = 0; j < oh; ++j, target += pitch) {
    const Tap tap = state->down[static_cast<size_t>(j)];
    const uint32_t* a = state->rows.data() + tap.first * width;
    auto* line = reinterpret_cast<uint32_t*>(target);
    if (tap.weight == 256) {
      std::memcpy(line, a, width * sizeof(uint32_t));
      continue;
    }
    const uint32_t* b = a + width;
    for (size_t x = 0; x < width; ++x) line[x] = MixPixels(a[x], b[x], tap.weight);
  }
}

namespace {

// One row repeated across, for pixels of Bytes bytes (a constant, so that
// each pixel's copy is one move).
template <size_t Bytes>
void RepeatAcross(const uint8_t* from, int width, int scaleX, uint8_t* to) {
  for (int x = 0; x < width; ++x, from += Bytes)
    for (int k = 0; k < scaleX; ++k, to += Bytes) std::memcpy(to, from, Bytes);
}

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
    for (int k = 1; k < scaleY; ++k) std::memcpy(first + k * outPitch, first, rowBytes);
  }
}

}  // namespace present
