// libFuzzer target: LoadImage over arbitrary file contents and offsets, with
// the loader's decoder held to the reference decoder of the tests' support
// library.
//
// Input: byte 0-1 the offset (little-endian, taken modulo the file's size
// plus 8, so that offsets past the end come up too), byte 2 xOffset and
// byte 3 yOffset (signed, so pictures hang over every edge), byte 4: bit 0
// setPalette, bit 1 a load under the machine clock, bit 2 onto the Display
// (else onto a Screen of its own), bits 3-4 the costs and bits 5-7 where
// the clock stands when the load begins; the rest is the file. The load
// runs with the reference decoder and then with the loader's, from the same
// start; any difference in what they leave (target, DAC, clock, pixels
// yielded, how decoding ended) or in the refreshes they take is a finding. The target Screen is a
// heap block of exactly 64000 bytes, so AddressSanitizer sees any write
// beside it; a pixel changed outside the picture's columns, or above its
// top row, is a finding too.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/loader_state.h"
#include "reference_decoder.h"

namespace {

constexpr uint8_t kFill = 0xA5;  // what reference::Run fills the target with

// Pixels land only in the picture's columns and from its top row down.
void CheckPlacement(const std::vector<uint8_t>& screen, int16_t xOffset, int16_t yOffset) {
  for (int at = 0; at < kScreenBytes; ++at) {
    if (screen[at] == kFill) continue;
    const int32_t x = at % kScreenWidth - xOffset, y = at / kScreenWidth - yOffset;
    if (x < image_loader::ImageLeft || x > image_loader::LastX || y < image_loader::ImageTop)
      std::abort();
  }
}

hw::MachineCosts Costs(int shape) {
  // A retrace every 1,285,714 cycles of the default machine: a refresh
  // every few pixels, every few codes, or several in one code.
  struct Shape {
    uint32_t code, bit, pixel, displayByte;
  };
  constexpr Shape kShapes[4] = {
      {3000, 500, 1500, 2500}, {0, 0, 4001, 3}, {9001, 0, 0, 0}, {1'500'000, 7, 3000, 11}};
  hw::MachineCosts costs{};
  costs.lzwCode = kShapes[shape].code;
  costs.lzwBit = kShapes[shape].bit;
  costs.lzwPixel = kShapes[shape].pixel;
  costs.displayByte = kShapes[shape].displayByte;
  costs.dacComponent = 2000;
  return costs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kPrefix = 5;
  if (size < kPrefix) return 0;
  const std::vector<uint8_t> file(data + kPrefix, data + size);
  const int64_t offset = (data[0] | (data[1] << 8)) % static_cast<int64_t>(file.size() + 8);
  const auto xOffset = static_cast<int16_t>(static_cast<int8_t>(data[2]));
  const auto yOffset = static_cast<int16_t>(static_cast<int8_t>(data[3]));
  const uint8_t setPalette = data[4] & 1;
  reference::Clocking clocking;
  clocking.clocked = (data[4] & 2) != 0;
  clocking.onDisplay = clocking.clocked && (data[4] & 4) != 0;
  clocking.costs = Costs((data[4] >> 3) & 3);
  clocking.startCycle = (data[4] >> 5) * 160'000u;

  const reference::Outcome expected = reference::Run(reference::Decoder::kReference, file, offset,
                                                     xOffset, yOffset, setPalette, clocking);
  const reference::Outcome loader = reference::Run(reference::Decoder::kLoader, file, offset,
                                                   xOffset, yOffset, setPalette, clocking);
  if (!(loader == expected)) std::abort();
  CheckPlacement(loader.target, xOffset, yOffset);
  return 0;
}
