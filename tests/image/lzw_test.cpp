// The LZW decoder on small hand-built streams: bit order, code widths,
// clear and end codes, the code not yet in the table, sub-block and
// ReadBuffer boundaries, and data that break the rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader_fixtures.h"

namespace {

using fixtures::Build;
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

Stream Codes(int minCodeSize, const std::vector<int>& codes, std::vector<int> blocks = {255}) {
  Stream s;
  s.colorBits = minCodeSize < 2 ? 1 : minCodeSize;
  s.minCodeSize = minCodeSize;
  s.width = 320;
  s.height = 200;
  s.data = PackCodes(minCodeSize, codes);
  s.blocks = std::move(blocks);
  return s;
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
                     Codes(8, RootRun(8, 700), {size}), RootPixels(8, 700)});
  }
  // 13000 12-bit codes need two loads of ReadBuffer. Blocks of 249 put a
  // length byte at the last position of the first load; a first block of
  // 250 puts one at the first position of the second load.
  cases.push_back({"length byte last in a ReadBuffer load",
                   Codes(8, RootRun(8, 13000), {249}), RootPixels(8, 13000)});
  cases.push_back({"length byte first in a ReadBuffer load",
                   Codes(8, RootRun(8, 13000), {250, 249}), RootPixels(8, 13000)});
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
