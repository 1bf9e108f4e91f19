// Scaling a picture up: to its place in the window, on the CPU, in one
// pass; and by whole factors, each pixel repeated.
//
// Each window pixel takes the colour of the picture's pixels it covers, in
// proportion: with the picture enlarged (as it always is, at least 320x240)
// a window pixel covers one picture pixel, or two at a boundary, so every
// picture pixel is a block of whole window pixels with at most one blended
// column and row at its edges. That keeps the pixels crisp at any size and
// of even size across the picture (no shimmer where a nearest-neighbour
// scaling would make some rows one window pixel taller than others). Where
// the window is a whole multiple of the picture, nothing is blended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "row_band.h"

namespace present {

// One window pixel along one axis: `first` picture pixel with weight
// `weight` of 256, the next one with the rest (weight 256: first alone).
struct Tap {
  uint16_t first;
  uint16_t weight;
};

// The taps of `out` window pixels covering `source` picture pixels:
// window pixel i covers [i * source / out, (i + 1) * source / out), and its
// weight is the share of that span inside `first`, rounded to 1/256.
std::vector<Tap> AxisTaps(int source, int out);

// Blends two pixels of four 8-bit channels, a with weight of 256, b with
// the rest; each channel rounded to nearest.
inline uint32_t MixPixels(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t rest = 256 - weight;
  const uint32_t even = ((a & 0x00ff00ffu) * weight + (b & 0x00ff00ffu) * rest + 0x00800080u) >> 8;
  const uint32_t odd = ((a >> 8 & 0x00ff00ffu) * weight + (b >> 8 & 0x00ff00ffu) * rest +
                        0x00800080u);
  return (even & 0x00ff00ffu) | (odd & 0xff00ff00u);
}

// What the scaling of one window size keeps between frames: the taps and
// one scaled-across row per picture row.
struct ScaleState {
  bool fresh = true;  // rows holds nothing yet for these sizes
  int sourceWidth = 0, sourceHeight = 0, outWidth = 0, outHeight = 0;
  std::vector<Tap> across, down;
  // The taps across as runs of window pixels that take the same tap (a
  // picture pixel's block of whole window pixels, or one blended pixel),
  // so that a row is made a run at a time.
  struct Run {
    Tap tap;
    uint16_t count;
  };
  std::vector<Run> acrossRuns;
  std::vector<uint32_t> rows;  // sourceHeight rows of outWidth pixels
};

// Scales a picture of sw x sh 32-bit pixels (four 8-bit channels, any
// order) to ow x oh pixels at out, pitch bytes apart. The state is made
// again when the sizes change.
void ScalePicture(const uint32_t* picture, int sw, int sh, uint32_t* out, int pitch, int ow,
                  int oh, ScaleState* state);

// The window rows whose pixels take anything of the picture rows given,
// for the sizes state was made for: a run of rows, since each window row
// takes one picture row or two neighbours.
RowBand WindowRowsOf(const ScaleState& state, RowBand pictureRows);

// ScalePicture for a picture whose rows outside `changed` are those of
// the picture scaled before into the same out with the same state: only
// the window rows that show changed rows are written (WindowRowsOf), and
// returned. After a change of sizes (or the first time) every row is.
RowBand ScalePictureRows(const uint32_t* picture, int sw, int sh, uint32_t* out, int pitch, int ow,
                         int oh, ScaleState* state, RowBand changed);


// Repeats each pixel of a width x height picture of bytesPerPixel-byte
// pixels (rows packed) scaleX times across and scaleY times down, into out
// with rows outPitch bytes apart: a 4:3 picture of a 320x200 screen at 5 x
// 6, a sheet's cells at 2 x 2. What ScalePicture makes at whole multiples.
void RepeatPixels(const uint8_t* in, int width, int height, int bytesPerPixel, int scaleX,
                  int scaleY, uint8_t* out, size_t outPitch);

}  // namespace present
