// The backdrop: inside the hall. The big screen at the back carries every
// text of the show. The walker crosses the aisle between the back row and
// the front row of desks: his legs show over the aisle's floor (the mask
// colour) and are hidden by the front row's monitors, which stand nearer.
#include "palette.h"
#include "drawings.h"

namespace art {
namespace {

// The walker's legs are drawn over the mask colour only, in this band.
constexpr int kBandTop = choreography::kWalkerMaskBand.y0;
constexpr int kBandBottom = choreography::kWalkerMaskBand.y1;
constexpr int kBandLeft = choreography::kWalkerMaskBand.x0;
constexpr int kBandRight = choreography::kWalkerMaskBand.x1;

// A speaker cabinet with a grille of horizontal slats.
void Speaker(Canvas& c, int x0, int y0, int x1, int y1) {
  FillRect(c, x0, y0, x1, y1, kBlack);
  for (int y = y0 + 3; y <= y1 - 3; y += 2) FillRect(c, x0 + 3, y, x1 - 3, y, kGreyDark);
}

// A monitor facing the viewer: black casing, glowing screen, foot.
void Monitor(Canvas& c, int x0, int y0, int w, int h) {
  FillRect(c, x0, y0, x0 + w - 1, y0 + h - 1, kBlack);
  FillRect(c, x0 + 2, y0 + 2, x0 + w - 3, y0 + h - 4, kMonitorGlow);
  FillRect(c, x0 + w / 2 - 4, y0 + h, x0 + w / 2 + 3, y0 + h + 1, kBlack);
}

// A participant seen from behind: hair and shoulders.
void BackOfHead(Canvas& c, int x, int y, int r, uint8_t hair, uint8_t shirt) {
  FillRect(c, x - 2 * r, y + r, x + 2 * r, y + 3 * r, kBlack);
  FillRect(c, x - 2 * r + 1, y + r + 1, x + 2 * r - 1, y + 3 * r, shirt);
  FillEllipse(c, x, y, r + 1, r + 1, kBlack);
  FillEllipse(c, x, y, r, r, hair);
}

}  // namespace

Canvas DrawBackdrop() {
  Canvas c = MakeCanvas(320, 200, kWall);
  // Ceiling with a lighting truss and spots.
  FillRect(c, 0, 0, 319, 12, kWallDark);
  FillRect(c, 0, 8, 319, 9, kGreyDark);
  for (int x = 30; x < 320; x += 52) {
    FillRect(c, x - 2, 10, x + 2, 11, kPaleYellow);
  }

  // The projection screen: calm and dark where the texts go, and centred
  // on them: the lines of the title and the cards centre their ink at
  // columns 162 ... 172, so the screen's middle is column 166.
  FillRect(c, 57, 20, 275, 92, kBlack);
  FillRect(c, 59, 22, 273, 90, kScreenDark);

  // Speaker stacks either side.
  Speaker(c, 11, 26, 50, 58);
  Speaker(c, 11, 60, 50, 92);
  Speaker(c, 281, 26, 320, 58);
  Speaker(c, 281, 60, 320, 92);

  // The back row: monitors facing us, their users' heads in front of them.
  FillRect(c, 0, 94, 319, 133, kWallDark);
  // One monitor stands where the walker leaves the scope, so that the lens
  // enlarges its lit screen beside his face.
  for (int x = -18; x < 320; x += 46) Monitor(c, x, 97, 28, 20);
  FillRect(c, 0, 119, 319, 121, kTable);
  for (int x = -4; x < 320; x += 46) BackOfHead(c, x + 20, 112, 5, kHair, kGreyDark);
  FillRect(c, 0, 128, 319, 133, kTableDark);

  // The aisle. Outside the walker's band the floor is a colour of its own
  // that looks the same, so that only the band carries the mask colour.
  FillRect(c, 0, kBandTop, 319, kBandBottom, kFloor);
  FillRect(c, kBandLeft, kBandTop, kBandRight, kBandBottom, kAisle);

  // The front row, nearer than the aisle: big monitors on the desk, their
  // users' heads in front. The monitors' tops stand in the band and hide
  // the walker's legs; between them the legs show.
  for (int x = 118; x < 320; x += 70) Monitor(c, x, 140, 46, 24);
  Monitor(c, 0, 140, 40, 24);
  FillRect(c, 40, 156, 117, 158, kTable);
  FillRect(c, 0, 164, 319, 167, kTable);
  FillRect(c, 0, 168, 319, 199, kTableDark);
  const uint8_t shirts[] = {kShirt3, kShirt2, kBlue, kOrange};
  const uint8_t hair[] = {kHair, kBlack, kDarkBrown, kHair};
  const int frontHeads[] = {18, 141, 211, 281};
  for (int i = 0; i < 4; ++i) {
    const int x = frontHeads[i];
    FillRect(c, x - 20, 176, x + 20, 199, kBlack);
    FillRect(c, x - 19, 177, x + 19, 199, shirts[i]);
    FillRect(c, x - 12, 163, x + 12, 168, kBlack);
    FillRect(c, x - 11, 164, x + 11, 167, kSkinShade);
    FillRoundBox(c, x - 10, 151, x + 10, 175, 7, kBlack);
    FillRoundBox(c, x - 9, 152, x + 9, 174, 6, hair[i]);
  }
  // One of them wears a headset.
  const int h = frontHeads[2];
  FillRect(c, h - 11, 151, h + 11, 152, kBlack);
  FillRect(c, h - 12, 161, h - 9, 169, kRed);
  FillRect(c, h + 9, 161, h + 12, 169, kRed);
  return c;
}

}  // namespace art
