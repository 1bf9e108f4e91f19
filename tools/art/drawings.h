// What drawpictures draws: the six pictures of the show, each from flat
// shapes. Sizes and positions are those of the layout file in assets/pictures.
#pragma once

#include "canvas.h"

namespace art {

Canvas DrawOpening();      // 320x200: the group's emblem
Canvas DrawSecond();       // 320x200: the party hall from outside, at night
Canvas DrawBackdrop();     // 320x200: inside the hall
Canvas DrawWalkerSheet();  // 176x61 at (10, 2): three walking frames
Canvas DrawShot();         // the BANG panel, placed over the walker
Canvas DrawFigureSheet();  // 115x131 at (1, 3): victim and three actors

// Where the shot panel goes on the screen, and its size: it covers the
// walker where the walk-by leaves him (columns 50 ... 95, rows 95 ... 155),
// the scope around his head and the whole second line of every name (rows
// 60 ... 75, ink up to column 224), leaving the first line above it.
inline constexpr int kShotLeft = 6;
inline constexpr int kShotTop = 56;
inline constexpr int kShotWidth = 224;
inline constexpr int kShotHeight = 118;

}  // namespace art
