#include "lens.h"

#include <cmath>

#include "runs.h"

uint16_t LensTable[kLensCells];
uint16_t LensScratch[kLensCells];

namespace {

constexpr int kHalf = 25;       // the square reaches 25 left/up, 24 right/down
constexpr int kCapHeight = 10;  // the lens is a cap of a sphere of radius 25
constexpr float kDivisorOffset = 0.5f;

int Nearest(float value) { return static_cast<int>(std::lround(value)); }

// Whole square on the screen: the show's case, no per-cell checks needed.
bool SquareInside(int x, int y) {
  return x - kHalf >= 0 && x + kHalf - 1 < kScreenWidth && y - kHalf >= 0 &&
         y + kHalf - 1 < kScreenHeight;
}

bool OnScreen(int px, int py) {
  return px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight;
}

// A square crossing an edge of the screen. Cells off the screen are neither
// read nor written; a cell on the screen whose source cell lies off it
// shows its own colour, as the cells outside the rim do. A crosshair pixel
// off the screen is dropped rather than wrapped onto a neighbouring row.
// Every cell and crosshair pixel costs its call all the same.
void DrawClippedScope(int x, int y, Screen screen) {
  constexpr uint16_t kOffScreen = 0xFFFF;  // not a colour: the low 8 bits suffice
  for (int row = 0; row < kLensSize; ++row)
    for (int col = 0; col < kLensSize; ++col) {
      const int px = x + col - kHalf, py = y + row - kHalf;
      const bool on = OnScreen(px, py);
      if (!on) ChargeSkippedGetPixel();
      LensScratch[row * kLensSize + col] =
          on ? GetPixel(static_cast<int16_t>(px), static_cast<int16_t>(py), screen) : kOffScreen;
    }
  for (int row = 0; row < kLensSize; ++row)
    for (int col = 0; col < kLensSize; ++col) {
      const int cell = row * kLensSize + col;
      if (LensScratch[cell] == kOffScreen) {
        ChargeSkippedPutPixel();
        continue;
      }
      uint16_t colour = LensScratch[LensTable[cell]];
      if (colour == kOffScreen) colour = LensScratch[cell];
      PutPixel(static_cast<int16_t>(x + col - kHalf), static_cast<int16_t>(y + row - kHalf),
               static_cast<uint8_t>(colour), screen);
    }
}

void PutCrosshairPixel(int px, int py, Screen screen) {
  if (OnScreen(px, py))
    PutPixel(static_cast<int16_t>(px), static_cast<int16_t>(py), CrosshairColor, screen);
  else
    ChargeSkippedPutPixel();
}

}  // namespace

void BuildLensTable(uint16_t (&table)[kLensCells]) {
  // rim = sqrt(25^2 - 10^2) = 22.91, rounded: 23; cells with q < 23^2 are inside.
  const int rim = Nearest(std::sqrt(static_cast<float>(kHalf * kHalf - kCapHeight * kCapHeight)));
  const int rimSquared = rim * rim;
  for (int dy = -kHalf; dy < kHalf; ++dy)
    for (int dx = -kHalf; dx < kHalf; ++dx) {
      const int q = dy * dy + dx * dx;
      int sx = dx, sy = dy;  // outside the rim a cell shows itself
      if (q < rimSquared) {
        // Height of the sphere above (dx, dy): 10 ... 25 inside the rim; the
        // offset is scaled by 10 / (e + 0.5), about 0.39 at the centre.
        const int e = Nearest(std::sqrt(static_cast<float>(kHalf * kHalf - q)));
        const float divisor = static_cast<float>(e) + kDivisorOffset;
        sx = Nearest(static_cast<float>(dx * kCapHeight) / divisor);
        sy = Nearest(static_cast<float>(dy * kCapHeight) / divisor);
      }
      table[(dy + kHalf) * kLensSize + (dx + kHalf)] =
          static_cast<uint16_t>((sy + kHalf) * kLensSize + (sx + kHalf));
    }
}

void DrawScope(int16_t x, int16_t y, Screen screen) {
  if (SquareInside(x, y)) {
    // Copy the square aside first, so every cell shows the picture as it
    // was before this call, then write it back through the table: 2500
    // GetPixel calls as one run, then each row's 50 PutPixel calls as one.
    // Reads change nothing a row latch or a refresh shows, so the square is
    // copied first and the run charged after it.
    const uint8_t* from = screen + (y - kHalf) * kScreenWidth + (x - kHalf);
    for (int row = 0; row < kLensSize; ++row)
      for (int col = 0; col < kLensSize; ++col)
        LensScratch[row * kLensSize + col] = from[row * kScreenWidth + col];
    RunInPieces(kLensCells, effects::GetPixelCost(screen), [](int64_t, int64_t) {});
    for (int row = 0; row < kLensSize; ++row) {
      uint8_t colours[kLensSize];
      for (int col = 0; col < kLensSize; ++col)
        colours[col] = static_cast<uint8_t>(LensScratch[LensTable[row * kLensSize + col]]);
      PutPixelRun((y + row - kHalf) * kScreenWidth + (x - kHalf), colours, kLensSize, screen);
    }
  } else {
    DrawClippedScope(x, y, screen);
  }
  // Four arms, 3 ... 8 pixels from the centre: down, up, right, left.
  for (int d = 3; d <= 8; ++d) PutCrosshairPixel(x, y + d, screen);
  for (int d = 3; d <= 8; ++d) PutCrosshairPixel(x, y - d, screen);
  for (int d = 3; d <= 8; ++d) PutCrosshairPixel(x + d, y, screen);
  for (int d = 3; d <= 8; ++d) PutCrosshairPixel(x - d, y, screen);
}
