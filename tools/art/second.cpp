// The second picture: the party hall from outside, at night, with the
// visitors queueing at the lit door.
#include "palette.h"
#include "drawings.h"

namespace art {
namespace {

void Visitor(Canvas& c, int x, int ground, uint8_t shirt, bool carriesMonitor) {
  // Legs, body, head; a monitor box under the arm for the keen ones.
  FillRect(c, x - 3, ground - 9, x - 1, ground, kDenimDark);
  FillRect(c, x + 1, ground - 9, x + 3, ground, kDenimDark);
  FillRect(c, x - 4, ground - 20, x + 4, ground - 9, shirt);
  OutlinedEllipse(c, x, ground - 25, 4, 4, kSkinShade, kBlack);
  FillRect(c, x - 4, ground - 30, x + 4, ground - 28, kHair);
  if (carriesMonitor) {
    FillRect(c, x - 12, ground - 20, x - 3, ground - 11, kBlack);
    FillRect(c, x - 11, ground - 19, x - 4, ground - 12, kGreyLight);
    FillRect(c, x - 10, ground - 18, x - 5, ground - 14, kMonitorGlow);
  }
}

}  // namespace

Canvas DrawSecond() {
  Canvas c = MakeCanvas(320, 200, kNight);
  // Sky in bands, darkest at the top.
  FillRect(c, 0, 40, 319, 79, kSkyMid);
  FillRect(c, 0, 80, 319, 119, kSkyLow);
  // Moon and a few stars.
  OutlinedEllipse(c, 268, 32, 15, 15, kPaleYellow, kSkyMid);
  FillEllipse(c, 262, 28, 3, 3, kGoldLight);
  FillEllipse(c, 272, 38, 2, 2, kGoldLight);
  const Point stars[] = {{20, 12}, {58, 30}, {96, 8}, {140, 24}, {186, 10}, {216, 36}, {304, 14}};
  for (Point s : stars) {
    Plot(c, s.x, s.y, kWhite);
    Plot(c, s.x - 1, s.y, kGrey);
    Plot(c, s.x + 1, s.y, kGrey);
    Plot(c, s.x, s.y - 1, kGrey);
    Plot(c, s.x, s.y + 1, kGrey);
  }

  // Ground: grass, then the road with dashes.
  FillRect(c, 0, 150, 319, 199, kGrass);
  FillRect(c, 0, 170, 319, 199, kRoad);
  for (int x = 6; x < 320; x += 40) FillRect(c, x, 184, x + 19, 186, kRoadLine);

  // Trees left and right.
  for (int t = 0; t < 2; ++t) {
    const int tx = t ? 300 : 18;
    FillRect(c, tx - 3, 120, tx + 3, 152, kDarkBrown);
    FillEllipse(c, tx, 104, 22, 26, kTreeDark);
  }

  // The hall: a long box with an arched roof.
  FillEllipse(c, 160, 74, 124, 26, kHallShade);
  FillRect(c, 36, 74, 284, 152, kHallWall);
  FillRect(c, 36, 74, 284, 77, kHallShade);
  FrameRect(c, 35, 74, 285, 152, kBlack);
  // A row of lit windows.
  for (int x = 48; x < 280; x += 24)
    if (x < 134 || x > 176) {
      FillRect(c, x, 108, x + 13, 119, kBlack);
      FillRect(c, x + 1, 109, x + 12, 118, kWindowLit);
    }
  // The banner over the door.
  FillRect(c, 84, 82, 236, 102, kBlack);
  FillRect(c, 86, 84, 234, 100, kBannerRed);
  const std::string banner = "VRASK PARTY";
  DrawText(c, 160 - TextWidth(banner, 2) / 2, 85, banner, 2, 2, kText);
  // The open double door and its light on the ground.
  FillRect(c, 138, 112, 182, 152, kBlack);
  FillRect(c, 140, 114, 180, 152, kWindowLit);
  FillRect(c, 159, 114, 161, 152, kGold);
  FillPolygon(c, {{140, 153}, {180, 153}, {204, 169}, {116, 169}}, kGoldDark);

  // A late visitor's car pulls up, a computer tower tied on its roof.
  FillRoundBox(c, 232, 170, 300, 188, 4, kBlack);
  FillRoundBox(c, 233, 171, 299, 186, 3, kBlue);
  FillRect(c, 246, 162, 282, 171, kBlack);
  FillRect(c, 248, 164, 264, 171, kSkyBlue);
  FillRect(c, 267, 164, 280, 171, kSkyBlue);
  FillRect(c, 258, 152, 272, 162, kBlack);
  FillRect(c, 259, 153, 271, 161, kGreyLight);
  FillRect(c, 262, 155, 268, 156, kGreyDark);
  FillRoundBox(c, 240, 183, 252, 194, 5, kBlack);
  FillRoundBox(c, 280, 183, 292, 194, 5, kBlack);
  FillRect(c, 244, 187, 248, 190, kGrey);
  FillRect(c, 284, 187, 288, 190, kGrey);

  // The queue: visitors walking to the door.
  Visitor(c, 104, 160, kRed, true);
  Visitor(c, 86, 161, kShirt2, false);
  Visitor(c, 68, 162, kBlue, true);
  Visitor(c, 50, 163, kShirt3, true);
  Visitor(c, 222, 160, kOrange, true);
  Visitor(c, 240, 162, kShirt2, true);
  return c;
}

}  // namespace art
