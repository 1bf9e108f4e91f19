// A run of rows: of a picture, or of a window or frame made from it.
#pragma once

#include <algorithm>

namespace present {

// Rows first ... end - 1; empty when end <= first.
struct RowBand {
  int first = 0;
  int end = 0;
};

constexpr bool IsEmpty(RowBand band) { return band.end <= band.first; }

// The smallest run that holds both.
constexpr RowBand Join(RowBand a, RowBand b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.first, b.first), std::max(a.end, b.end)};
}

}  // namespace present
