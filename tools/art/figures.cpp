// The figure sheet: the knocked-out victim and the three actors, who drift
// down the screen under their parachutes: a medic, a crew member saying
// sorry, and the pizza delivery.
#include "palette.h"
#include "drawings.h"

namespace art {
namespace {

using namespace choreography;

// The sheet picture starts where the victim figure is cut out, (1, 3); each
// figure lies where its slot is cut out, as much of it as the show draws:
// 46 columns and the rows up to its draws' last row.
constexpr int kSheetX = kVictimRect.x0, kSheetY = kVictimRect.y0;
constexpr int kVictimX = kVictimRect.x0 - kSheetX, kVictimY = kVictimRect.y0 - kSheetY;
constexpr int kLeftActorX = kLeftActorRect.x0 - kSheetX, kLeftActorY = kLeftActorRect.y0 - kSheetY;
constexpr int kMiddleX = kMiddleActorRect.x0 - kSheetX, kMiddleY = kMiddleActorRect.y0 - kSheetY;
constexpr int kRightX = kRightActorRect.x0 - kSheetX, kRightY = kRightActorRect.y0 - kSheetY;
constexpr int kFigureWidth = kSpriteDrawnColumns;
constexpr int kSheetWidth = kRightX + kFigureWidth;
constexpr int kSheetHeight = kRightY + kRightActorLastRow + 1;

Canvas Victim() {
  Canvas f = MakeCanvas(kFigureWidth, kVictimLastRow + 1, kSheet);
  // Sitting flat on the floor, legs out, head lolling, seeing stars.
  FillRect(f, 20, 42, 44, 50, kBlack);
  FillRect(f, 21, 43, 43, 49, kDenim);
  FillRect(f, 38, 34, 45, 50, kBlack);
  FillRect(f, 39, 35, 44, 49, kWhite);
  FillEllipse(f, 18, 38, 12, 12, kBlack);
  FillEllipse(f, 18, 38, 11, 11, kRed);
  // The same star on his shirt as when he was still walking.
  FillPolygon(f,
              {{18, 32},
               {20, 36},
               {24, 36},
               {21, 39},
               {22, 43},
               {18, 40},
               {14, 43},
               {15, 39},
               {12, 36},
               {16, 36}},
              kYellow);
  FillRect(f, 6, 42, 30, 52, kBlack);
  FillRect(f, 7, 43, 29, 51, kDenim);
  ThickLine(f, 10, 32, 4, 46, 2, kBlack);
  ThickLine(f, 10, 32, 4, 46, 1, kSkin);
  // The head, tilted back, with crossed-out eyes and the tongue out.
  OutlinedEllipse(f, 15, 20, 10, 9, kSkin, kBlack);
  OutlinedEllipse(f, 5, 22, 4, 3, kSkin, kBlack);
  for (int e = 0; e < 2; ++e) {
    const int ex = 11 + e * 8;
    Line(f, ex - 2, 15, ex + 2, 19, kBlack);
    Line(f, ex + 2, 15, ex - 2, 19, kBlack);
  }
  FillRect(f, 10, 25, 16, 26, kBlack);
  FillEllipse(f, 14, 28, 2, 2, kPink);
  // His spiky hair, at the back of the tilted head.
  FillPolygon(f, {{21, 12}, {28, 11}, {25, 16}, {30, 18}, {25, 21}, {28, 26}, {21, 26}}, kHair);
  // A bump with a plaster on it.
  OutlinedEllipse(f, 22, 11, 4, 3, kSkinShade, kBlack);
  FillRect(f, 19, 10, 25, 11, kWhite);
  FillRect(f, 21, 8, 23, 13, kWhite);
  // Little stars circling the head.
  const Point stars[] = {{4, 4}, {16, 1}, {30, 5}, {38, 14}};
  for (Point s : stars) {
    FillRect(f, s.x - 2, s.y, s.x + 2, s.y, kYellow);
    FillRect(f, s.x, s.y - 2, s.x, s.y + 2, kYellow);
  }
  return f;
}

// A parachute canopy with its cords; returns the row where the cords end.
int Canopy(Canvas& f, int widthRx, int height, uint8_t a, uint8_t b, int cordsTo) {
  const int cx = 23;
  FillEllipse(f, cx, height, widthRx + 1, height + 1, kBlack);
  FillEllipse(f, cx, height, widthRx, height, a);
  for (int stripe = -widthRx; stripe <= widthRx; stripe += 12)
    for (int y = 0; y <= height; ++y)
      for (int x = stripe; x < stripe + 6; ++x)
        if (At(f, cx + x, y) == a) Plot(f, cx + x, y, b);
  FillRect(f, 0, height + 1, 45, 2 * height + 2, kSheet);
  FillRect(f, cx - widthRx, height, cx + widthRx, height, kBlack);
  // Two cords on each side, down to the hands.
  Line(f, cx - widthRx + 1, height, cx - 9, cordsTo, kGrey);
  Line(f, cx - widthRx / 2, height, cx - 9, cordsTo, kGrey);
  Line(f, cx + widthRx / 2, height, cx + 9, cordsTo, kGrey);
  Line(f, cx + widthRx - 1, height, cx + 9, cordsTo, kGrey);
  return cordsTo;
}

// A small hanging person: head at (23, top), hands up at the cords' ends,
// one row below the head's top.
void Hanger(Canvas& f, int top, uint8_t shirt, uint8_t legs) {
  const int cx = 23;
  ThickLine(f, cx - 6, top + 10, cx - 9, top + 1, 1, kBlack);
  ThickLine(f, cx + 6, top + 10, cx + 9, top + 1, 1, kBlack);
  Line(f, cx - 6, top + 10, cx - 9, top + 1, kSkin);
  Line(f, cx + 6, top + 10, cx + 9, top + 1, kSkin);
  FillRect(f, cx - 7, top + 8, cx + 7, top + 20, kBlack);
  FillRect(f, cx - 6, top + 9, cx + 6, top + 19, shirt);
  FillRect(f, cx - 6, top + 20, cx - 1, top + 28, kBlack);
  FillRect(f, cx + 1, top + 20, cx + 6, top + 28, kBlack);
  FillRect(f, cx - 5, top + 20, cx - 2, top + 27, legs);
  FillRect(f, cx + 2, top + 20, cx + 5, top + 27, legs);
  OutlinedEllipse(f, cx, top + 3, 5, 5, kSkin, kBlack);
  FillRect(f, cx - 2, top + 2, cx - 2, top + 3, kBlack);
  FillRect(f, cx + 2, top + 2, cx + 2, top + 3, kBlack);
  Line(f, cx - 2, top + 6, cx + 2, top + 6, kBlack);
}

Canvas Medic() {
  Canvas f = MakeCanvas(kFigureWidth, kLeftActorLastRow + 1, kSheet);
  // A red canopy with a white cross.
  Canopy(f, 21, 13, kRed, kRed, 25);
  FillRect(f, 20, 3, 26, 11, kWhite);
  FillRect(f, 17, 6, 29, 8, kWhite);
  Hanger(f, 24, kWhite, kWhite);
  FillRect(f, 21, 36, 25, 38, kRed);
  FillRect(f, 22, 35, 24, 39, kRed);
  // The first-aid box in one hand.
  FillRect(f, 30, 38, 41, 46, kBlack);
  FillRect(f, 31, 39, 40, 45, kWhite);
  FillRect(f, 34, 40, 37, 44, kRed);
  FillRect(f, 32, 41, 39, 42, kRed);
  return f;
}

Canvas Sorry() {
  Canvas f = MakeCanvas(kFigureWidth, kRightActorLastRow + 1, kSheet);
  Canopy(f, 22, 18, kCanopyB, kCanopyA, 35);
  Hanger(f, 34, kRed, kDenim);
  FillRect(f, 4, 48, 42, 58, kBlack);
  FillRect(f, 5, 49, 41, 57, kText);
  DrawText(f, 12, 50, "OOPS", 1, 1, kBlack, 1);
  return f;
}

Canvas Pizza() {
  Canvas f = MakeCanvas(kFigureWidth, kMiddleActorLastRow + 1, kSheet);
  Canopy(f, 22, 18, kGreen, kWhite, 35);
  Hanger(f, 34, kShirt2, kDenimDark);
  // The delivery cap.
  FillRect(f, 17, 29, 29, 33, kBlack);
  FillRect(f, 18, 30, 28, 32, kRed);
  FillRect(f, 14, 32, 19, 33, kBlack);
  // A stack of pizza boxes held out in front, the top one labelled.
  for (int b = 0; b < 3; ++b) {
    FillRect(f, 6, 60 - 4 * b, 40, 64 - 4 * b, kBlack);
    FillRect(f, 7, 61 - 4 * b, 39, 63 - 4 * b, kWhite);
  }
  FillRect(f, 6, 46, 40, 55, kBlack);
  FillRect(f, 7, 47, 39, 54, kWhite);
  DrawText(f, 9, 47, "PIZZA", 1, 1, kRed, 1);
  return f;
}

}  // namespace

Canvas DrawFigureSheet() {
  Canvas c = MakeCanvas(kSheetWidth, kSheetHeight, kSheet);
  Blit(c, Victim(), kVictimX, kVictimY);
  Blit(c, Medic(), kLeftActorX, kLeftActorY);
  Blit(c, Pizza(), kMiddleX, kMiddleY);
  Blit(c, Sorry(), kRightX, kRightY);
  return c;
}

}  // namespace art
