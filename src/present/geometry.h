// Where the 320x200 picture goes in the window: shown at 4:3 (each pixel
// 1.2 times as tall as wide), as large as fits, centred, black bars around.
#pragma once

namespace present {

struct Rect {
  int x, y, w, h;
};

// The largest 4:3 rectangle that fits an output of width x height, centred.
Rect LetterboxRect(int width, int height);

// The default window is n times 320x240 for the largest n >= 1 whose window
// fits the usable display area.
int DefaultWindowScale(int usableWidth, int usableHeight);

}  // namespace present
