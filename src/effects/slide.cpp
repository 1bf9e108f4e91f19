#include "slide.h"

#include <algorithm>

#include "video/screens.h"

namespace {

// Display columns from ... to - 1 of `row` take the bytes from `source`
// onward: to - from PutPixel calls, left to right, made as one run.
void CopySpan(int16_t row, int from, int to, const uint8_t* source) {
  if (to > from) PutPixelRun(row * kScreenWidth + from, source, to - from, Display);
}

}  // namespace

void SlideRow(int16_t row, int16_t shift) {
  // The show keeps row in 0 ... 199 and shift in 0 ... 320; holding them
  // there keeps every read inside its Screen's row.
  if (row < 0 || row >= kScreenHeight) return;
  const int s = std::clamp<int>(shift, 0, kScreenWidth);
  const int base = row * kScreenWidth;
  if (row <= 99) {
    // Strip: new picture left, old picture right; the window starts at s.
    CopySpan(row, 0, kScreenWidth - s, BackgroundScreen + base + s);
    CopySpan(row, kScreenWidth - s, kScreenWidth, WorkScreen + base);
  } else {
    // Strip: old picture left, new picture right; the window starts at 320 - s.
    CopySpan(row, 0, s, WorkScreen + base + kScreenWidth - s);
    CopySpan(row, s, kScreenWidth, BackgroundScreen + base);
  }
}

void SlideTransition() {
  // 321 steps straight into the Display, unpaced: no retrace wait.
  for (int shift = kScreenWidth; shift >= 0; --shift)
    for (int row = 0; row < kScreenHeight; ++row)
      SlideRow(static_cast<int16_t>(row), static_cast<int16_t>(shift));
}
