// The walker sheet: three frames of a crew member walking to the left with a
// floppy disk held out in front. The scope's centre rides one column right of
// his left edge and climbs from his feet to his face, so his nose, the disk
// and his front foot reach the left edge of the frame.
#include "palette.h"
#include "pictures.h"

namespace art {
namespace {

constexpr int kFrameWidth = 46;
constexpr int kFrameHeight = 61;
// Frame left edges in the sheet picture (the sheet itself starts at column 10).
constexpr int kFrameLeft[3] = {0, 69, 130};

enum class Pose { kPassing, kLeftForward, kRightForward };

// One leg from hip to foot, with its sneaker pointing left.
void Leg(Canvas& c, int hip_x, int foot_x, uint8_t denim, uint8_t sole) {
  const int hip_y = 39, foot_y = 55;
  FillPolygon(c, {{hip_x - 4, hip_y}, {hip_x + 4, hip_y}, {foot_x + 4, foot_y}, {foot_x - 4, foot_y}},
              kBlack);
  FillPolygon(c, {{hip_x - 3, hip_y}, {hip_x + 3, hip_y}, {foot_x + 3, foot_y}, {foot_x - 3, foot_y}},
              denim);
  // Sneaker: toe to the left.
  FillRect(c, foot_x - 9, foot_y, foot_x + 5, foot_y + 5, kBlack);
  FillRect(c, foot_x - 8, foot_y + 1, foot_x + 4, foot_y + 3, kWhite);
  FillRect(c, foot_x - 8, foot_y + 4, foot_x + 4, foot_y + 4, sole);
}

void DrawFrame(Canvas& c, int ox, Pose pose) {
  Canvas f = MakeCanvas(kFrameWidth, kFrameHeight, kSheet);
  const int bob = pose == Pose::kPassing ? -1 : 0;
  // Far leg first (darker), then near leg.
  int far_foot = 22, near_foot = 20;
  if (pose == Pose::kLeftForward) {
    far_foot = 32;
    near_foot = 10;
  } else if (pose == Pose::kRightForward) {
    far_foot = 10;
    near_foot = 32;
  }
  Leg(f, 22, far_foot, kDenimDark, kRed);
  Leg(f, 20, near_foot, kDenim, kRed);

  // Back arm swings opposite to the near leg.
  const int back_hand_x = pose == Pose::kLeftForward ? 36 : (pose == Pose::kRightForward ? 24 : 30);
  ThickLine(f, 26, 26 + bob, back_hand_x, 35 + bob, 3, kBlack);
  ThickLine(f, 26, 26 + bob, back_hand_x, 35 + bob, 2, kSkinShade);

  // Body: a round T-shirt belly.
  FillEllipse(f, 22, 31 + bob, 13, 10, kBlack);
  FillEllipse(f, 22, 31 + bob, 12, 9, kRed);
  FillRect(f, 10, 39, 34, 40, kBlack);  // belt line above the jeans
  FillEllipse(f, 22, 31 + bob, 5, 4, kText);  // a print on the shirt
  FillEllipse(f, 22, 31 + bob, 3, 2, kRed);

  // Front arm held out with the floppy disk.
  ThickLine(f, 16, 26 + bob, 7, 29 + bob, 3, kBlack);
  ThickLine(f, 16, 26 + bob, 7, 29 + bob, 2, kSkin);
  FillRect(f, 0, 23 + bob, 8, 31 + bob, kBlack);
  FillRect(f, 1, 24 + bob, 7, 30 + bob, kBlue);
  FillRect(f, 2, 24 + bob, 5, 26 + bob, kGreyLight);
  FillRect(f, 2, 29 + bob, 6, 30 + bob, kWhite);

  // Head: big, round, with a big nose pointing the way.
  OutlinedEllipse(f, 21, 11 + bob, 10, 10, kSkin, kBlack);
  OutlinedEllipse(f, 7, 13 + bob, 6, 4, kSkin, kBlack);
  FillEllipse(f, 8, 12 + bob, 2, 1, kPink);
  // Spiky hair at the top and back.
  FillPolygon(f, {{12, 5 + bob}, {15, 0 + bob}, {19, 3 + bob}, {23, -1 + bob}, {26, 3 + bob},
                  {31, 1 + bob}, {31, 14 + bob}, {27, 12 + bob}, {24, 6 + bob}, {14, 7 + bob}},
              kHair);
  // Eye looking ahead, mouth with a grin.
  OutlinedEllipse(f, 15, 9 + bob, 3, 3, kWhite, kBlack);
  FillRect(f, 13, 8 + bob, 14, 10 + bob, kBlack);
  Line(f, 10, 18 + bob, 16, 19 + bob, kBlack);
  FillRect(f, 25, 10 + bob, 27, 13 + bob, kSkinShade);  // ear

  Blit(c, f, ox, 0);
}

}  // namespace

Canvas DrawWalkerSheet() {
  Canvas c = MakeCanvas(176, kFrameHeight, kSheet);
  // Slot 1 (sheet column 10), slot 2 (79), slot 3 (140, the passing pose
  // that every odd step shows).
  DrawFrame(c, kFrameLeft[0], Pose::kRightForward);
  DrawFrame(c, kFrameLeft[1], Pose::kLeftForward);
  DrawFrame(c, kFrameLeft[2], Pose::kPassing);
  return c;
}

}  // namespace art
