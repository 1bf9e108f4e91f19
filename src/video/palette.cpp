/*
 * Forwards palette and retrace calls to the hardware layer, building the bulk forms from the
 * single ones.
 */
#include "palette.h"

#include "hw/hw.h"

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  hw::DacWrite(index, red, green, blue);
}

void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  hw::DacRead(index, &red, &green, &blue);
}

void BlackoutPalette() {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and loop forever.
  for (int index = 1; index <= 255; ++index)
    SetPaletteEntry(static_cast<uint8_t>(index), 0, 0, 0);
}

void WaitRetrace() { hw::WaitRetrace(); }

void WaitRetraces(uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) WaitRetrace();
}

void ChargeFadeComponents(int count) {
  hw::Charge(static_cast<uint64_t>(count) * hw::Costs().fadeComponent);
}
