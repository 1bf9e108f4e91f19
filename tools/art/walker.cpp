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
  FillRect(f, 3, 27 + bob, 7, 29 + bob, kGreyLight);
  FillRect(f, 2, 32 + bob, 8, 35 + bob, kWhite);
  FillEllipse(f, 9, 31 + bob, 2, 2, kSkin);  // thumb over the disk's edge

  // Head: big and round, with a big nose pointing the way.
  OutlinedEllipse(f, 21, 12 + bob, 9, 9, kSkin, kBlack);
  OutlinedEllipse(f, 7, 13 + bob, 6, 4, kSkin, kBlack);
  FillEllipse(f, 6, 12 + bob, 2, 1, kPink);
  // Spiky hair at the top and back.
  FillPolygon(f,
              {{13, 6 + bob},
               {15, 0 + bob},
               {19, 4 + bob},
               {22, 0 + bob},
               {25, 3 + bob},
               {30, 1 + bob},
               {30, 14 + bob},
               {27, 12 + bob},
               {25, 7 + bob},
               {14, 8 + bob}},
              kHair);
  // Eye looking ahead, and a grin.
  OutlinedEllipse(f, 15, 8 + bob, 3, 3, kWhite, kBlack);
  FillRect(f, 13, 8 + bob, 14, 9 + bob, kBlack);
  Line(f, 10, 18 + bob, 15, 19 + bob, kBlack);
  Line(f, 15, 19 + bob, 17, 17 + bob, kBlack);
  FillEllipse(f, 26, 12 + bob, 2, 2, kSkinShade);  // ear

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
