#include "lens.h"

uint16_t LensTable[kLensCells];
uint16_t LensScratch[kLensCells];

void BuildLensTable(uint16_t (&)[kLensCells]) {}
void DrawScope(int16_t, int16_t, Screen) {}
