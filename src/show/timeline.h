// The show's timeline: each stretch of retrace waits, in order, with the
// scene and step it belongs to. On the host machine every wait is one
// refresh; on a period machine the unpaced drawing between waits takes
// refreshes of its own, and where that drawing is a sight of the show (the
// split slide, a shot decoding onto the Display) the stretch names it. The
// show itself does not read this table (its waits are written in place);
// captures use it to label refreshes and tests to check what each stretch
// must show.
#pragma once

#include <cstdint>
#include <string_view>

struct TimelineStretch {
  std::string_view scene;
  std::string_view step;
  uint16_t waits;
  // The drawing seen just before the first of these waits, if it is worth
  // a name of its own.
  std::string_view drawnBefore = {};
};

inline constexpr TimelineStretch ShowTimeline[] = {
    {"opening", "opening picture fades in from white", 765},
    {"opening", "opening picture held", 300},
    {"opening", "second picture held after the slide", 120, "split slide"},
    {"opening", "second picture fades to white", 63},
    {"title", "title fades in over the backdrop", 765},
    {"cards", "title held", 120},
    {"cards", "blank before card 1", 20},
    {"cards", "card 1 held", 120},
    {"cards", "blank before card 2", 20},
    {"cards", "card 2 held", 120},
    {"cards", "blank before card 3", 20},
    {"victim 1", "walk-by 1", 300},
    {"victim 1", "shot 1 aimed", 5},
    {"victim 1", "shot 1 shown", 30, "shot 1 decodes onto the Display"},
    {"victim 2", "first victim stamped", 20},
    {"victim 2", "walk-by 2", 300},
    {"victim 2", "shot 2 aimed", 5},
    {"victim 2", "shot 2 shown", 30, "shot 2 decodes onto the Display"},
    {"victim 3", "second victim stamped", 20},
    {"victim 3", "walk-by 3", 300},
    {"victim 3", "shot 3 aimed", 5},
    {"victim 3", "shot 3 shown", 30, "shot 3 decodes onto the Display"},
    {"tableau", "final tableau", 180},
    {"scroller", "page 1", 35},  {"scroller", "page 2", 35},  {"scroller", "page 3", 35},
    {"scroller", "page 4", 35},  {"scroller", "page 5", 35},  {"scroller", "page 6", 35},
    {"scroller", "page 7", 35},  {"scroller", "page 8", 35},  {"scroller", "page 9", 35},
    {"scroller", "pages 10-25", 35 * 16},
    {"scroller", "page 26", 35},
    {"scroller", "last page held", 600},
};

// Retrace waits of the whole show, up to the key wait: its refreshes on the
// host machine.
constexpr int ShowRetraceWaits() {
  int total = 0;
  for (const TimelineStretch& stretch : ShowTimeline) total += stretch.waits;
  return total;
}
static_assert(ShowRetraceWaits() == 5168);
