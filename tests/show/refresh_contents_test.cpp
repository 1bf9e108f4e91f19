// A sink that looks at only part of each refresh (the record, the picture,
// or neither) sees exactly what a sink that looks at both sees of that part,
// in the same refreshes at the same machine times: the stand-in leaves out
// only what no one looks at. Run over the whole show on 386, whose pictures
// are latched row by row among the drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "hw/backend.h"
#include "backends/headless/headless.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "show/show.h"

namespace {

struct Seen {
  uint64_t waits;        // retrace waits made when it was taken
  size_t recordHash;     // of the 64768 record bytes (0 when not looked at)
  size_t pictureHash;    // of the packed picture (0 when not looked at)
};

size_t Hash(const uint8_t* bytes, size_t count) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes), count));
}

// Runs the show on 386 with a sink that looks at what `contents` says; the
// sink may also change what is made as refresh number `index` is handed over
// (`change`, called with that number).
std::vector<Seen> RunShow(hw::headless::SinkContents contents,
                          const std::function<void(size_t index)>& change = {}) {
  std::vector<Seen> seen;
  hw::headless::Reset();
  EXPECT_TRUE(hw::SelectMachine("386"));
  std::FILE* console = std::tmpfile();
  hw::headless::SetConsole(console);
  hw::headless::SetRefreshSink(
      [&](const uint8_t* record, const hw::Picture& picture) {
        Seen s{hw::RetraceWaits(), 0, 0};
        if (contents.record) s.recordHash = Hash(record, hw::kRecordBytes);
        if (contents.picture) {
          const std::vector<uint8_t> packed = hw::PackPicture(picture);
          s.pictureHash = Hash(packed.data(), packed.size());
        }
        if (change) change(seen.size());
        seen.push_back(s);
      },
      contents);
  EXPECT_EQ(RunProgram(), 0);
  std::fclose(console);
  hw::headless::Reset();
  hw::SelectMachine(hw::kDefaultMachine);
  return seen;
}

TEST(RefreshContentsTest, EachPartAloneIsWhatBothShow) {
  const std::vector<Seen> both = RunShow({true, true});
  ASSERT_GT(both.size(), 1000u);
  for (const hw::headless::SinkContents contents :
       {hw::headless::SinkContents{true, false}, hw::headless::SinkContents{false, true},
        hw::headless::SinkContents{false, false}}) {
    SCOPED_TRACE(testing::Message() << "record " << contents.record << ", picture "
                                    << contents.picture);
    const std::vector<Seen> part = RunShow(contents);
    ASSERT_EQ(part.size(), both.size());
    for (size_t i = 0; i < both.size(); ++i) {
      ASSERT_EQ(part[i].waits, both[i].waits) << "refresh " << i;
      if (contents.record) {
        ASSERT_EQ(part[i].recordHash, both[i].recordHash) << "refresh " << i;
      }
      if (contents.picture) {
        ASSERT_EQ(part[i].pictureHash, both[i].pictureHash) << "refresh " << i;
      }
    }
  }
}

// Pictures left out for a stretch (through a fade and the slide) and asked
// for again are, from the next refresh on, what they always were.
TEST(RefreshContentsTest, PicturesAskedForAgainAreTheSame) {
  const std::vector<Seen> both = RunShow({true, true});
  ASSERT_GT(both.size(), 3000u);
  constexpr size_t kOff = 500, kOn = 2500;
  const std::vector<Seen> resumed = RunShow({true, true}, [](size_t index) {
    if (index == kOff) hw::SetRefreshContents(true, false);
    if (index == kOn) hw::SetRefreshContents(true, true);
  });
  ASSERT_EQ(resumed.size(), both.size());
  for (size_t i = 0; i < both.size(); ++i) {
    ASSERT_EQ(resumed[i].recordHash, both[i].recordHash) << "refresh " << i;
    if (i <= kOff || i > kOn) {
      ASSERT_EQ(resumed[i].pictureHash, both[i].pictureHash) << "refresh " << i;
    }
  }
}

}  // namespace
