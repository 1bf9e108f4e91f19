// What the split slide shows at one shift, as its result table states it.
// At shift s (0 ... 320) the upper half (rows 0 ... 99) shows the new
// picture's columns s ... 319 in Display columns 0 ... 319 - s and the old
// picture's columns 0 ... s - 1 in columns 320 - s ... 319; the lower half
// shows the old picture's columns 320 - s ... 319 in columns 0 ... s - 1 and
// the new picture's columns 0 ... 319 - s in columns s ... 319. Every pixel
// comes from the row it is drawn on.
#pragma once

#include <cstdint>

// oldAt(x, y) and newAt(x, y) give the two pictures' colours.
template <class OldAt, class NewAt>
uint8_t SlideShows(OldAt oldAt, NewAt newAt, int shift, int x, int row) {
  if (row <= 99) return x <= 319 - shift ? newAt(x + shift, row) : oldAt(x - (320 - shift), row);
  return x <= shift - 1 ? oldAt(x + (320 - shift), row) : newAt(x - shift, row);
}
