#include "fader.h"

DacColor FadeTarget[256];
FadeComponents FadeLevel[256];
FadeComponents FadeStep[256];

void PrepareFade(uint8_t) {}
void RunFade() {}
void FadeToWhite() {}
void RestorePalette() {}
