// The palette fader: fades from white to a captured palette in single
// precision, fades to white in whole units, blacks out and restores.
#pragma once

#include <cstdint>

struct DacColor {
  uint8_t red, green, blue;
  bool operator==(const DacColor&) const = default;
};
struct FadeComponents {
  float red, green, blue;
};

extern DacColor FadeTarget[256];
extern FadeComponents FadeLevel[256];
extern FadeComponents FadeStep[256];

// Captures the palette as the target, levels to white; setStart: show white.
void PrepareFade(uint8_t setStart);
// 255 passes from the levels to the target, 765 retraces.
void RunFade();
// Raises every component by 1 per pass up to 63, 63 retraces.
void FadeToWhite();
// Writes the captured target back in one pass.
void RestorePalette();
