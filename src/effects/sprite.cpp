#include "sprite.h"

void CaptureSprite(SpriteFrame, Screen, int16_t, int16_t, int16_t, int16_t) {}
void DrawSprite(const uint8_t*, int16_t, int16_t, int16_t, Screen, uint8_t) {}
