// The walker sheet: three frames of a crew member walking to the left with a
// floppy disk held out in front. The scope's centre rides one column right of
// his left edge and climbs from his feet to his face, so his nose, the disk
// and his front foot reach the left edge of the frame.
#include "palette.h"
#include "drawings.h"

namespace art {
namespace {

using namespace choreography;

// Each frame as much as the walk-by draws of it: 46 columns, frame rows 0
// ... 60. The sheet starts where the first frame is cut out (column 10);
// each frame lies where its slot is cut out.
constexpr int kFrameWidth = kSpriteDrawnColumns;
constexpr int kFrameHeight = kWalkerLastRow + 1;
constexpr int kSheetLeft = kWalkerFrameRects[0].x0;
constexpr int kFrameLeft[3] = {kWalkerFrameRects[0].x0 - kSheetLeft,
                               kWalkerFrameRects[1].x0 - kSheetLeft,
                               kWalkerFrameRects[2].x0 - kSheetLeft};
constexpr int kSheetWidth = kFrameLeft[2] + kFrameWidth;

enum class Pose { kPassing, kLeftForward, kRightForward };

// A sneaker with its toe to the left, heel at (heelX, soleY).
void Shoe(Canvas& c, int heelX, int soleY, int length) {
  const int toe = heelX - length;
  FillRect(c, toe + 2, soleY - 5, heelX, soleY, kBlack);
  FillEllipse(c, toe + 3, soleY - 2, 3, 3, kBlack);
  FillRect(c, toe + 3, soleY - 4, heelX - 1, soleY - 2, kWhite);
  FillEllipse(c, toe + 3, soleY - 3, 2, 1, kWhite);
  FillRect(c, toe + 2, soleY - 1, heelX - 1, soleY - 1, kRed);
}

// One leg through its knee; the trouser leg is outlined.
void Leg(Canvas& c, Point hip, Point knee, Point ankle, uint8_t denim) {
  ThickLine(c, hip.x, hip.y, knee.x, knee.y, 4, kBlack);
  ThickLine(c, knee.x, knee.y, ankle.x, ankle.y, 4, kBlack);
  ThickLine(c, hip.x, hip.y, knee.x, knee.y, 3, denim);
  ThickLine(c, knee.x, knee.y, ankle.x, ankle.y, 3, denim);
}

void DrawFrame(Canvas& c, int ox, Pose pose) {
  Canvas f = MakeCanvas(kFrameWidth, kFrameHeight, kSheet);
  const int bob = pose == Pose::kPassing ? 0 : 1;
  // The legs: far leg first (darker), then the near one. In the passing
  // pose the near knee comes up high, a bouncy cartoon step.
  switch (pose) {
    case Pose::kPassing:
      Leg(f, {23, 40}, {22, 48}, {21, 54}, kDenimDark);
      Shoe(f, 26, 60, 16);
      Leg(f, {18, 40}, {9, 45}, {11, 51}, kDenim);
      Shoe(f, 16, 56, 15);
      break;
    case Pose::kLeftForward:
      Leg(f, {23, 40}, {27, 47}, {32, 53}, kDenimDark);
      Shoe(f, 40, 59, 14);
      Leg(f, {18, 40}, {13, 47}, {10, 54}, kDenim);
      Shoe(f, 15, 60, 15);
      break;
    case Pose::kRightForward:
      Leg(f, {23, 40}, {16, 47}, {11, 54}, kDenimDark);
      Shoe(f, 16, 60, 15);
      Leg(f, {18, 40}, {24, 47}, {30, 53}, kDenim);
      Shoe(f, 38, 59, 14);
      break;
  }

  // Back arm swings opposite to the near leg.
  const int backHandX = pose == Pose::kLeftForward ? 37 : (pose == Pose::kRightForward ? 27 : 33);
  ThickLine(f, 27, 24 + bob, backHandX, 34 + bob, 3, kBlack);
  ThickLine(f, 27, 24 + bob, backHandX, 34 + bob, 2, kRed);
  FillEllipse(f, backHandX, 35 + bob, 3, 3, kBlack);
  FillEllipse(f, backHandX, 35 + bob, 2, 2, kSkin);

  // Body: a round T-shirt belly over the jeans.
  FillEllipse(f, 21, 31 + bob, 13, 11, kBlack);
  FillEllipse(f, 21, 31 + bob, 12, 10, kRed);
  FillRect(f, 12, 39, 31, 41, kBlack);
  FillRect(f, 13, 40, 30, 40, kDenim);
  // A star printed on the shirt.
  FillPolygon(f,
              {{21, 25 + bob},
               {23, 29 + bob},
               {27, 29 + bob},
               {24, 32 + bob},
               {25, 36 + bob},
               {21, 33 + bob},
               {17, 36 + bob},
               {18, 32 + bob},
               {15, 29 + bob},
               {19, 29 + bob}},
              kYellow);

  // Front arm held out with a floppy disk: the show's precious release.
  ThickLine(f, 15, 25 + bob, 8, 30 + bob, 3, kBlack);
  ThickLine(f, 15, 25 + bob, 8, 30 + bob, 2, kRed);
  FillRect(f, 0, 26 + bob, 10, 36 + bob, kBlack);
  FillRect(f, 1, 27 + bob, 9, 35 + bob, kBlue);
  // Shutter and label on the side he holds, the disk's blue towards the
  // scope.
  FillRect(f, 5, 27 + bob, 8, 29 + bob, kGreyLight);
  FillRect(f, 5, 32 + bob, 8, 35 + bob, kWhite);
  FillEllipse(f, 9, 31 + bob, 2, 2, kSkin);  // thumb over the disk's edge

  // Head: big and round, with the profile of a keen face in front; the
  // scope's centre climbs his front edge (frame column 1) and rests on his
  // nose at the shot. Drawn on its own, one column wider on the left so that
  // the outline reaches the frame's first column, and outlined, so that the
  // lens enlarges a light face with a clean curved edge, not a dark mass.
  Canvas head = MakeCanvas(kFrameWidth + 1, 27, kSheet);
  FillEllipse(head, 17, 12, 11, 11, kSkin);
  FillPolygon(head,
              {{6, 2}, {3, 6}, {2, 9}, {1, 10}, {1, 16}, {4, 17}, {4, 19}, {3, 21}, {4, 24},
               {9, 25}, {17, 22}, {17, 2}},
              kSkin);
  // Ginger hair: a quiff over the brow, down to his front edge, and a tuft
  // at the back.
  FillPolygon(head,
              {{1, 3}, {6, 0}, {25, 0}, {29, 5}, {30, 12}, {26, 15}, {24, 8}, {13, 6}, {7, 7},
               {1, 10}},
              kGinger);
  OutlineAgainst(head, kSkin, kSheet, kBlack);
  OutlineAgainst(head, kGinger, kSheet, kBlack);
  // Eye looking ahead, ear, and a grin.
  OutlinedEllipse(head, 10, 9, 2, 2, kWhite, kBlack);
  FillRect(head, 8, 9, 9, 10, kBlack);
  Line(head, 21, 12, 21, 16, kSkinShade);
  Line(head, 22, 12, 22, 16, kSkinShade);
  Line(head, 5, 19, 9, 20, kBlack);
  Line(head, 9, 20, 11, 18, kBlack);
  Blit(f, head, -1, bob, kSheet);

  Blit(c, f, ox, 0);
}

}  // namespace

Canvas DrawWalkerSheet() {
  Canvas c = MakeCanvas(kSheetWidth, kFrameHeight, kSheet);
  // Slot 1 (sheet column 10), slot 2 (79), slot 3 (140, the passing pose
  // that every odd step shows).
  DrawFrame(c, kFrameLeft[0], Pose::kRightForward);
  DrawFrame(c, kFrameLeft[1], Pose::kLeftForward);
  DrawFrame(c, kFrameLeft[2], Pose::kPassing);
  return c;
}

}  // namespace art
