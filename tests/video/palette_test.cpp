/*
 * Writes all 256 palette entries and reads them back, then blacks the palette out and checks that
 * entry 0 alone keeps its colour.
 */
#include <gtest/gtest.h>

#include "video/palette.h"

namespace {

TEST(PaletteTest, RoundTripKeepsSixBits) {
  for (int i = 0; i < 256; ++i)
    SetPaletteEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(i % 64),
                    static_cast<uint8_t>((i * 3) % 64), static_cast<uint8_t>(63 - i % 64));
  // Reading starts only after the last write, so an entry disturbed by a later write would show.
  // Entry 100, for example, must give 36, 44 and 27.
  for (int i = 0; i < 256; ++i) {
    uint8_t r, g, b;
    GetPaletteEntry(static_cast<uint8_t>(i), r, g, b);
    EXPECT_EQ(r, i % 64);
    EXPECT_EQ(g, (i * 3) % 64);
    EXPECT_EQ(b, 63 - i % 64);
  }
  // The adapter keeps only the low six bits of what is written.
  SetPaletteEntry(9, 64, 255, 0x83);
  uint8_t r, g, b;
  GetPaletteEntry(9, r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 63);
  EXPECT_EQ(b, 3);
}

TEST(PaletteTest, BlackoutKeepsEntryZero) {
  SetPaletteEntry(0, 12, 34, 56);
  for (int i = 1; i < 256; ++i) SetPaletteEntry(static_cast<uint8_t>(i), 63, 1, 20);
  BlackoutPalette();
  uint8_t r, g, b;
  GetPaletteEntry(0, r, g, b);
  EXPECT_EQ(r, 12);
  EXPECT_EQ(g, 34);
  EXPECT_EQ(b, 56);
  for (int i = 1; i < 256; ++i) {
    GetPaletteEntry(static_cast<uint8_t>(i), r, g, b);
    // The components are unsigned, so a sum of 0 means that each is 0.
    ASSERT_EQ(r + g + b, 0) << i;
  }
}

}  // namespace
