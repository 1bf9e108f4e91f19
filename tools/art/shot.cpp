// The shot: a comic BANG panel that bursts over the walker where the scope
// last rested on him. It is decoded straight onto the screen, so it is a
// framed panel; what it does not cover keeps the scene.
#include <cmath>

#include "palette.h"
#include "pictures.h"

namespace art {
namespace {

std::vector<Point> Star(int cx, int cy, int points, double outer_x, double outer_y,
                        double inner_x, double inner_y, double turn) {
  std::vector<Point> star;
  for (int i = 0; i < points * 2; ++i) {
    const double a = turn + i * 3.14159265358979 / points;
    const bool tip = i % 2 == 0;
    star.push_back({cx + static_cast<int>(std::lround(std::cos(a) * (tip ? outer_x : inner_x))),
                    cy + static_cast<int>(std::lround(std::sin(a) * (tip ? outer_y : inner_y)))});
  }
  return star;
}

}  // namespace

Canvas DrawShot() {
  const int w = 168, h = 112;
  Canvas c = MakeCanvas(w, h, kRed);
  const int cx = w / 2, cy = h / 2;
  FillPolygon(c, Star(cx, cy, 12, 92, 62, 52, 34, 0.1), kOrange);
  FillPolygon(c, Star(cx, cy, 12, 74, 48, 44, 28, 0.35), kYellow);
  const std::string bang = "BANG!";
  DrawOutlinedText(c, cx - TextWidth(bang, 5) / 2, cy - 21, bang, 5, 6, kWhite, kBlack, 2, 3);
  // The panel's frame.
  FrameRect(c, 0, 0, w - 1, h - 1, kBlack);
  FrameRect(c, 1, 1, w - 2, h - 2, kBlack);
  FrameRect(c, 2, 2, w - 3, h - 3, kWhite);
  return c;
}

}  // namespace art
