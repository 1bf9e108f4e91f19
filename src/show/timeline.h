// The show's timeline in refreshes: each stretch of retrace waits, in order,
// with the scene and step it belongs to. The show itself does not read this
// table (its waits are written in place); captures use it to label refreshes
// and tests to check what each stretch must show.
#pragma once

#include <cstdint>
#include <string_view>

struct TimelineStretch {
  std::string_view scene;
  std::string_view step;
  uint16_t refreshes;
};

inline constexpr TimelineStretch ShowTimeline[] = {
    {"opening", "opening picture fades in from white", 765},
    {"opening", "opening picture held", 300},
    {"opening", "second picture held after the slide", 120},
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
    {"victim 1", "shot 1 shown", 30},
    {"victim 2", "first victim stamped", 20},
    {"victim 2", "walk-by 2", 300},
    {"victim 2", "shot 2 aimed", 5},
    {"victim 2", "shot 2 shown", 30},
    {"victim 3", "second victim stamped", 20},
    {"victim 3", "walk-by 3", 300},
    {"victim 3", "shot 3 aimed", 5},
    {"victim 3", "shot 3 shown", 30},
    {"tableau", "final tableau", 180},
    {"scroller", "page 1", 35},  {"scroller", "page 2", 35},  {"scroller", "page 3", 35},
    {"scroller", "page 4", 35},  {"scroller", "page 5", 35},  {"scroller", "page 6", 35},
    {"scroller", "page 7", 35},  {"scroller", "page 8", 35},  {"scroller", "page 9", 35},
    {"scroller", "pages 10-25", 35 * 16},
    {"scroller", "page 26", 35},
    {"scroller", "last page held", 600},
};

// Refreshes of the whole show, up to the key wait.
constexpr int ShowRefreshes() {
  int total = 0;
  for (const TimelineStretch& stretch : ShowTimeline) total += stretch.refreshes;
  return total;
}
static_assert(ShowRefreshes() == 5168);
