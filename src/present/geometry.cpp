/*
 * Fits a 4:3 rectangle into an output in integer arithmetic and derives the bars from its edges,
 * so both always meet exactly.
 */
#include "geometry.h"

#include <algorithm>
#include <cstdint>

namespace present {

Rect LetterboxRect(int width, int height) {
  Rect r{0, 0, width, height};
  if (int64_t{width} * 3 > int64_t{height} * 4) {
    r.w = static_cast<int>((int64_t{height} * 4 + 1) / 3);  // rounded to nearest
    r.w = std::min(r.w, width);
  } else {
    r.h = static_cast<int>((int64_t{width} * 3 + 2) / 4);
    r.h = std::min(r.h, height);
  }
  // Halving rounds down, so an odd remainder goes right or below: 1000x500 gives w 667, x 166 and
  // a right bar of 167.
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

LetterboxBars BarsAround(int width, int height) {
  const Rect s = LetterboxRect(width, height);
  return {{{0, 0, width, s.y},
           {0, s.y + s.h, width, height - s.y - s.h},
           {0, s.y, s.x, s.h},
           {s.x + s.w, s.y, width - s.x - s.w, s.h}}};
}

int DefaultWindowScale(int usableWidth, int usableHeight) {
  return std::max(1, std::min(usableWidth / kWindowUnitWidth, usableHeight / kWindowUnitHeight));
}

}  // namespace present
