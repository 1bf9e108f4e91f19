// Where the 320x200 picture goes in the window: shown at 4:3 (each pixel
// 1.2 times as tall as wide), as large as fits, centred, black bars around.
#pragma once

namespace hw::window {

struct Rect {
  int x, y, w, h;
};

// The largest 4:3 rectangle that fits an output of width x height, centred.
Rect LetterboxRect(int width, int height);

// Integer factor for the nearest-neighbour prescale of the 320x200 picture:
// the smallest one at which both axes are at least as large as the shown
// rectangle, so the final filtered scaling only shrinks a little and the
// pixels stay crisp. Between 1 and kMaxPrescale.
inline constexpr int kMaxPrescale = 8;
int PrescaleFactor(Rect shown);

// The default window is n times 320x240 for the largest n >= 1 whose window
// fits the usable display area.
int DefaultWindowScale(int usable_width, int usable_height);

}  // namespace hw::window
