// The machine clock on its own: when refreshes fall among the drawing, what
// they show, the DAC's latch, and the scan-out that latches each picture
// row by row. The expected figures are worked out here from each machine's
// clock rate and costs (the table in src/hw/machine.cpp, restated where
// used) and from the scan-out rule (tests/support/scan_out.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "effects/fader.h"
#include "effects/sprite.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "scan_out.h"
#include "video/palette.h"
#include "video/screens.h"

namespace {

using Record = std::vector<uint8_t>;

class MachineClockTest : public ::testing::Test {
 protected:
  void Start(const char* machine) {
    hw::headless::Reset();
    ASSERT_TRUE(hw::SelectMachine(machine));
    hw::headless::SetRefreshSink([this](const uint8_t* record, const hw::Picture& picture) {
      shown.emplace_back(record, record + 64768);
      pictures.push_back(std::make_unique<hw::Picture>());
      hw::CopyPicture(picture, pictures.back().get());
    });
    SetGraphicsMode();
  }
  void TearDown() override {
    SetTextMode();
    hw::headless::Reset();
    hw::SelectMachine(hw::kDefaultMachine);
  }
  // PutPixel far below the Screen: it stores nothing and costs one call.
  static void IdleCall() { PutPixel(0, 1000, 1, Display); }
  std::vector<Record> shown;
  std::vector<std::unique_ptr<hw::Picture>> pictures;
};

// The colour picture p shows at (x, row): three 6-bit components.
std::array<uint8_t, 3> Shown(const hw::Picture& p, int x, int row) {
  const uint8_t* palette = p.palettes[p.paletteOfRow[row]];
  const uint8_t index = p.pixels[row * 320 + x];
  return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
}

// Whether picture p is the record expanded: every row the record's Display
// row, drawn through the record's DAC.
bool PictureIsRecord(const hw::Picture& p, const Record& record) {
  for (int row = 0; row < 200; ++row)
    for (int x = 0; x < 320; ++x) {
      const uint8_t index = record[row * 320 + x];
      const std::array<uint8_t, 3> expected = {record[64000 + 3 * index],
                                               record[64000 + 3 * index + 1],
                                               record[64000 + 3 * index + 2]};
      if (p.pixels[row * 320 + x] != index || Shown(p, x, row) != expected) return false;
    }
  return true;
}

using scanout::RowTime;

// Retrace 1 begins at cycle floor(f / 70).
constexpr uint64_t kFirstRetrace386 = scanout::RetraceStart(33'333'333, 1);      // 476190
constexpr uint64_t kFirstRetracePentium = scanout::RetraceStart(90'000'000, 1);  // 1285714
static_assert(kFirstRetrace386 == 476190 && kFirstRetracePentium == 1285714);

TEST_F(MachineClockTest, ARefreshFallsRightAfterThePixelThatReachesTheRetrace) {
  Start("pentium");
  // A pixel onto the Display costs 35 + 8 cycles: the 29901st reaches
  // cycle 1285743, the first at or past 1285714.
  constexpr int kPixelsBeforeRetrace = (kFirstRetracePentium + 42) / 43;
  static_assert(kPixelsBeforeRetrace == 29901);
  for (int i = 0; i < 64000; ++i) {
    PutPixel(static_cast<int16_t>(i % 320), static_cast<int16_t>(i / 320), 7, Display);
    if (i == kPixelsBeforeRetrace - 2) {
      EXPECT_TRUE(shown.empty());
    }
  }
  ASSERT_EQ(shown.size(), 2u);  // 64000 * 43 cycles pass retraces 1 and 2
  const Record& first = shown[0];
  for (int i = 0; i < 64000; ++i)
    ASSERT_EQ(first[i], i < kPixelsBeforeRetrace ? 7 : 0) << "pixel " << i;
}

TEST_F(MachineClockTest, ACopyOntoTheDisplayIsSeenAtTheWordItHadReached) {
  AllocScreens();  // before graphics mode: its clearing costs nothing
  std::memset(WorkScreen, 9, 64000);
  Start("386");
  // 32-bit units cost 8 + 24 cycles onto the Display on the 386: the
  // 14881st unit reaches retrace 1 at cycle 476190.
  constexpr int kUnits = (kFirstRetrace386 + 31) / 32;
  static_assert(kUnits == 14881);
  CopyScreen(WorkScreen, Display);
  ASSERT_EQ(shown.size(), 1u);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(shown[0][i], i < 4 * kUnits ? 9 : 0) << "byte " << i;
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(Display[i], 9);
  FreeScreens();
}

TEST_F(MachineClockTest, TheDacChangesAnEntryWhenItsBlueArrives) {
  // Idle calls cost 100 cycles on the 386, each DAC component 30; entry 5
  // is written over and over with red = the write's number. The refresh
  // shows the last entry whose blue came before the clock reached 476190.
  struct Case {
    int idleCalls;
    uint8_t shownRed;
  } cases[] = {
      {4761, 1},  // 476100 + 3 * 30: the blue of write 1 gets there, and shows
      {4760, 2},  // 476000 + 7 * 30: the red of write 3 - write 2 shows
      {4759, 3},  // 475900 + 10 * 30: the red of write 4
  };
  for (const Case& c : cases) {
    shown.clear();
    Start("386");
    for (int i = 0; i < c.idleCalls; ++i) IdleCall();
    for (int write = 1; shown.empty(); ++write) {
      ASSERT_LE(write, 4);
      SetPaletteEntry(5, static_cast<uint8_t>(write), 0, 0);
    }
    EXPECT_EQ(shown[0][64000 + 15], c.shownRed) << c.idleCalls;
  }
}

TEST_F(MachineClockTest, ARowLatchedWhileAnEntryIsWrittenShowsTheWholeOldEntry) {
  // Entry 5 goes from the power-on magenta (42, 0, 42) to (10, 20, 30); its
  // red, green and blue reach the DAC one after another (30 cycles each on
  // the 386), the entry changing when its blue arrives. Rows 50 and 51 of
  // refresh 1 show colour 5; row 50 is latched when the clock first reaches
  // its time: with the write's red, or red and green, there but not its
  // blue, the row shows the whole old entry; with its blue, the new one.
  constexpr uint64_t kF = 33'333'333, kComponent = 30, kIdle = 100;
  constexpr int kRow = 50;
  const uint64_t rowTime = RowTime(kF, 1, kRow);
  const std::array<uint8_t, 3> old = {42, 0, 42}, fresh = {10, 20, 30};
  struct Case {
    uint64_t arrived;  // components of the write there when the clock passes the row's time
    std::array<uint8_t, 3> shown;
  } cases[] = {{1, old}, {2, old}, {3, fresh}};
  for (const Case& c : cases) {
    shown.clear();
    pictures.clear();
    Start("386");
    for (int x = 0; x < 2 * 320; ++x) PokeScreen(Display, kRow * 320 + x, 5);  // rows 50, 51
    // The write must start at a cycle in [rowTime - arrived * 30,
    // rowTime - (arrived - 1) * 30): idle calls and writes of another
    // entry (3 * 30 cycles) bring the clock there.
    const uint64_t from = hw::MachineCycles();
    const uint64_t earliest = rowTime - c.arrived * kComponent - from;
    uint64_t idles = 0, writes = 0;
    while ((earliest - writes * 3 * kComponent + kIdle - 1) / kIdle * kIdle >=
           earliest - writes * 3 * kComponent + kComponent)
      ++writes;
    idles = (earliest - writes * 3 * kComponent + kIdle - 1) / kIdle;
    for (uint64_t i = 0; i < idles; ++i) IdleCall();
    for (uint64_t i = 0; i < writes; ++i) SetPaletteEntry(200, 0, 0, 0);
    const uint64_t start = hw::MachineCycles();
    ASSERT_GE(start, rowTime - c.arrived * kComponent) << c.arrived;
    ASSERT_LT(start, rowTime - (c.arrived - 1) * kComponent) << c.arrived;
    SetPaletteEntry(5, fresh[0], fresh[1], fresh[2]);
    WaitRetrace();
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(Shown(*pictures[0], 0, kRow), c.shown) << c.arrived << " components there";
    EXPECT_EQ(Shown(*pictures[0], 0, kRow + 1), fresh) << "the next row";
  }
}

TEST_F(MachineClockTest, WaitsAndDrawingShareOneGrid) {
  Start("pentium");
  WaitRetrace();  // retrace 1
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(hw::MachineCycles(), kFirstRetracePentium);
  // Drawing a little, then waiting: the wait ends at retrace 2, not one
  // period after the drawing.
  for (int i = 0; i < 1000; ++i) IdleCall();
  WaitRetrace();
  EXPECT_EQ(hw::MachineCycles(), 2 * 90'000'000 / 70);
  EXPECT_EQ(hw::RetraceWaits(), 2u);
  // One operation that passes three retraces takes three refreshes, alike.
  PutPixel(3, 0, 4, Display);
  hw::Charge(3 * 90'000'000 / 70);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[2], shown[4]);
  EXPECT_EQ(shown[2][3], 4);
  EXPECT_EQ(hw::RefreshesTaken(), 5u);
}

TEST_F(MachineClockTest, OnTheHostOnlyWaitsTakeRefreshes) {
  AllocScreens();
  Start("host");
  for (int i = 0; i < 5; ++i) CopyScreen(WorkScreen, Display);
  for (int i = 0; i < 100000; ++i) PutPixel(5, 5, 1, Display);
  EXPECT_TRUE(shown.empty());
  WaitRetrace();
  WaitRetrace();
  EXPECT_EQ(shown.size(), 2u);
  FreeScreens();
}

TEST_F(MachineClockTest, NothingIsARefreshOutsideGraphicsMode) {
  Start("386");
  SetTextMode();
  for (int i = 0; i < 100000; ++i) IdleCall();
  WaitRetrace();
  EXPECT_TRUE(shown.empty());
}

TEST_F(MachineClockTest, TheBeamOvertakesACopyStartedAtTheRetrace) {
  AllocScreens();
  std::memset(WorkScreen, 9, 64000);
  Start("386");
  WaitRetrace();  // retrace 1, cycle 476190
  const uint64_t start = hw::MachineCycles();
  ASSERT_EQ(start, kFirstRetrace386);
  CopyScreen(WorkScreen, Display);  // 16000 words of 32 cycles: longer than a frame
  ASSERT_EQ(pictures.size(), 2u);
  const hw::Picture& frame = *pictures[1];  // refresh 2: drawn while the copy ran
  // Row r is latched once the word that reaches its time is moved: the
  // bytes below 4 * words(r) are the copy's, the rest still 0.
  int overtaken = -1;
  for (int r = 0; r < 200; ++r) {
    const uint64_t words = (RowTime(33'333'333, 2, r) - start + 31) / 32;
    if (overtaken < 0 && 4 * words < static_cast<uint64_t>(r + 1) * 320) overtaken = r;
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(frame.pixels[r * 320 + x], r * 320 + x < 4 * static_cast<int>(words) ? 9 : 0)
          << "row " << r << ", x " << x;
  }
  // 37 lines of blanking and 2 lines a row against 265 bytes a row time:
  // the copy leads by about 15 rows and loses 0.17 of a row each row.
  EXPECT_EQ(overtaken, 84);
  EXPECT_TRUE(hw::HasOnePalette(frame));
  // The record is the Display at retrace 2: 14881 words copied.
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(shown[1][i], i < 4 * 14881 ? 9 : 0) << "byte " << i;
  FreeScreens();
}

TEST_F(MachineClockTest, AFadeStepOnThe386ReachesTheLowerRowsOnly) {
  Start("386");
  // Every entry white, entry 100 to fade to black; every pixel colour 100.
  for (int i = 0; i < 256; ++i) SetPaletteEntry(static_cast<uint8_t>(i), 63, 63, 63);
  for (int i = 0; i < 64000; ++i) PokeScreen(Display, i, 100);
  SetPaletteEntry(100, 0, 0, 0);
  PrepareFade(false);  // reads the targets: entry 100 black, the rest white
  SetPaletteEntry(100, 63, 63, 63);
  ASSERT_TRUE(shown.empty()) << "the set-up must fit before retrace 1";
  RunFade();
  // Pass 1: entry 0, the wait that takes refresh 1, then entries 1 ... 125
  // at 3 * 150 (computed) + 3 * 30 (written) = 540 cycles each. Entry 100's
  // new colour (63 - 63/255 = 62.75, cut to 62) is there once its blue is
  // written: at 540 * 100 - 30 cycles after retrace 1 the DAC still holds
  // the old one.
  const uint64_t changed = kFirstRetrace386 + 540 * 100 - 30;
  const hw::Picture& frame = *pictures[1];
  int firstNew = -1;
  for (int r = 0; r < 200; ++r) {
    const bool isNew = RowTime(33'333'333, 2, r) > changed;
    if (isNew && firstNew < 0) firstNew = r;
    const uint8_t c = isNew ? 62 : 63;
    for (int x : {0, 319})
      ASSERT_EQ(Shown(frame, x, r), (std::array<uint8_t, 3>{c, c, c})) << "row " << r;
  }
  EXPECT_EQ(firstNew, 7);  // 51 lines after the retrace, 37 of them blanking
  EXPECT_FALSE(hw::HasOnePalette(frame));
  // The record at retrace 2 has the new colour.
  EXPECT_EQ(shown[1][64000 + 300], 62);
}

TEST_F(MachineClockTest, AFrameNothingTouchedIsItsRecordExpanded) {
  for (const char* machine : {"host", "pentium", "486", "386"}) {
    SCOPED_TRACE(machine);
    shown.clear();
    pictures.clear();
    Start(machine);
    for (int i = 0; i < 3000; ++i) PutPixel(static_cast<int16_t>(i % 320), 7, 3, Display);
    SetPaletteEntry(3, 10, 20, 30);
    WaitRetrace();
    WaitRetrace();  // nothing touched the Display or the DAC in this frame
    ASSERT_EQ(pictures.size(), shown.size());
    EXPECT_TRUE(hw::HasOnePalette(*pictures.back()));
    EXPECT_TRUE(PictureIsRecord(*pictures.back(), shown.back()));
  }
}

// Every way of storing onto the Display reaches the pictures: a frame of
// waiting after the stores is its record expanded, also on the 386, whose
// drawing spans rows, so that the beam passes rows before the stores reach
// them and after.
TEST_F(MachineClockTest, EveryStoreOntoTheDisplayReachesTheFrameAfter) {
  static uint8_t colours[3 * 320];
  for (int i = 0; i < 3 * 320; ++i) colours[i] = static_cast<uint8_t>(i % 7 + 1);
  static uint8_t sprite[kSpriteFrameBytes];
  for (int i = 0; i < kSpriteFrameBytes; ++i)
    sprite[i] = i % 5 == 0 ? TransparentColor : static_cast<uint8_t>(i % 11 + 1);
  struct Store {
    const char* what;
    void (*draw)();
  };
  const Store stores[] = {
      {"PutPixel",
       [] {
         for (int i = 0; i < 4000; ++i)
           PutPixel(static_cast<int16_t>(i % 320), static_cast<int16_t>(20 + i / 320 * 13), 4,
                    Display);
       }},
      {"PokeScreen", [] { for (int i = 0; i < 64000; i += 97) PokeScreen(Display, i, 9); }},
      {"PutPixelRun", [] { PutPixelRun(320 * 150 + 5, colours, 3 * 320 - 10, Display); }},
      {"CopyScreen",
       [] {
         for (int i = 0; i < 64000; ++i) PokeScreen(WorkScreen, i, static_cast<uint8_t>(i / 320));
         CopyScreen(WorkScreen, Display);
       }},
      {"DrawSprite whole", [] { DrawSprite(sprite, 100, 60, kSpriteRows - 1, Display, 0); }},
      {"DrawSprite at the edge, column by column",
       [] { DrawSprite(sprite, -3, 110, kSpriteRows - 1, Display, 0); }},
      {"DrawSprite masked",
       [] {
         for (int i = 0; i < 64000; i += 2) PokeScreen(BackgroundScreen, i, MaskColor);
         DrawSprite(sprite, 200, 20, kSpriteRows - 1, Display, 1);
       }},
  };
  for (const char* machine : {"host", "386"}) {
    for (const Store& store : stores) {
      SCOPED_TRACE(std::string(machine) + ": " + store.what);
      shown.clear();
      pictures.clear();
      Start(machine);
      AllocScreens();
      WaitRetrace();
      store.draw();
      WaitRetrace();
      WaitRetrace();
      FreeScreens();
      ASSERT_EQ(pictures.size(), shown.size());
      ASSERT_GE(shown.size(), 3u);
      EXPECT_NE(std::count(shown.back().begin(), shown.back().begin() + 64000, 0), 64000);
      EXPECT_TRUE(PictureIsRecord(*pictures.back(), shown.back()));
    }
  }
}

TEST_F(MachineClockTest, RowsDrawnThroughTheSameColoursShareOnePalette) {
  Start("386");
  SetPaletteEntry(5, 1, 2, 3);
  WaitRetrace();
  // Entry 5 written over and over with what it holds, through the rows of
  // refresh 2 (each write 90 cycles, a row 2121): one palette.
  while (hw::MachineCycles() < RowTime(33'333'333, 2, 150)) SetPaletteEntry(5, 1, 2, 3);
  WaitRetrace();
  EXPECT_TRUE(hw::HasOnePalette(*pictures[1]));
  // Changed and changed back: the rows before and after share theirs.
  while (hw::MachineCycles() < RowTime(33'333'333, 3, 50)) SetPaletteEntry(5, 1, 2, 3);
  while (hw::MachineCycles() < RowTime(33'333'333, 3, 100)) SetPaletteEntry(5, 9, 9, 9);
  SetPaletteEntry(5, 1, 2, 3);
  WaitRetrace();
  const hw::Picture& p = *pictures[2];
  EXPECT_EQ(p.paletteCount, 2);
  EXPECT_EQ(p.paletteOfRow[0], p.paletteOfRow[199]);
  EXPECT_NE(p.paletteOfRow[0], p.paletteOfRow[75]);
}

TEST_F(MachineClockTest, OnTheHostEveryRowIsLatchedAtTheWait) {
  Start("host");
  for (int frame = 0; frame < 3; ++frame) {
    for (int x = 0; x < 320; ++x) PutPixel(static_cast<int16_t>(x), 199, 5, Display);
    SetPaletteEntry(5, static_cast<uint8_t>(frame), 1, 2);
    WaitRetrace();
    SetPaletteEntry(5, 40, 40, 40);  // after the wait: the next frame's business
  }
  ASSERT_EQ(pictures.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(hw::HasOnePalette(*pictures[k])) << k;
    EXPECT_TRUE(PictureIsRecord(*pictures[k], shown[k])) << k;
    EXPECT_EQ(Shown(*pictures[k], 0, 199), (std::array<uint8_t, 3>{static_cast<uint8_t>(k), 1, 2}));
  }
}

TEST_F(MachineClockTest, OneOperationPassingRowsAndARetraceLatchesThemAlike) {
  Start("pentium");
  PokeScreen(Display, 0, 8);
  // From cycle 0 to past row 10 of refresh 2: refresh 1 whole, then rows
  // 0 ... 10 of refresh 2, all with the state after the operation.
  hw::Charge(RowTime(90'000'000, 2, 10));
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(PictureIsRecord(*pictures[0], shown[0]));
  // A change now reaches rows 11 ... 199 of refresh 2 only.
  for (int x = 0; x < 320; ++x) PokeScreen(Display, 320 * 10 + x, 1);
  for (int x = 0; x < 320; ++x) PokeScreen(Display, 320 * 11 + x, 1);
  WaitRetrace();
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[1]->pixels[320 * 10], 0);
  EXPECT_EQ(pictures[1]->pixels[320 * 11], 1);
  EXPECT_EQ(pictures[1]->pixels[0], 8);
}

TEST_F(MachineClockTest, AFrameUnfinishedAtTheKeyWaitIsNotDelivered) {
  Start("386");
  WaitRetrace();
  hw::Charge(RowTime(33'333'333, 2, 150) - hw::MachineCycles());  // rows 0 ... 150 of refresh 2
  WaitKey();
  hw::Charge(10 * kFirstRetrace386);
  WaitRetrace();
  EXPECT_EQ(pictures.size(), 1u);
  EXPECT_EQ(hw::RefreshesTaken(), 1u);
}

TEST(MachinePresetsTest, NamesAndTheDefault) {
  EXPECT_EQ(hw::MachineChoices(), "host|pentium|486|386");
  EXPECT_EQ(hw::SelectedMachine().name, "pentium");
  EXPECT_FALSE(hw::SelectMachine("8086"));
  EXPECT_FALSE(hw::SelectMachine(""));
  EXPECT_EQ(hw::SelectedMachine().name, "pentium");
  EXPECT_TRUE(hw::SelectMachine("486"));
  EXPECT_EQ(hw::SelectedMachine().clockHz, 66'666'667u);
  hw::SelectMachine(hw::kDefaultMachine);
}

}  // namespace
