/*
 * Leaves Screen and DAC untouched; any path passes unread, even null.
 */
#include "load_image.h"

void LoadImage(Screen, int16_t, int16_t, int16_t, uint8_t) {}

bool CheckImagesDat(const char*) { return true; }
