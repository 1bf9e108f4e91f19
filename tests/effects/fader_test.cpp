/*
 * Checks the palette fader both by reading the palette back after a call and by recording what is
 * shown at each simulated refresh, so the final colours and the path to them are pinned. Each test
 * loads a known palette first, because PrepareFade captures the current one as FadeTarget. The
 * fixture's refresh sink appends one palette per refresh to shown, so its size counts refreshes
 * and its index tells when a colour was visible. FadeTarget, FadeStep and FadeLevel are shared by
 * the calls, so capturing must come before whitening and fading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "effects/fader.h"
#include "backends/headless/headless.h"
#include "hw/hw.h"
#include "video/palette.h"
#include "video/screens.h"

namespace {

using Palette = std::array<DacColor, 256>;

Palette ReadPalette() {
  Palette p;
  for (int i = 0; i < 256; ++i)
    GetPaletteEntry(static_cast<uint8_t>(i), p[i].red, p[i].green, p[i].blue);
  return p;
}

void WritePalette(const Palette& p) {
  for (int i = 0; i < 256; ++i)
    SetPaletteEntry(static_cast<uint8_t>(i), p[i].red, p[i].green, p[i].blue);
}

// Every component value 0 ... 63 appears in every component.
Palette AllValues() {
  // The offsets 21 and 42 keep an entry's three components different, so a mix-up between them
  // would show: entry 50 is {50, 7, 28}.
  Palette p;
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i + 21) % 64),
            static_cast<uint8_t>((i + 42) % 64)};
  return p;
}

// Records the palette the adapter shows at each refresh.
class FaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hw::headless::Reset();
    hw::SelectMachine("host");
    SetGraphicsMode();  // retraces are counted from graphics mode on
    hw::headless::SetRefreshSink([this](const uint8_t* record, const hw::Picture&) {
      Palette p;
      for (int i = 0; i < 256; ++i) {
        // In a refresh record the palette follows the 64000 pixel bytes, three bytes to an entry
        // in the order red, green, blue.
        const uint8_t* rgb = record + 64000 + 3 * i;
        p[i] = {rgb[0], rgb[1], rgb[2]};
      }
      shown.push_back(p);
    });
  }
  void TearDown() override { hw::headless::Reset(); }
  std::vector<Palette> shown;
};

TEST_F(FaderTest, TellingRows) {
  struct Row {
    uint8_t target;
    float step, endLevel;
    uint8_t written;
  } rows[] = {
      {0, 0.247058824f, -0.0000111758709f, 0}, {1, 0.243137255f, 0.999973893f, 0},
      {16, 0.184313729f, 15.9999094f, 15},     {31, 0.125490203f, 30.9995308f, 30},
      {32, 0.121568628f, 32.000473f, 32},      {62, 0.00392156886f, 62.0000153f, 62},
      {63, 0.0f, 63.0f, 63},
  };
  // Each row's target in each component of its own entry.
  Palette p = AllValues();
  for (int k = 0; k < 7; ++k) p[10 + k] = {rows[k].target, rows[k].target, rows[k].target};
  WritePalette(p);
  PrepareFade(true);
  for (int k = 0; k < 7; ++k) {
    const Row& r = rows[k];
    // The step is (63 - target) / 255, so target 16 gives 47 / 255 = 0.1843. The comparison is
    // exact: arithmetic that rounds differently fails here.
    EXPECT_EQ(FadeStep[10 + k].red, r.step) << int{r.target};
    EXPECT_EQ(FadeStep[10 + k].green, r.step);
    EXPECT_EQ(FadeStep[10 + k].blue, r.step);
  }
  RunFade();
  const Palette end = ReadPalette();
  for (int k = 0; k < 7; ++k) {
    const Row& r = rows[k];
    // Rounding gathers over the passes, and the written value is the level with its fraction cut
    // off: target 16 ends at 15.9999094 and is written as 15, while 32 ends at 32.000473 and stays
    // 32.
    EXPECT_EQ(FadeLevel[10 + k].red, r.endLevel) << int{r.target};
    EXPECT_EQ(FadeLevel[10 + k].blue, r.endLevel);
    EXPECT_EQ(end[10 + k], (DacColor{r.written, r.written, r.written})) << int{r.target};
  }
}

TEST_F(FaderTest, PrepareFadeCapturesAndOptionallyWhitens) {
  const Palette p = AllValues();
  WritePalette(p);
  PrepareFade(false);
  EXPECT_EQ(ReadPalette(), p);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(FadeTarget[i], p[i]);
  EXPECT_EQ(FadeLevel[7].green, 63.0f);

  // The palette must be captured before it is whitened, otherwise every target checked below would
  // be 63.
  PrepareFade(true);
  for (const DacColor& c : ReadPalette()) EXPECT_EQ(c, (DacColor{63, 63, 63}));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(FadeTarget[i], p[i]);
  EXPECT_TRUE(shown.empty());
}

TEST_F(FaderTest, RetraceWaitsFollowEntriesZero125And250) {
  WritePalette(AllValues());
  PrepareFade(true);
  RunFade();
  // 255 passes with three waits each make 765 refreshes.
  ASSERT_EQ(shown.size(), 765u);
  // Pass 1 writes 62 for every target below 63; until then entries are white.
  const int boundaries[] = {0, 125, 250, 255};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 256; ++i) {
      // Refresh 1 shows entries 0 to 125 lowered and the rest still white. Refresh 3 already
      // belongs to pass 2, but a second step still gives 62: for target 0, 63 - 2 * 0.247 = 62.5.
      const DacColor& c = shown[k][i];
      const DacColor& target = FadeTarget[i];
      const auto expect = [&](uint8_t t) { return i <= boundaries[k] && t < 63 ? 62 : 63; };
      ASSERT_EQ(c.red, expect(target.red)) << "refresh " << k << " entry " << i;
      ASSERT_EQ(c.green, expect(target.green)) << "refresh " << k << " entry " << i;
      ASSERT_EQ(c.blue, expect(target.blue)) << "refresh " << k << " entry " << i;
    }
}

TEST_F(FaderTest, FadesFromWhiteEndOneLowForTargetsOneTo31) {
  // What a component ends at after each way of fading, from its value
  // before: one fade leaves 1 ... 31 one low, two fades two low (never below
  // 0), and 0 and 32 ... 63 exact.
  struct Expectation {
    uint8_t before, afterOne, afterTwo;
  } table[] = {{0, 0, 0},     {1, 0, 0},     {2, 1, 0},     {16, 15, 14},  {30, 29, 28},
               {31, 30, 29},  {32, 32, 32},  {33, 33, 33},  {62, 62, 62},  {63, 63, 63}};
  const Palette p = AllValues();
  struct Case {
    const char* name;
    bool throughWhite;  // the show's "through white": capture, FadeToWhite, RunFade
    int fades;
  } cases[] = {{"from white", false, 1}, {"through white", true, 1}, {"twice from white", false, 2}};
  for (const Case& c : cases) {
    WritePalette(p);
    for (int k = 0; k < c.fades; ++k) {
      // Each round captures what the last one left, so the losses add up: 31 becomes 30, then 29.
      // Through white, the capture has to precede FadeToWhite, which changes the palette the
      // targets come from.
      PrepareFade(!c.throughWhite);
      if (c.throughWhite) FadeToWhite();
      RunFade();
    }
    const Palette end = ReadPalette();
    int checked = 0;
    for (const Expectation& e : table) {
      const uint8_t expected = c.fades == 1 ? e.afterOne : e.afterTwo;
      for (int i = 0; i < 256; ++i) {
        const uint8_t before[3] = {p[i].red, p[i].green, p[i].blue};
        const uint8_t after[3] = {end[i].red, end[i].green, end[i].blue};
        for (int k = 0; k < 3; ++k)
          if (before[k] == e.before) {
            ASSERT_EQ(after[k], expected) << c.name << ": entry " << i << " from " << +e.before;
            ++checked;
          }
      }
    }
    EXPECT_GT(checked, 0) << c.name;
  }
}

TEST_F(FaderTest, FadeToWhiteRaisesOneUnitPerRetrace) {
  Palette p = AllValues();
  WritePalette(p);
  PrepareFade(false);
  const FadeComponents level = FadeLevel[3], step = FadeStep[3];
  FadeToWhite();
  ASSERT_EQ(shown.size(), 63u);
  // Components that reach 63 wait there for the others: 60 shows as 61, 62, 63 and then stays 63.
  for (int pass = 1; pass <= 63; ++pass)
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(shown[pass - 1][i].red, std::min(63, p[i].red + pass)) << pass << " " << i;
  EXPECT_EQ(FadeLevel[3].red, level.red);  // no fader state is used
  EXPECT_EQ(FadeStep[3].blue, step.blue);

  FadeToWhite();  // already white: unchanged
  for (const DacColor& c : ReadPalette()) EXPECT_EQ(c, (DacColor{63, 63, 63}));
}

TEST_F(FaderTest, RestoreAfterBlackoutBringsBackEveryEntry) {
  const Palette p = AllValues();
  WritePalette(p);
  SetPaletteEntry(0, 9, 8, 7);
  PrepareFade(false);
  BlackoutPalette();
  // Entry 0 gets a third colour after the blackout, so a restore that skipped it would leave {1,
  // 2, 3} instead of the captured {9, 8, 7}.
  SetPaletteEntry(0, 1, 2, 3);
  RestorePalette();
  Palette expected = p;
  expected[0] = {9, 8, 7};
  EXPECT_EQ(ReadPalette(), expected);
  // The captured palette is not used up by a restore, so a second one gives the same result.
  RestorePalette();
  EXPECT_EQ(ReadPalette(), expected);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
