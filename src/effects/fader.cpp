#include "fader.h"

#include "video/palette.h"

DacColor FadeTarget[256];
FadeComponents FadeLevel[256];
FadeComponents FadeStep[256];

namespace {

// Every stored level and step is an IEEE single: these constants are
// floats and the arithmetic below never leaves float (the build also turns
// off contraction, so `level - step` is never fused with anything).
constexpr float kStartLevel = 63.0f;
constexpr float kDivisor = 255.0f;
constexpr int kPasses = 255;

// Integer part, cut toward zero (-0.4 gives 0); its low 8 bits go to the DAC.
uint8_t Truncate(float level) { return static_cast<uint8_t>(static_cast<int>(level)); }

void WriteLevel(int index) {
  const FadeComponents& level = FadeLevel[index];
  SetPaletteEntry(static_cast<uint8_t>(index), Truncate(level.red), Truncate(level.green),
                  Truncate(level.blue));
}

float Step(float level, uint8_t target) { return (level - static_cast<float>(target)) / kDivisor; }

}  // namespace

void PrepareFade(uint8_t setStart) {
  // The whole palette is read before anything is written.
  for (int i = 0; i < 256; ++i) {
    DacColor& target = FadeTarget[i];
    GetPaletteEntry(static_cast<uint8_t>(i), target.red, target.green, target.blue);
  }
  for (FadeComponents& level : FadeLevel) level = {kStartLevel, kStartLevel, kStartLevel};
  for (int i = 0; i < 256; ++i) {
    const FadeComponents& level = FadeLevel[i];
    const DacColor& target = FadeTarget[i];
    FadeStep[i] = {Step(level.red, target.red), Step(level.green, target.green),
                   Step(level.blue, target.blue)};
    ChargeFadeComponents(3);
    if (setStart) WriteLevel(i);
  }
}

void RunFade() {
  for (int pass = 1; pass <= kPasses; ++pass) {
    for (int i = 0; i < 256; ++i) {
      FadeComponents& level = FadeLevel[i];
      const FadeComponents& step = FadeStep[i];
      level.red = level.red - step.red;
      level.green = level.green - step.green;
      level.blue = level.blue - step.blue;
      ChargeFadeComponents(3);
      WriteLevel(i);
      // Three waits a pass, after entries 0, 125 and 250: 765 retraces in all.
      if (i % 125 == 0) WaitRetrace();
    }
  }
}

void FadeToWhite() {
  for (int pass = 1; pass <= 63; ++pass) {
    for (int i = 0; i < 256; ++i) {
      uint8_t red, green, blue;
      GetPaletteEntry(static_cast<uint8_t>(i), red, green, blue);
      if (red < 63) ++red;
      if (green < 63) ++green;
      if (blue < 63) ++blue;
      ChargeFadeComponents(3);
      SetPaletteEntry(static_cast<uint8_t>(i), red, green, blue);
    }
    WaitRetrace();
  }
}

void RestorePalette() {
  for (int i = 0; i < 256; ++i) {
    const DacColor& target = FadeTarget[i];
    SetPaletteEntry(static_cast<uint8_t>(i), target.red, target.green, target.blue);
  }
}
