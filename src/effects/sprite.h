// Sprites: rectangles cut out of a picture into SpriteFrames and drawn back
// with a transparent colour and, optionally, a mask colour.
#pragma once

#include <cstdint>

#include "video/screens.h"

// 60 columns of 77 pixels, column-major: column k, row r at k*77 + r.
inline constexpr int kSpriteColumns = 60;
inline constexpr int kSpriteRows = 77;
inline constexpr int kSpriteFrameBytes = kSpriteColumns * kSpriteRows;  // 4620
using SpriteFrame = uint8_t*;

inline constexpr uint8_t TransparentColor = 173;
inline constexpr uint8_t MaskColor = 129;

// DrawSprite shows frame columns 0 ... 45 whatever width was captured, and
// masks frame rows from 39 on.
inline constexpr int kSpriteDrawnColumns = 46;
inline constexpr int kSpriteMaskRow = 39;

// Copies columns x0 ... x1, rows y0 ... y1 of screen into frame.
void CaptureSprite(SpriteFrame frame, Screen screen, int16_t x0, int16_t y0, int16_t x1,
                   int16_t y1);
// Draws frame columns 0 ... kSpriteDrawnColumns - 1, rows 0 ... lastRow at
// (x, y); masked: rows from kSpriteMaskRow on only over MaskColor pixels of
// the BackgroundScreen. Both routines charge the clock one PutPixel or
// GetPixel call for each pixel their loops draw or read, column by column.
void DrawSprite(const uint8_t* frame, int16_t x, int16_t y, int16_t lastRow, Screen screen,
                uint8_t masked);
