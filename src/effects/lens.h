// The scope lens: a magnifying disc with a crosshair, drawn through a table
// built once at start-up.
#pragma once

#include <cstdint>

#include "video/screens.h"

inline constexpr int kLensSize = 50;
inline constexpr int kLensCells = kLensSize * kLensSize;
inline constexpr uint8_t CrosshairColor = 180;

// For each cell (row*50 + col) of the 50x50 square, the cell it shows.
extern uint16_t LensTable[kLensCells];
// The square's colours as they were when DrawScope began.
extern uint16_t LensScratch[kLensCells];

void BuildLensTable(uint16_t (&table)[kLensCells]);
// Draws the lens centred at (x, y), then the crosshair.
void DrawScope(int16_t x, int16_t y, Screen screen);
