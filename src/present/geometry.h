// Where the 320x200 picture goes in the window: shown at 4:3 (each pixel
// 1.2 times as tall as wide), as large as fits, centred, black bars around.
#pragma once

#include "hw/picture.h"

namespace present {

// The smallest window, the picture at 4:3 with each pixel one wide: the
// unit of the default window sizes (n times it).
inline constexpr int kWindowUnitWidth = hw::kScreenWidth;
inline constexpr int kWindowUnitHeight = hw::kScreenWidth * 3 / 4;  // 240
static_assert(kWindowUnitHeight * 4 == kWindowUnitWidth * 3);

// The picture at 4:3 in whole pixels, each 5 wide and 6 tall: 1600x1200,
// the size of a screenshot and of the capture's --aspect pictures.
inline constexpr int kAspectScaleX = 5, kAspectScaleY = 6;
inline constexpr int kAspectWidth = hw::kScreenWidth * kAspectScaleX;    // 1600
inline constexpr int kAspectHeight = hw::kScreenHeight * kAspectScaleY;  // 1200
static_assert(kAspectHeight * 4 == kAspectWidth * 3);

struct Rect {
  int x, y, w, h;
};

// The largest 4:3 rectangle that fits an output of width x height, centred.
Rect LetterboxRect(int width, int height);

// The black bars around that rectangle: above, below, left, right (each
// may be empty; together with the rectangle they tile the output).
struct LetterboxBars {
  Rect bar[4];
};
LetterboxBars BarsAround(int width, int height);

// The default window is n times the unit (320x240) for the largest n >= 1
// whose window fits the usable display area.
int DefaultWindowScale(int usableWidth, int usableHeight);

}  // namespace present
