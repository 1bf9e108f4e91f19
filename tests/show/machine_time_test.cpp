// The whole show on period machines: the unpaced stretches take refreshes
// of their own, and what those refreshes show follows from the machine's
// clock rate and costs (worked out here independently, from the table in
// src/hw/machine.cpp) and from the pictures in the built images.dat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <string_view>
#include <vector>

#include "backends/headless/headless.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "image/load_image.h"
#include "show/show.h"
#include "show/timeline.h"
#include "timeline_waits.h"
#include "scan_out.h"
#include "slide_expectation.h"

namespace {

using Record = std::vector<uint8_t>;  // 64000 Display bytes, 768 DAC bytes

struct Refresh {
  uint64_t waits;  // retrace waits made when it was taken
  bool waited;     // taken by a wait rather than by drawing
};

struct ShowRun {
  std::vector<Refresh> refreshes;
  std::map<size_t, Record> kept;
  std::map<size_t, std::vector<uint8_t>> keptPictures;  // packed
  // Refreshes whose picture is their record expanded, and of those taken by
  // the wait right after the one before with the record unchanged (a
  // frame of waiting), how many were not.
  size_t picturesAsRecords = 0;
  size_t quietFrames = 0;
  size_t quietFramesNotAsRecords = 0;
  std::set<uint64_t> quietWaits;  // the waits that took a frame of waiting
};

// Whether picture p is the record expanded: every row the record's Display
// row, drawn through the record's DAC.
bool PictureIsRecord(const hw::Picture& p, const uint8_t* record) {
  if (!std::equal(p.pixels, p.pixels + 64000, record)) return false;
  for (int row = 0; row < 200; ++row) {
    const uint8_t* palette = p.palettes[p.paletteOfRow[row]];
    if (!std::equal(palette, palette + 768, record + 64000)) return false;
  }
  return true;
}

// Runs the show on `machine`, keeping the records taken while the wait
// count is between firstWaits and lastWaits.
ShowRun RunShow(const char* machine, uint64_t firstWaits, uint64_t lastWaits) {
  ShowRun run;
  hw::headless::Reset();
  EXPECT_TRUE(hw::SelectMachine(machine));
  std::FILE* console = std::tmpfile();
  hw::headless::SetConsole(console);
  Record before;
  hw::headless::SetRefreshSink([&](const uint8_t* record, const hw::Picture& picture) {
    const uint64_t waits = hw::RetraceWaits();
    const bool waited = run.refreshes.empty() ? waits > 0 : waits != run.refreshes.back().waits;
    if (waits >= firstWaits && waits <= lastWaits) {
      run.kept[run.refreshes.size()] = Record(record, record + 64768);
      run.keptPictures[run.refreshes.size()] = hw::PackPicture(picture);
    }
    const bool asRecord = PictureIsRecord(picture, record);
    run.picturesAsRecords += asRecord;
    const bool quiet = waited && !run.refreshes.empty() && run.refreshes.back().waited &&
                       waits == run.refreshes.back().waits + 1 &&
                       std::equal(before.begin(), before.end(), record);
    run.quietFrames += quiet;
    if (quiet) run.quietWaits.insert(waits);
    run.quietFramesNotAsRecords += quiet && !asRecord;
    before.assign(record, record + 64768);
    run.refreshes.push_back({waits, waited});
  });
  EXPECT_EQ(RunProgram(), 0);
  std::fclose(console);
  hw::headless::Reset();
  hw::SelectMachine(hw::kDefaultMachine);
  return run;
}

// The index of the refresh that wait number `wait` took.
size_t RefreshOfWait(const ShowRun& run, uint64_t wait) {
  for (size_t i = 0; i < run.refreshes.size(); ++i)
    if (run.refreshes[i].waited && run.refreshes[i].waits == wait) return i;
  ADD_FAILURE() << "no wait " << wait;
  return 0;
}

Record Decode(int32_t offset) {
  Record picture(64000, 0);
  LoadImageFile("images.dat", offset, picture.data(), 0, 0, false);
  return picture;
}

// The slide's colour at Display (x, row) for one shift.
uint8_t SlidePixel(const Record& oldPicture, const Record& newPicture, int shift, int row, int x) {
  return SlideShows([&](int px, int py) { return oldPicture[py * 320 + px]; },
                    [&](int px, int py) { return newPicture[py * 320 + px]; }, shift, x, row);
}

TEST(MachineTimeTest, OnTheHostEveryPictureIsItsRecord) {
  const ShowRun run = RunShow("host", 0, 0);
  EXPECT_EQ(run.picturesAsRecords, run.refreshes.size());
}

TEST(MachineTimeTest, OnPeriodMachinesAFrameOfWaitingShowsItsRecord) {
  for (const char* machine : {"pentium", "486", "386"}) {
    const ShowRun run = RunShow(machine, 0, 0);
    // In a stretch that holds a picture, every wait after the first takes
    // a frame of waiting: nothing is drawn between them.
    uint64_t before = 0;
    for (const TimelineStretch& stretch : ShowTimeline) {
      if (stretch.step.find("held") != std::string_view::npos) {
        for (uint64_t wait = before + 2; wait <= before + stretch.waits; ++wait) {
          ASSERT_TRUE(run.quietWaits.count(wait)) << machine << ", " << stretch.step << ", wait "
                                                  << wait - before << " of " << stretch.waits;
        }
      }
      before += stretch.waits;
    }
    EXPECT_EQ(run.quietFramesNotAsRecords, 0u) << machine;
    EXPECT_LT(run.picturesAsRecords, run.refreshes.size()) << machine;
  }
}

TEST(MachineTimeTest, ThePentiumShowsTheSlideAsItsTimingPredicts) {
  // Pentium 90: retrace j begins at cycle floor(j * 90e6 / 70); a slide
  // pixel (PutPixel onto the Display) costs 35 + 8 cycles, 20,544,000 of them.
  auto retrace = [](uint64_t j) { return scanout::RetraceStart(90'000'000, j); };
  constexpr uint64_t kPixelCost = 43, kPixels = 20'544'000;
  const uint64_t before = WaitsThrough("opening picture held");
  const ShowRun run = RunShow("pentium", before, before);

  const size_t start = RefreshOfWait(run, before);  // refresh index: retrace start + 1
  const uint64_t k0 = start + 1;
  const uint64_t end = retrace(k0) + kPixels * kPixelCost;
  uint64_t expectedInside = 0;
  while (retrace(k0 + expectedInside + 1) <= end) ++expectedInside;
  EXPECT_EQ(expectedInside, 687u);  // 9.8 s of slide
  size_t inside = 0;
  while (!run.refreshes[start + 1 + inside].waited) ++inside;
  EXPECT_EQ(inside, expectedInside);

  const Record oldPicture = Decode(0), newPicture = Decode(4725);
  // The Display after `drawn` slide pixels: pixels drawn in the current
  // step show its shift; the rest still the last step's (the old picture
  // before the first).
  auto displayAfter = [&](uint64_t drawn, int p) {
    const int step = static_cast<int>(drawn / 64000), within = static_cast<int>(drawn % 64000);
    const int shift = p < within ? 320 - step : 321 - step;
    return shift > 320 ? oldPicture[p] : SlidePixel(oldPicture, newPicture, shift, p / 320, p % 320);
  };
  // The pixel that first reaches a row's latch is the last one the row
  // shows.
  auto rowTime = [](uint64_t k, int r) { return scanout::RowTime(90'000'000, k, r); };
  for (uint64_t m : {1u, 2u, 300u, 687u}) {
    hw::Picture picture;
    hw::UnpackPicture(run.keptPictures.at(start + m), &picture);
    // The first row whose latch finds its own Display row not yet drawn in
    // the step that the rows above show: where the beam overtakes the slide.
    int tear = -1;
    for (int r = 0; r < 200; ++r) {
      const uint64_t drawn = (rowTime(k0 + m, r) - retrace(k0) + kPixelCost - 1) / kPixelCost;
      if (tear < 0 && drawn % 64000 < static_cast<uint64_t>(r + 1) * 320) tear = r;
      for (int x = 0; x < 320; ++x)
        ASSERT_EQ(picture.pixels[r * 320 + x], displayAfter(drawn, r * 320 + x))
            << "picture " << m << " of the slide, row " << r << ", x " << x;
    }
    // In the first frame the slide starts at the retrace, 37 lines before
    // the beam reaches row 0, and draws 133 pixels in each row's two lines:
    // 7.7 rows of lead at row 0, lost at 0.58 of a row each row, so row 12
    // is the first the beam finds not yet drawn.
    if (m == 1) {
      EXPECT_EQ(tear, 12);
    }
  }
  for (uint64_t m : {1u, 2u, 300u, 687u}) {
    // The pixel that first reaches retrace k0 + m is the last one the
    // record holds.
    const uint64_t drawn = (retrace(k0 + m) - retrace(k0) + kPixelCost - 1) / kPixelCost;
    const Record& shown = run.kept.at(start + m);
    for (int p = 0; p < 64000; ++p)
      ASSERT_EQ(shown[p], displayAfter(drawn, p))
          << "refresh " << m << " of the slide (" << drawn << " pixels drawn), pixel " << p;
  }
}

TEST(MachineTimeTest, OnThe386TheShotBuildsUpOverTheLastWalkByFrame) {
  const uint64_t aimed = WaitsThrough("shot 1 aimed");
  const ShowRun run = RunShow("386", aimed, aimed);
  const size_t last = RefreshOfWait(run, aimed);
  ASSERT_FALSE(run.refreshes[last + 1].waited) << "no refresh while the shot decodes";

  const Record& lastFrame = run.kept.at(last);
  Record finished = lastFrame;
  LoadImageFile("images.dat", 16488, finished.data(), 0, 0, false);
  const Record& building = run.kept.at(last + 1);
  // Up to some pixel of its rectangle the shot is there; after it, the frame.
  int cut = 0;
  while (cut < 64000 && building[cut] == finished[cut]) ++cut;
  ASSERT_LT(cut, 64000) << "the shot is already complete";
  for (int p = cut; p < 64000; ++p) ASSERT_EQ(building[p], lastFrame[p]) << "pixel " << p;
  int firstShotPixel = 0;
  while (finished[firstShotPixel] == lastFrame[firstShotPixel]) ++firstShotPixel;
  EXPECT_GE(cut / 320, firstShotPixel / 320 + 2) << "not even two rows of the shot yet";
  EXPECT_EQ(Record(building.begin() + 64000, building.end()),
            Record(lastFrame.begin() + 64000, lastFrame.end()));
}

TEST(MachineTimeTest, AWalkByFrameSpillsPastItsRetraceOnlyOnThe386) {
  // 60 frames of 5 waits: on the Pentium each frame's drawing fits in the
  // refresh after its waits; on the 386 it takes longer than a refresh.
  const uint64_t first = WaitsThrough("blank before card 3") + 1;
  const uint64_t last = WaitsThrough("walk-by 1");
  for (const char* machine : {"host", "pentium", "386"}) {
    const ShowRun run = RunShow(machine, 0, 0);
    const size_t refreshes = RefreshOfWait(run, last) - RefreshOfWait(run, first) + 1;
    if (std::string_view(machine) == "386")
      EXPECT_GE(refreshes, 300u + 59u) << machine;
    else
      EXPECT_EQ(refreshes, 300u) << machine;
  }
}

}  // namespace
