// The window backend refuses SDL's drivers that show nothing, unless the
// user named the driver in SDL_VIDEODRIVER.
#include <gtest/gtest.h>

#include <string>

#include "backends/sdl/no_display.h"

namespace {

TEST(NoDisplay, RefusesInvisibleDriversTheUserDidNotName) {
  struct Case {
    const char* driver;
    const char* requested;  // SDL_VIDEODRIVER, nullptr when unset
    bool refused;
  } cases[] = {
      {"x11", nullptr, false},
      {"wayland", nullptr, false},
      {"offscreen", nullptr, true},
      {"dummy", nullptr, true},
      {"offscreen", "", true},
      {"offscreen", "x11", true},           // named another; SDL fell back
      {"offscreen", "offscreen", false},
      {"dummy", "DUMMY", false},            // SDL's names ignore case
      {"offscreen", "x11,offscreen", false},
      {"offscreen", "offscreen2,x11", true},
      {"dummy", "dumm", true},
  };
  for (const Case& c : cases) {
    const char* reason = hw::window::InvisibleDriverReason(c.driver, c.requested);
    EXPECT_EQ(reason != nullptr, c.refused)
        << c.driver << " with SDL_VIDEODRIVER=" << (c.requested ? c.requested : "(unset)");
    if (reason) {
      EXPECT_NE(std::string(reason).find(std::string("SDL fell back to its ") + c.driver),
                std::string::npos)
          << reason;
    }
  }
}

}  // namespace
