// State that every backend shares: video memory and the DAC.
#include "hw.h"

namespace hw {

alignas(64) uint8_t DisplayMemory[kDisplayBytes];
std::atomic<uint8_t> DacMemory[3 * kPaletteEntries];

void DacWrite(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  std::atomic<uint8_t>* entry = &DacMemory[3 * index];
  entry[0].store(red & 63, std::memory_order_relaxed);
  entry[1].store(green & 63, std::memory_order_relaxed);
  entry[2].store(blue & 63, std::memory_order_relaxed);
}

void DacRead(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue) {
  const std::atomic<uint8_t>* entry = &DacMemory[3 * index];
  *red = entry[0].load(std::memory_order_relaxed);
  *green = entry[1].load(std::memory_order_relaxed);
  *blue = entry[2].load(std::memory_order_relaxed);
}

// The power-on palette: the sixteen text colours, a grey ramp, then a
// 6x6x6 colour cube and a dark ramp. Only entry 0 (black) is ever seen in
// the show, since the pictures' colour tables replace the rest first.
void LoadDefaultPalette() {
  static constexpr uint8_t kTextColours[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  int index = 0;
  for (const auto& c : kTextColours) DacWrite(index++, c[0], c[1], c[2]);
  for (int i = 0; i < 16; ++i) {
    const uint8_t grey = static_cast<uint8_t>(i * 63 / 15);
    DacWrite(index++, grey, grey, grey);
  }
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        DacWrite(index++, r * 63 / 5, g * 63 / 5, b * 63 / 5);
  while (index < kPaletteEntries) {
    const uint8_t dark = static_cast<uint8_t>((index - 248) * 4);
    DacWrite(index++, dark, dark, dark);
  }
}

}  // namespace hw
