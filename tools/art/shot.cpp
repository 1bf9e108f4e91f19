// The shot: a comic BANG panel that bursts over the walker where the scope
// last rested on him. It is decoded straight onto the screen, so it is a
// framed panel; what it does not cover keeps the scene.
#include <cmath>

#include "palette.h"
#include "drawings.h"

namespace art {
namespace {

std::vector<Point> Star(int cx, int cy, int points, double outerX, double outerY, double innerX,
                        double innerY, double turn) {
  std::vector<Point> star;
  for (int i = 0; i < points * 2; ++i) {
    const double a = turn + i * 3.14159265358979 / points;
    const bool tip = i % 2 == 0;
    star.push_back({cx + static_cast<int>(std::lround(std::cos(a) * (tip ? outerX : innerX))),
                    cy + static_cast<int>(std::lround(std::sin(a) * (tip ? outerY : innerY)))});
  }
  return star;
}

}  // namespace

Canvas DrawShot() {
  // The joke gun: the scope was on a toy all along, and what comes out of
  // its barrel is a flag on a spring.
  const int w = kShotWidth, h = kShotHeight;
  Canvas c = MakeCanvas(w, h, kRed);
  const int cx = 124, cy = 62;
  FillPolygon(c, Star(cx, cy, 14, 120, 74, 70, 44, 0.1), kOrange);
  FillPolygon(c, Star(cx, cy, 14, 96, 58, 60, 36, 0.32), kYellow);

  // The barrel, coming in from the left edge.
  FillRect(c, 0, 74, 30, 98, kBlack);
  FillRect(c, 0, 76, 28, 96, kGrey);
  FillRect(c, 0, 79, 28, 81, kGreyLight);
  FillRect(c, 22, 72, 32, 100, kBlack);
  FillRect(c, 24, 74, 30, 98, kGreyDark);
  // The spring, a zigzag out of the muzzle.
  for (int i = 0; i < 6; ++i) {
    const int x = 32 + i * 4;
    Line(c, x, i % 2 ? 80 : 92, x + 4, i % 2 ? 92 : 80, kBlack);
    Line(c, x, (i % 2 ? 80 : 92) + 1, x + 4, (i % 2 ? 92 : 80) + 1, kBlack);
  }
  // The flag, with its pole.
  FillRect(c, 55, 22, 58, 96, kBlack);
  FillRect(c, 56, 23, 57, 95, kGreyLight);
  FillRect(c, 59, 24, 196, 84, kBlack);
  FillRect(c, 61, 26, 194, 82, kWhite);
  const std::string bang = "BANG!";
  DrawOutlinedText(c, 128 - TextWidth(bang, 4) / 2, 33, bang, 4, 6, kRed, kBlack, 1, 2);
  // Pop lines off the flag's corners.
  ThickLine(c, 198, 20, 206, 12, 1, kWhite);
  ThickLine(c, 200, 54, 210, 54, 1, kWhite);
  ThickLine(c, 198, 88, 206, 96, 1, kWhite);
  ThickLine(c, 62, 100, 56, 108, 1, kWhite);
  ThickLine(c, 126, 94, 126, 104, 1, kWhite);
  // The panel's frame.
  FrameRect(c, 0, 0, w - 1, h - 1, kBlack);
  FrameRect(c, 1, 1, w - 2, h - 2, kBlack);
  FrameRect(c, 2, 2, w - 3, h - 3, kWhite);
  return c;
}

}  // namespace art
