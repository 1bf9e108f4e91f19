#include "sprite.h"

#include <algorithm>

namespace {

constexpr int kDrawnColumns = 46;  // whatever width was captured
constexpr int kMaskRow = 39;       // first frame row under the mask

}  // namespace

void CaptureSprite(SpriteFrame frame, Screen screen, int16_t x0, int16_t y0, int16_t x1,
                   int16_t y1) {
  // A rectangle larger than the frame is cut to the frame's 60 x 77 pixels,
  // so a capture never writes past its 4620 bytes.
  const int lastX = std::min<int>(x1, x0 + kSpriteColumns - 1);
  const int lastY = std::min<int>(y1, y0 + kSpriteRows - 1);
  for (int x = x0; x <= lastX; ++x)
    for (int y = y0; y <= lastY; ++y)
      frame[(x - x0) * kSpriteRows + (y - y0)] =
          GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), screen);
}

void DrawSprite(const uint8_t* frame, int16_t x, int16_t y, int16_t lastRow, Screen screen,
                uint8_t masked) {
  // Frame rows past the last of its 77 do not exist: never read past the frame.
  const int rows = std::min<int>(lastRow, kSpriteRows - 1);
  for (int col = x; col < x + kDrawnColumns; ++col) {
    const uint8_t* column = frame + (col - x) * kSpriteRows;
    for (int row = y; row <= y + rows; ++row) {
      const uint8_t p = column[row - y];
      // The tests in this order: the BackgroundScreen is read only for
      // pixels that are not transparent and lie on the screen.
      if (p == TransparentColor) continue;
      if (col <= 0) continue;  // column 0 and left of it are never drawn
      if (row < 0 || row >= kScreenHeight || col >= kScreenWidth) continue;
      if (masked && row >= y + kMaskRow &&
          GetPixel(static_cast<int16_t>(col), static_cast<int16_t>(row), BackgroundScreen) !=
              MaskColor)
        continue;
      PutPixel(static_cast<int16_t>(col), static_cast<int16_t>(row), p, screen);
    }
  }
}
