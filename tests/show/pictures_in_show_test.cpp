// The pictures of the built images.dat as the viewer sees them in the show:
// the scope's crosshair stands out from what lies around it in every frame of
// every walk-by, and each shot hides the second line of the name it follows
// while the first stays in view, on every machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/headless/headless.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "show/show.h"
#include "show/timeline.h"
#include "timeline_waits.h"

namespace {

constexpr int kWidth = 320;
constexpr uint8_t kCrosshairIndex = 180;
constexpr uint8_t kTextIndex = 10;

// Runs the show on `machine` with the images.dat of the build folder (the
// test's working folder), handing every refresh to `look` with the wait
// count at which it was taken.
void RunShow(const char* machine,
             const std::function<void(uint64_t waits, const uint8_t* record,
                                      const hw::Picture& picture)>& look) {
  ASSERT_TRUE(std::filesystem::is_regular_file("images.dat"))
      << "no images.dat in " << std::filesystem::current_path();
  hw::headless::Reset();
  ASSERT_TRUE(hw::SelectMachine(machine));
  std::FILE* console = std::tmpfile();
  hw::headless::SetConsole(console);
  hw::headless::SetRefreshSink([&](const uint8_t* record, const hw::Picture& picture) {
    look(hw::RetraceWaits(), record, picture);
  });
  EXPECT_EQ(RunProgram(), 0);
  std::fclose(console);
  hw::headless::Reset();
  hw::SelectMachine(hw::kDefaultMachine);
}

// Relative luminance of an 8-bit sRGB colour and the contrast ratio of two,
// as the web's accessibility guidelines define them.
double Channel(uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double Luminance(const uint8_t* rgb) {
  return 0.2126 * Channel(rgb[0]) + 0.7152 * Channel(rgb[1]) + 0.0722 * Channel(rgb[2]);
}
double Contrast(const uint8_t* a, const uint8_t* b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Contrast, FollowsTheWebRule) {
  const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, grey[3] = {119, 119, 119};
  EXPECT_NEAR(Contrast(black, white), 21.0, 1e-9);
  EXPECT_NEAR(Contrast(white, grey), 4.48, 0.01);  // the rule's own example
  EXPECT_EQ(Contrast(grey, white), Contrast(white, grey));
}

// The crosshair's four arms, each six pixels from three to eight pixels off
// the lens centre.
std::vector<std::pair<int, int>> Arms(int x, int y) {
  std::vector<std::pair<int, int>> arms;
  for (int d = 3; d <= 8; ++d) {
    arms.push_back({x, y + d});
    arms.push_back({x, y - d});
    arms.push_back({x + d, y});
    arms.push_back({x - d, y});
  }
  return arms;
}

struct CrosshairFrame {
  int x, y;        // the lens centre
  double share;    // of its neighbours the crosshair has 3:1 against
};

TEST(PicturesInShowTest, TheCrosshairStandsOutInEveryWalkByFrame) {
  // Each frame a walk-by composes is on the Display for the five waits of
  // the next (the first five waits still show the scene before), the last
  // for the five waits before the shot.
  struct Range {
    uint64_t first, last;
  };
  const Range walks[3] = {
      {WaitsThrough("blank before card 3") + 6, WaitsThrough("shot 1 aimed")},
      {WaitsThrough("first victim stamped") + 6, WaitsThrough("shot 2 aimed")},
      {WaitsThrough("second victim stamped") + 6, WaitsThrough("shot 3 aimed")},
  };
  std::vector<CrosshairFrame> frames[3];
  std::vector<uint8_t> rgb(hw::kRgbFrameBytes);
  RunShow("host", [&](uint64_t waits, const uint8_t* record, const hw::Picture& picture) {
    for (int w = 0; w < 3; ++w) {
      if (waits < walks[w].first || waits > walks[w].last) continue;
      // Where the crosshair is: its colour stands in exactly its 24 pixels.
      std::vector<std::pair<int, int>> cross;
      for (int p = 0; p < 64000; ++p)
        if (record[p] == kCrosshairIndex) cross.push_back({p % kWidth, p / kWidth});
      ASSERT_EQ(cross.size(), 24u) << "walk-by " << w + 1 << ", wait " << waits;
      const int x = cross[0].first, y = cross[0].second + 8;  // the top of the up arm
      std::vector<std::pair<int, int>> arms = Arms(x, y);
      std::sort(arms.begin(), arms.end(), [](auto a, auto b) {
        return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first);
      });
      ASSERT_EQ(cross, arms) << "walk-by " << w + 1 << ", wait " << waits;
      if (!frames[w].empty() && frames[w].back().x == x && frames[w].back().y == y) continue;

      // Every pixel next to an arm (the eight around it) that is not an arm.
      hw::PictureToRgb(picture, rgb.data());
      const std::set<std::pair<int, int>> armSet(arms.begin(), arms.end());
      std::set<std::pair<int, int>> around;
      for (auto [ax, ay] : arms)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (!armSet.count({ax + dx, ay + dy})) around.insert({ax + dx, ay + dy});
      const uint8_t* crossRgb = &rgb[3 * (y * kWidth + x + 3)];
      int clear = 0;
      for (auto [nx, ny] : around) clear += Contrast(crossRgb, &rgb[3 * (ny * kWidth + nx)]) >= 3.0;
      frames[w].push_back({x, y, double(clear) / around.size()});
    }
  });
  for (int w = 0; w < 3; ++w) {
    // Sixty frames, the lens one column right of the walker's left edge,
    // 15 columns further left each step of four frames, a row higher each
    // frame from row 164.
    ASSERT_EQ(frames[w].size(), 60u) << "walk-by " << w + 1;
    for (int f = 1; f <= 60; ++f) {
      const CrosshairFrame& c = frames[w][f - 1];
      const int step = (f - 1) / 4 + 1;
      EXPECT_EQ(c.x, 276 - 15 * step) << "walk-by " << w + 1 << ", frame " << f;
      EXPECT_EQ(c.y, 165 - f) << "walk-by " << w + 1 << ", frame " << f;
      EXPECT_GE(c.share, 0.75) << "walk-by " << w + 1 << ", frame " << f << ", lens at ("
                               << c.x << ", " << c.y << ")";
    }
  }
}

TEST(PicturesInShowTest, EachShotHidesTheSecondLineOfTheNameAndLeavesTheFirst) {
  // The name lines' cells: the first line's at row 30, the second's at row
  // 60, 16 rows each.
  constexpr int kFirstLine = 30, kSecondLine = 60, kLineRows = 16;
  for (const char* machine : {"host", "pentium", "486", "386"}) {
    // For each shot, the scene as its decoding begins (the refresh the last
    // wait before it takes) and the picture its hold ends with.
    std::vector<uint8_t> before[3], after[3];
    RunShow(machine, [&](uint64_t waits, const uint8_t* record, const hw::Picture& picture) {
      for (int shot = 0; shot < 3; ++shot) {
        const std::string name = "shot " + std::to_string(shot + 1);
        if (waits == WaitsThrough(name + " aimed") && before[shot].empty())
          before[shot].assign(record, record + 64000);
        if (waits == WaitsThrough(name + " shown") && after[shot].empty())
          after[shot].assign(picture.pixels, picture.pixels + 64000);
      }
    });
    for (int shot = 0; shot < 3; ++shot) {
      SCOPED_TRACE(testing::Message() << machine << ", shot " << shot + 1);
      ASSERT_FALSE(before[shot].empty());
      ASSERT_FALSE(after[shot].empty());
      int firstInk = 0, secondInk = 0, firstGone = 0, secondLeft = 0;
      for (int y = 0; y < kLineRows; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const int first = (kFirstLine + y) * kWidth + x, second = (kSecondLine + y) * kWidth + x;
          if (before[shot][first] == kTextIndex) {
            ++firstInk;
            firstGone += after[shot][first] != kTextIndex;
          }
          if (before[shot][second] == kTextIndex) {
            ++secondInk;
            secondLeft += after[shot][second] == kTextIndex;
          }
        }
      EXPECT_GT(firstInk, 50);
      EXPECT_GT(secondInk, 50);
      EXPECT_EQ(firstGone, 0) << "of " << firstInk << " pixels of the first line";
      EXPECT_EQ(secondLeft, 0) << "of " << secondInk << " pixels of the second line";
    }
  }
}

}  // namespace
