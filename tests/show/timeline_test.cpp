// The whole show, refresh by refresh, on the headless backend with the
// built images.dat: each refresh is labelled with its scene and step, and at
// the boundaries of the scenes the Display, the palette and the actor rows
// are checked against what the show must produce. The expected pictures are
// worked out here from the pictures themselves, the adapter's font and the
// show's rules, not from a recording of earlier runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "effects/lens.h"
#include "backends/headless/headless.h"
#include "hw/hw.h"
#include "image/load_image.h"
#include "show/show.h"
#include "show/timeline.h"
#include "video/screens.h"

namespace {

using Picture = std::vector<uint8_t>;  // 64000 colour indices
using Palette = std::vector<uint8_t>;  // 768 components, 6 bits each

struct ActorRows {
  bool leftShown, rightShown;
  int16_t left, right, middle;
};

// First refresh of each stretch of the timeline, by step name.
std::map<std::string, int> StretchStart() {
  std::map<std::string, int> start;
  int index = 0;
  for (const TimelineStretch& stretch : ShowTimeline) {
    start[std::string(stretch.step)] = index;
    index += stretch.waits;
  }
  return start;
}

const std::map<std::string, int> Start = StretchStart();
int At(const char* step) { return Start.at(step); }

// Refresh indices whose Display the checks below look at.
std::set<int> KeptDisplays() {
  std::set<int> kept;
  for (const char* step :
       {"opening picture held", "second picture held after the slide", "title fades in over the backdrop",
        "title held", "card 1 held", "card 2 held", "walk-by 1", "shot 1 aimed", "shot 1 shown",
        "first victim stamped", "second victim stamped", "last page held"})
    kept.insert(At(step));
  for (int frame = 1; frame <= 60; ++frame) kept.insert(At("walk-by 1") + 5 * frame);
  for (int page = 1; page <= 26; ++page) kept.insert(At("page 1") + 35 * (page - 1));
  kept.insert(ShowRetraceWaits() - 1);
  return kept;
}

struct ShowRun {
  int refreshes = 0;
  std::vector<Palette> palettes;
  std::map<int, Picture> displays;
  std::vector<ActorRows> actors;
  std::string console;
};

// Runs the show once per test program and keeps what the checks need.
const ShowRun& ShowOnce() {
  static const ShowRun run = [] {
    ShowRun r;
    const std::set<int> kept = KeptDisplays();
    hw::headless::Reset();
    hw::SelectMachine("host");  // one refresh per retrace wait, as the table counts them
    std::FILE* console = std::tmpfile();
    hw::headless::SetConsole(console);
    hw::headless::SetRefreshSink([&](const uint8_t* record, const hw::Picture&) {
      const int index = r.refreshes++;
      r.palettes.emplace_back(record + 64000, record + hw::headless::kRecordBytes);
      if (kept.count(index)) r.displays[index] = Picture(record, record + 64000);
      r.actors.push_back({LeftActorShown, RightActorShown, LeftActorY, RightActorY, MiddleActorY});
    });
    EXPECT_EQ(RunProgram(), 0);
    std::rewind(console);
    for (int c; (c = std::fgetc(console)) != EOF;) r.console.push_back(static_cast<char>(c));
    std::fclose(console);
    hw::headless::Reset();
    return r;
  }();
  return run;
}

std::vector<uint8_t> FileBytes() {
  std::ifstream in("images.dat", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The second picture's colour table as the DAC takes it (components >> 2).
Palette SecondPictureColours() {
  const std::vector<uint8_t> file = FileBytes();
  Palette palette(768, 0);
  const size_t start = 4725;
  const int entries = 1 << ((file.at(start + 10) & 7) + 1);
  for (int i = 0; i < 3 * entries; ++i) palette[i] = file.at(start + 13 + i) >> 2;
  return palette;
}

// What one fade from white does to its target: components 1 ... 31 end one
// unit low.
Palette AfterFade(Palette palette) {
  for (uint8_t& c : palette)
    if (c >= 1 && c <= 31) --c;
  return palette;
}

Picture Decode(int16_t offset, Picture base = Picture(64000, 0)) {
  LoadImage(base.data(), offset, 0, 0, false);
  return base;
}

// Glyph rows 2 ... 12 of the adapter's font, one pixel per set bit, at
// cells 17 pixels apart; glyph row r lands on row y + r + 1, bit 7 on
// column x + 1.
void DrawExpectedText(Picture& picture, int x, int y, std::string_view text) {
  const uint8_t* font = hw::TextFont();
  for (size_t k = 0; k < text.size(); ++k)
    for (int r = 2; r <= 12; ++r) {
      const uint8_t bits = font[static_cast<uint8_t>(text[k]) * 16 + r];
      for (int m = 1; m <= 8; ++m)
        if (bits & (0x80 >> (m - 1))) {
          const int offset = (y + r + 1) * 320 + x + 17 * static_cast<int>(k) + m;
          if (offset >= 0 && offset < 64000) picture[offset] = 10;
        }
    }
}

std::string FirstDifferences(const Picture& actual, const Picture& expected) {
  std::string text;
  int count = 0;
  for (int i = 0; i < 64000; ++i)
    if (actual[i] != expected[i] && count++ < 5)
      text += " (" + std::to_string(i % 320) + "," + std::to_string(i / 320) + "): " +
              std::to_string(actual[i]) + " not " + std::to_string(expected[i]);
  return std::to_string(count) + " pixels differ" + text;
}

#define EXPECT_PICTURE(actual, expected, what) \
  EXPECT_TRUE((actual) == (expected)) << (what) << ": " << FirstDifferences(actual, expected)

class TimelineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GE(FileBytes().size(), 20671u) << "images.dat must be built in the test directory";
  }
  const ShowRun& run = ShowOnce();
  const Picture& DisplayAt(int index) { return run.displays.at(index); }
};

TEST_F(TimelineTest, EveryRefreshIsLabelledAndTheShowEndsAtTheKeyWait) {
  EXPECT_EQ(run.refreshes, 5168);
  EXPECT_EQ(run.refreshes, ShowRetraceWaits());
  // The key's echo (the capture answers with a blank), then the credit
  // line: 37 characters, the last a blank, and CR LF.
  EXPECT_EQ(run.console, " Krandolite at the Vrask compo. Bye!! \r\n");
}

TEST_F(TimelineTest, OpeningPicturesAndFades) {
  const Palette second = SecondPictureColours();
  // After the first fade: the opening picture through the second picture's
  // colour table, components 1 ... 31 one lower.
  const int held = At("opening picture held");
  EXPECT_PICTURE(DisplayAt(held), Decode(0), "opening picture");
  EXPECT_EQ(run.palettes[held], AfterFade(second));
  // The slide leaves the second picture complete and unshifted.
  EXPECT_PICTURE(DisplayAt(At("second picture held after the slide")), Decode(4725),
                 "second picture");
  // The last refresh of the whitening shows every entry white.
  EXPECT_EQ(run.palettes[At("title fades in over the backdrop") - 1], Palette(768, 63));
}

TEST_F(TimelineTest, TitleAndTextCards) {
  const Palette show = AfterFade(AfterFade(SecondPictureColours()));
  const Picture backdrop = Decode(9691);
  Picture title = backdrop;
  DrawExpectedText(title, 84, 30, "KRANDOLITE");
  DrawExpectedText(title, 100, 70, "PRESENTS");
  // The title is on the Display before the fade starts, and fades in with it.
  EXPECT_PICTURE(DisplayAt(At("title fades in over the backdrop")), title, "title under white");
  EXPECT_PICTURE(DisplayAt(At("title held")), title, "title");
  EXPECT_EQ(run.palettes[At("title held")], show);

  struct Card {
    const char* heldStep;  // the card is on the Display from here
    const char *first, *second;
    int firstX, secondX;
  } cards[] = {{"card 1 held", "THE VRASK", "COMPO!!", 90, 110},
               {"card 2 held", "OUR FIRST", "VICTIM!!", 90, 110},
               {"walk-by 1", "DUKO", "FLANTO", 135, 120}};
  for (const Card& card : cards) {
    Picture expected = backdrop;
    DrawExpectedText(expected, card.firstX, 30, card.first);
    DrawExpectedText(expected, card.secondX, 60, card.second);
    EXPECT_PICTURE(DisplayAt(At(card.heldStep)), expected, card.first);
    EXPECT_EQ(run.palettes[At(card.heldStep)], show) << card.first;
  }

  // During each blank only entry 0 keeps its colour.
  for (const char* blank : {"blank before card 1", "blank before card 2", "blank before card 3"})
    for (int i = At(blank); i < At(blank) + 20; ++i) {
      Palette expected(768, 0);
      std::copy_n(show.begin(), 3, expected.begin());
      ASSERT_EQ(run.palettes[i], expected) << blank << " refresh " << i;
    }
}

TEST_F(TimelineTest, FirstWalkByShowsOnlyTheWalkerAndTheLens) {
  const Picture& background = DisplayAt(At("walk-by 1"));  // the third card
  for (int frame = 1; frame <= 60; ++frame) {
    // Frame f is on the Display at the first refresh of frame f + 1.
    const Picture& shown = DisplayAt(At("walk-by 1") + 5 * frame);
    const int step = (frame - 1) / 4 + 1;
    const int walkerX = 275 - 15 * step;
    const int lensX = walkerX + 1, lensY = 165 - frame;
    for (int d = 3; d <= 8; ++d)
      for (auto [x, y] : {std::pair{lensX, lensY + d}, {lensX, lensY - d}, {lensX + d, lensY},
                          {lensX - d, lensY}})
        ASSERT_EQ(shown[y * 320 + x], CrosshairColor) << "frame " << frame << " at " << x << "," << y;
    // Nothing but the walker and the lens differs from the background.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool walker = x >= walkerX && x <= walkerX + 45 && y >= 95 && y <= 155;
        const bool lens = x >= lensX - 25 && x <= lensX + 24 && y >= lensY - 25 && y <= lensY + 24;
        if (!walker && !lens) {
          ASSERT_EQ(shown[y * 320 + x], background[y * 320 + x])
              << "frame " << frame << " at " << x << "," << y;
        }
      }
  }
  // Frame 60, the last, is the one with the walker at column 50 and the lens
  // centred at (51, 105); it stays on the Display for the shot.
  for (int i = At("walk-by 1"); i < At("shot 1 aimed"); ++i) {
    ASSERT_FALSE(run.actors[i].leftShown || run.actors[i].rightShown) << i;
    ASSERT_EQ(run.actors[i].left, 0);
    ASSERT_EQ(run.actors[i].right, 0);
  }
}

TEST_F(TimelineTest, ShotPictureBurstsOverTheLastFrame) {
  const Picture lastFrame = DisplayAt(At("shot 1 aimed"));
  EXPECT_PICTURE(DisplayAt(At("shot 1 shown")), Decode(16488, lastFrame), "shot over the walk-by");
  // After the shot the plain backdrop is the background again: the first
  // victim is stamped on it at (20, 80).
  const Picture backdrop = Decode(9691);
  const Picture& stamped = DisplayAt(At("first victim stamped"));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (!(x >= 20 && x <= 65 && y >= 80 && y <= 132)) {
        ASSERT_EQ(stamped[y * 320 + x], backdrop[y * 320 + x]) << x << "," << y;
      }
}

TEST_F(TimelineTest, ActorsDriftDownAsTheRulesSay) {
  const auto& a = run.actors;
  // Rows seen at the first and the last refresh of each walk-by.
  EXPECT_EQ(a[At("walk-by 2")].left, 75);
  EXPECT_EQ(a[At("shot 2 aimed")].left, 103);
  EXPECT_EQ(a[At("shot 2 aimed")].right, 0);
  EXPECT_EQ(a[At("walk-by 3")].left, 103);
  EXPECT_EQ(a[At("walk-by 3")].right, 5);
  EXPECT_EQ(a[At("shot 3 aimed")].left, 131);
  EXPECT_EQ(a[At("shot 3 aimed")].right, 65);
  // Within a walk-by the left actor moves only in even steps, the right one
  // in every frame.
  for (int frame = 0; frame < 60; ++frame) {
    int evenFrames = 0;
    for (int f = 1; f <= frame; ++f) evenFrames += ((f - 1) / 4 + 1) % 2 == 0;
    EXPECT_EQ(a[At("walk-by 2") + 5 * frame].left, 75 + evenFrames) << frame;
    EXPECT_EQ(a[At("walk-by 3") + 5 * frame].right, 5 + frame) << frame;
  }
  // The final tableau: pass p's wait sees the rows of pass p - 1; the left
  // actor reaches 150 on pass 19, the right 130 on pass 65, the middle 130
  // on pass 130.
  const int tableau = At("final tableau");
  for (int pass = 1; pass <= 180; ++pass) {
    const ActorRows& before = a[tableau + pass - 1];
    EXPECT_EQ(before.left, std::min(131 + pass - 1, 150)) << pass;
    EXPECT_EQ(before.right, std::min(65 + pass - 1, 130)) << pass;
    EXPECT_EQ(before.middle, std::min(pass - 1, 130)) << pass;
  }
  EXPECT_EQ(a[At("page 1")].left, 150);
  EXPECT_EQ(a[At("page 1")].right, 130);
  EXPECT_EQ(a[At("page 1")].middle, 130);
}

// The closing scroller's 29 lines, numbered from 1 (index 0 unused).
constexpr std::string_view kThankYouList[30] = {
    "",
    "",
    "",
    "",
    "***********",
    "OFCOURSE WE",
    "ARE ONLY KIDDING",
    "WE WOULD LIKE",
    "TO THANK THE",
    "BRISOLAN CREW",
    "FOR A GREAT",
    "WEEKEND",
    "THE BRISOLAN",
    "CREW ARE:",
    "ZAM PORWICK",
    "QUENTAR",
    "KORBELING",
    "DUKO FLANTO",
    "OBBE TRUMAX",
    "FELDOR",
    "SCHWALBO",
    "NILO BRACKENS",
    "ALDO VAN DEN",
    "GRUNTS",
    "BOKE VAN DROMEL",
    "GASPIRO TUBBELS",
    "ULKO BLANKEWERF",
    "DREMS DORNBAL",
    "HESKO KRAMBEL",
    "VEX PELTA",
};

TEST_F(TimelineTest, ScrollerPagesShowFourLinesEach) {
  const Palette show = AfterFade(AfterFade(SecondPictureColours()));
  Picture page26;
  for (int page = 1; page <= 26; ++page) {
    Picture expected(64000, 0);
    for (int k = 1; k <= 4; ++k)
      DrawExpectedText(expected, 50, 30 + 20 * k, kThankYouList[page + k - 1]);
    const int index = At("page 1") + 35 * (page - 1);
    EXPECT_PICTURE(DisplayAt(index), expected, "page " + std::to_string(page));
    EXPECT_EQ(run.palettes[index], show);
    page26 = expected;
  }
  // The last page stays through the final hold, to the key wait.
  EXPECT_PICTURE(DisplayAt(At("last page held")), page26, "last page");
  EXPECT_PICTURE(DisplayAt(ShowRetraceWaits() - 1), page26, "last refresh");
}

}  // namespace
