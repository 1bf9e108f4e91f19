// The palette (DAC) and the retrace wait, the show's only clock.
#pragma once

#include <cstdint>

// Entry index becomes (red, green, blue); the DAC keeps the low 6 bits.
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Reads entry index back as last written.
void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
// Entries 1 ... 255 become black; entry 0 keeps its colour.
void BlackoutPalette();
// Returns at the start of the next vertical retrace, strictly after the call.
void WaitRetrace();
// count calls of WaitRetrace in a row: every multi-retrace wait of the show.
void WaitRetraces(uint16_t count);
// Charges the machine clock for `count` palette components the fader has
// computed (its arithmetic takes time on a period machine too).
void ChargeFadeComponents(int count);
