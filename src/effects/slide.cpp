#include "slide.h"

void SlideRow(int16_t, int16_t) {}
void SlideTransition() {}
