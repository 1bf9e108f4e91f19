// The split slide: the WorkScreen's picture on the Display is replaced by
// the BackgroundScreen's, the upper half sliding right, the lower half left.
#pragma once

#include <cstdint>

// Draws Display row `row` for `shift` (320: old picture, 0: new picture).
void SlideRow(int16_t row, int16_t shift);
// Shifts 320 down to 0, all 200 rows each, straight into the Display.
void SlideTransition();
