// The LZW decoder on small hand-built streams: bit order, code widths,
// clear and end codes, the code not yet in the table, sub-block and
// ReadBuffer boundaries, and data that break the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/headless.h"
#include "hw/backend.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "image/load_image.h"
#include "image/loader_state.h"
#include "loader_fixtures.h"

namespace {

using fixtures::Build;
using fixtures::Codes;
using fixtures::Decode;
using fixtures::kUntouched;
using fixtures::PackCodes;
using fixtures::Stream;

// count root codes of a picture with minCodeSize (and as many colours), a
// clear code first and the end code last.
std::vector<int> RootRun(int minCodeSize, int count) {
  const int clear = 1 << minCodeSize;
  std::vector<int> codes = {clear};
  for (int i = 0; i < count; ++i) codes.push_back((i * 31 + 7) % clear);
  codes.push_back(clear + 1);
  return codes;
}

std::vector<uint8_t> RootPixels(int minCodeSize, int count) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < count; ++i) pixels.push_back(static_cast<uint8_t>((i * 31 + 7) % (1 << minCodeSize)));
  return pixels;
}

struct Case {
  std::string name;
  Stream stream;
  std::vector<uint8_t> pixels;  // in placement order from (0, 0)
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  {
    // With code size 8 the first two bytes 00h, 01h hold the clear code 256;
    // the next code (5) starts at bit 1 of the second byte, the end code 257
    // at bit 2 of the third.
    Stream s = Codes(8, {});
    s.data = {0x00, 0x01 | (5 << 1), 0x01 << 2, 0x04};
    cases.push_back({"first codes least significant bit first", s, {5}});
  }
  cases.push_back({"clear then end places nothing", Codes(2, {4, 5}), {}});
  cases.push_back({"two clears act as one", Codes(2, {4, 4, 1, 2, 5}), {1, 2}});
  cases.push_back({"clear 1 6: the code not yet in the table", Codes(2, {4, 1, 6, 5}), {1, 1, 1}});
  cases.push_back({"a clear mid-data restarts width and table",
                   Codes(2, {4, 1, 2, 6, 4, 3, 6, 5}), {1, 2, 1, 2, 3, 3, 3}});
  cases.push_back({"data without a leading clear", Codes(2, {1, 2, 6, 5}), {1, 2, 1, 2}});
  cases.push_back({"widths 9 to 12 and codes past a full table",
                   Codes(8, RootRun(8, 4400)), RootPixels(8, 4400)});
  cases.push_back({"widths 3 to 12 from code size 2",
                   Codes(2, RootRun(2, 4300)), RootPixels(2, 4300)});
  for (int size : {1, 2, 3}) {
    cases.push_back({"sub-blocks of " + std::to_string(size) + " bytes split codes",
                     Codes(8, RootRun(8, 700), 320, {size}), RootPixels(8, 700)});
  }
  // 13000 12-bit codes need two loads of ReadBuffer. Blocks of 249 put a
  // length byte at the last position of the first load; a first block of
  // 250 puts one at the first position of the second load.
  cases.push_back({"length byte last in a ReadBuffer load",
                   Codes(8, RootRun(8, 13000), 320, {249}), RootPixels(8, 13000)});
  cases.push_back({"length byte first in a ReadBuffer load",
                   Codes(8, RootRun(8, 13000), 320, {250, 249}), RootPixels(8, 13000)});
  {
    Stream s = Codes(8, RootRun(8, 300));
    s.tail.clear();
    cases.push_back({"data that end with the file", s, RootPixels(8, 300)});
  }
  {
    // No end code (the five codes fill two bytes exactly): the block
    // terminator ends the data, and what follows it is never decoded.
    Stream s = Codes(2, {4, 1, 2, 3, 0});
    s.tail = {0, 0x3B};
    for (int i = 0; i < 40; ++i) s.tail.push_back(0x55);
    cases.push_back({"a missing end code stops at the terminator", s, {1, 2, 3, 0}});
  }
  {
    Stream s = Codes(2, {4, 1, 2, 3, 0});
    s.tail.clear();
    cases.push_back({"a missing end code stops at the end of the file", s, {1, 2, 3, 0}});
  }
  {
    // Two interlaced rows take four pixels; the rest of the data has no row.
    Stream s = Codes(2, {4, 1, 2, 3, 0, 1, 2, 3, 0, 5});
    s.width = 2;
    s.height = 2;
    s.imageFields = 0x40;
    cases.push_back({"interlaced data beyond the last row are dropped", s, {1, 2, 3, 0}});
  }
  return cases;
}

TEST(LzwDecoder, HandBuiltStreams) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> screen = Decode(Build(c.stream));
    const int width = c.stream.width;
    auto at = [&](size_t i) { return (i / width) * 320 + i % width; };
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      ASSERT_EQ(screen[at(i)], c.pixels[i]) << "pixel " << i;
    }
    if (at(c.pixels.size()) < screen.size()) {
      EXPECT_EQ(screen[at(c.pixels.size())], kUntouched) << "a pixel too many";
    }
  }
}

// Codes that always name the slot not yet filled make every string one
// pixel longer than the last, so without a clear code they outgrow the
// output stack; rows far above the Screen take all of them.
TEST(LzwDecoder, StringsLongerThanTheStackEndHarmlessly) {
  std::vector<int> codes = {256, 1};
  for (int next = 258; next < 4096; ++next) codes.push_back(next);
  Stream s = Codes(8, codes);
  s.width = 320;
  const std::vector<uint8_t> screen = Decode(Build(s), 0, 0, -32768);
  for (uint8_t b : screen) ASSERT_EQ(b, kUntouched);
}

}  // namespace

namespace {

const hw::MachineCosts& CostsOf(std::string_view machine) {
  for (const hw::MachinePreset& preset : hw::MachinePresets())
    if (preset.name == machine) return preset.costs;
  return hw::MachinePresets()[0].costs;
}

// Decoding runs to the end code and charges every code read, the end code
// included, also once the rows have filled the Screen to its last row; a
// pixel past the bottom is dropped and costs lzwPixel alone. The figures
// come from the 386's cost table: every code here is 9 bits wide (a clear
// code before each 254 pixels keeps the table below slot 511), so each
// costs lzwCode + 9 lzwBit; each pixel stored costs lzwPixel, plus
// displayByte on the Display.
TEST(LzwDecoder, EveryCodeIsChargedUpToTheEndCode) {
  struct Charged {
    const char* name;
    int rows;  // of 320 pixels
    bool onDisplay;
  };
  const Charged cases[] = {
      {"fills the Screen to its last row", 200, false},
      {"fills the Display to its last row", 200, true},
      {"one row past the bottom of the Screen", 201, false},
  };
  const hw::MachineCosts& cost = CostsOf("386");
  const fixtures::TempDir dir;
  for (const Charged& c : cases) {
    SCOPED_TRACE(c.name);
    const int pixels = 320 * c.rows;
    std::vector<int> codes;
    for (int i = 0; i < pixels; ++i) {
      if (i % 254 == 0) codes.push_back(256);
      codes.push_back((i * 31 + 7) % 256);
    }
    codes.push_back(257);
    const int stored = std::min(pixels, 64000);
    const uint64_t expected =
        codes.size() * (uint64_t{cost.lzwCode} + 9 * uint64_t{cost.lzwBit}) +
        stored * (uint64_t{cost.lzwPixel} + (c.onDisplay ? cost.displayByte : 0)) +
        (pixels - stored) * uint64_t{cost.lzwPixel};

    const std::string path = dir.Write("picture.dat", Build(Codes(8, codes)));
    std::vector<uint8_t> screen(64000, kUntouched);
    ASSERT_TRUE(hw::SelectMachine("386"));
    hw::SetVideoMode(hw::kModeGraphics);  // the clock at 0
    LoadImageFile(path.c_str(), 0, c.onDisplay ? Display : screen.data(), 0, 0, 0);
    const uint64_t clock = hw::MachineCycles();
    const uint8_t last = c.onDisplay ? hw::DisplayMemory[63999] : screen[63999];
    hw::SetVideoMode(hw::kModeText);
    hw::SelectMachine(hw::kDefaultMachine);
    EXPECT_EQ(clock, expected);
    EXPECT_EQ(last, (63999 * 31 + 7) % 256);
  }
}

// A picture decoded onto the Display reaches the pictures of the scan-out:
// the frame of waiting after it is its record expanded, on the 386 (whose
// decoding spans many refreshes, rows latched before the decoder reaches
// them and after) as on the host.
TEST(LzwDecoder, APictureDecodedOntoTheDisplayReachesTheFrameAfter) {
  std::vector<int> codes;
  for (int i = 0; i < 64000; ++i) {
    if (i % 254 == 0) codes.push_back(256);
    codes.push_back((i / 320 * 3 + i % 320 / 40) % 256);
  }
  codes.push_back(257);
  const std::vector<uint8_t> file = Build(Codes(8, codes));
  for (const char* machine : {"host", "386"}) {
    SCOPED_TRACE(machine);
    std::vector<uint8_t> record;
    auto picture = std::make_unique<hw::Picture>();
    hw::headless::Reset();
    hw::headless::SetRefreshSink([&](const uint8_t* r, const hw::Picture& p) {
      record.assign(r, r + hw::kRecordBytes);
      hw::CopyPicture(p, picture.get());
    });
    ASSERT_TRUE(hw::SelectMachine(machine));
    hw::SetVideoMode(hw::kModeGraphics);
    hw::WaitRetrace();
    image_loader::LoadFromBytes(file.data(), static_cast<int64_t>(file.size()), 0, Display, 0, 0, 1);
    hw::WaitRetrace();
    hw::WaitRetrace();
    hw::SetVideoMode(hw::kModeText);
    hw::headless::Reset();
    hw::SelectMachine(hw::kDefaultMachine);
    ASSERT_EQ(record.size(), static_cast<size_t>(hw::kRecordBytes));
    EXPECT_EQ(record[64000 - 1], (199 * 3 + 7) % 256);
    for (int at = 0; at < 64000; ++at) {
      const uint8_t* dac = record.data() + 64000;
      const uint8_t* palette = picture->palettes[picture->paletteOfRow[at / 320]];
      ASSERT_EQ(picture->pixels[at], record[at]) << at;
      ASSERT_EQ(std::memcmp(palette + 3 * record[at], dac + 3 * record[at], 3), 0) << at;
    }
  }
}

// The start-up check's limit: decoding stops before the code that would
// take the pixels yielded past it, whether that code is a string of the
// table or the one pixel after a clear code, and wherever the rows break
// (three pixels a row here, so strings run over row ends), on both the
// charged and the uncharged path.
TEST(LzwDecoder, ALimitStopsBeforeTheCodeThatPassesIt) {
  // The strings 1, 2, 12, 21, 122, then after a clear code 3: pixels
  // yielded 1, 2, 4, 6, 9, 10.
  Stream s = Codes(2, {4, 1, 2, 6, 7, 8, 4, 3, 5}, 3);
  const std::vector<uint8_t> file = Build(s);
  const std::vector<uint8_t> pixels = {1, 2, 1, 2, 2, 1, 1, 2, 2, 3};
  const int64_t after[] = {1, 2, 4, 6, 9, 10};
  const hw::MachineCosts before = hw::Costs();
  for (const hw::MachineCosts& costs : {hw::MachineCosts{}, CostsOf("386")}) {
    for (int64_t limit = 0; limit <= 11; ++limit) {
      SCOPED_TRACE("limit " + std::to_string(limit) + (costs.lzwCode ? ", charged" : ""));
      int64_t expected = 0;
      for (int64_t yielded : after)
        if (yielded <= limit) expected = yielded;
      hw::UseCostsForTest(costs);
      image_loader::OpenSource(file.data(), static_cast<int64_t>(file.size()));
      ASSERT_EQ(image_loader::ReadPictureHeader(0, 0), image_loader::HeaderProblem::kNone);
      uint8_t firstLength = 0;
      ASSERT_TRUE(image_loader::ReadSourceByte(&firstLength));
      image_loader::StartData(firstLength);
      std::vector<uint8_t> screen(64000, kUntouched);
      const image_loader::Decoded decoded = image_loader::DecodeImage(screen.data(), 0, 0, limit);
      EXPECT_EQ(decoded.pixels, expected);
      EXPECT_EQ(decoded.overLimit, limit < 10);
      EXPECT_EQ(decoded.endCode, limit >= 10);
      for (int64_t i = 0; i < 12; ++i)
        EXPECT_EQ(screen[i / 3 * 320 + i % 3], i < expected ? pixels[i] : kUntouched) << i;
    }
  }
  hw::UseCostsForTest(before);
}

}  // namespace
