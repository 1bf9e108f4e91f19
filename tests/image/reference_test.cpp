// The loader's LZW decoder against the reference that follows the algorithm
// bit by bit: on well-formed pictures and on garbage, placed anywhere, with
// and without the machine clock, both must leave the same target, DAC and
// clock, yield the same pixels, end the same way, and take the same
// refreshes showing the same pixels.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "giflib_peer.h"
#include "backends/headless/headless.h"
#include "loader_fixtures.h"
#include "reference_decoder.h"

namespace {

using peer::At;
using reference::Clocking;
using reference::Decoder;
using Bytes = std::vector<uint8_t>;

struct Case {
  std::string name;
  Bytes file;
  int16_t xOffset = 0, yOffset = 0;
};

// A stream whose LZW data are random bytes: codes far past NextCode, codes
// naming slots no picture of this code size fills, clear and end codes
// anywhere, strings cut by the stack.
Bytes Garbage(int colorBits, int minCodeSize, int width, uint32_t seed) {
  fixtures::Stream s;
  s.colorBits = colorBits;
  s.minCodeSize = minCodeSize;
  s.width = width;
  s.height = 200;
  std::mt19937 random(seed);
  for (int i = 0; i < 6000; ++i) s.data.push_back(static_cast<uint8_t>(random()));
  return fixtures::Build(s);
}

Bytes Codes(int minCodeSize, const std::vector<int>& codes, int width) {
  return fixtures::Build(fixtures::Codes(minCodeSize, codes, width));
}

std::vector<Case> Cases() {
  // Codes that always name the slot not yet filled: every string one pixel
  // longer than the last, past what the output stack holds (1025 pixels).
  std::vector<int> growing = {256, 1};
  for (int next = 258; next < 258 + 1100; ++next) growing.push_back(next);
  std::vector<int> roots = {256};
  for (int i = 0; i < 4400; ++i) roots.push_back((i * 31 + 7) % 256);  // past a full table
  roots.push_back(257);

  peer::Picture interlaced = At(peer::Gradient(90, 37, 6), 11, 13);
  interlaced.interlaced = true;
  peer::Picture local = peer::Noise(50, 50, 4, 11);
  local.localTable = true;
  local.extensions = true;
  const Bytes noise = peer::Encode(peer::Noise(320, 200, 8, 5));

  std::vector<Case> cases = {
      {"gradient, 256 colours, full screen", peer::Encode(peer::Gradient(320, 200, 8))},
      {"noise, 256 colours, full screen", noise},
      {"flat, 2 colours, full screen (long strings)", peer::Encode(peer::Flat(320, 200, 1, 1))},
      {"noise, 4 colours, placed, 1-byte sub-blocks",
       peer::Reblock(peer::Encode(At(peer::Noise(100, 50, 2, 7), 7, 9)), 1)},
      {"noise, 256 colours, 7-byte sub-blocks", peer::Reblock(noise, 7)},
      {"interlaced gradient", peer::Encode(interlaced)},
      {"local colour table after extension blocks", peer::Encode(local)},
      {"noise over the right and bottom edges", peer::Encode(At(peer::Noise(64, 64, 8, 3), 290, 170)),
       5, 3},
      {"noise over the left and top edges", peer::Encode(peer::Noise(64, 64, 8, 4)), -20, -30},
      {"wider than the Screen", peer::Encode(peer::Noise(400, 20, 4, 2))},
      {"one pixel wide", peer::Encode(peer::Noise(1, 200, 8, 6))},
      {"cut short", Bytes(noise.begin(), noise.begin() + static_cast<long>(noise.size() / 2))},
      {"strings past the stack, full rows", Codes(8, growing, 320)},
      {"strings past the stack, rows of 3", Codes(8, growing, 3)},
      {"strings past the stack, all of them above the Screen", Codes(8, growing, 320), 0, -32768},
      {"codes past a full table", Codes(8, roots, 320)},
      {"data without a leading clear", Codes(2, {1, 2, 6, 3, 7, 5}, 5)},
      {"taller than the Screen", peer::Encode(peer::Noise(100, 260, 4, 9))},
      {"without width", Codes(2, {4, 1, 2, 6, 3, 5}, 0)},
  };
  {
    fixtures::Stream s = fixtures::Codes(2, {4, 1, 2, 6, 3, 5}, 4);
    s.imageFields = 0x40;  // interlaced, without rows
    s.height = 0;
    cases.push_back({"interlaced without rows", fixtures::Build(s)});
  }
  for (uint32_t seed : {1u, 2u, 3u}) {
    cases.push_back({"garbage, 256 colours, seed " + std::to_string(seed), Garbage(8, 8, 320, seed)});
    cases.push_back({"garbage, 8 colours, code size 8, seed " + std::to_string(seed),
                     Garbage(3, 8, 77, seed)});
    cases.push_back({"garbage, 4 colours, code size 2, seed " + std::to_string(seed),
                     Garbage(2, 2, 320, seed)});
  }
  return cases;
}

hw::MachineCosts Costs(uint32_t code, uint32_t bit, uint32_t pixel, uint32_t displayByte) {
  hw::MachineCosts costs{};
  costs.lzwCode = code;
  costs.lzwBit = bit;
  costs.lzwPixel = pixel;
  costs.displayByte = displayByte;
  costs.dacComponent = 2000;
  return costs;
}

struct Machine {
  std::string name;
  Clocking clocking;
  bool smallOnly = false;  // a refresh every few pixels: only for the small files
};

std::vector<Machine> Machines() {
  // The clock rate is the default machine's: a retrace every 1,285,714
  // cycles.
  const hw::MachineCosts dear = Costs(3000, 500, 1500, 2500);
  return {
      {"no clock", {}},
      {"onto the Display", {true, true, dear, 0}},
      {"onto the Display, starting just before a retrace", {true, true, dear, 1'285'000}},
      {"onto a Screen", {true, false, dear, 0}},
      {"onto the Display, pixels only", {true, true, Costs(0, 0, 4001, 3), 77}},
      {"onto the Display, codes only", {true, true, Costs(9001, 0, 0, 0), 5}},
      {"onto the Display, a code longer than a retrace",
       {true, true, Costs(1'500'000, 7, 3000, 11), 0}, true},
  };
}

TEST(ReferenceDecoder, TheLoaderAgreesWithTheReference) {
  const std::vector<Case> cases = Cases();
  for (const Machine& machine : Machines()) {
    for (const Case& c : cases) {
      if (machine.smallOnly && c.file.size() > 3000) continue;
      SCOPED_TRACE(c.name + ", " + machine.name);
      const reference::Outcome loader =
          reference::Run(Decoder::kLoader, c.file, 0, c.xOffset, c.yOffset, 1, machine.clocking);
      const reference::Outcome expected =
          reference::Run(Decoder::kReference, c.file, 0, c.xOffset, c.yOffset, 1, machine.clocking);
      EXPECT_TRUE(loader.target == expected.target);
      EXPECT_EQ(loader.refreshes.size(), expected.refreshes.size());
      EXPECT_TRUE(loader.refreshes == expected.refreshes) << "a refresh shows other pixels";
      EXPECT_EQ(loader.clock, expected.clock);
      EXPECT_TRUE(loader.dac == expected.dac);
      EXPECT_EQ(loader.endCode, expected.endCode);
      EXPECT_EQ(loader.pixels, expected.pixels);
    }
  }
  hw::headless::Install();
}

// The refreshes really fall inside the decoding: a full-screen picture onto
// the Display under dear costs takes hundreds of them.
TEST(ReferenceDecoder, RefreshesFallWhileAPictureDecodes) {
  const Bytes noise = peer::Encode(peer::Noise(320, 200, 8, 5));
  const reference::Outcome loader =
      reference::Run(Decoder::kLoader, noise, 0, 0, 0, 0, Machines()[1].clocking);
  EXPECT_GT(loader.refreshes.size(), 100u);
  EXPECT_TRUE(loader.endCode);
  EXPECT_EQ(loader.pixels, 64000);
  hw::headless::Install();
}

}  // namespace
