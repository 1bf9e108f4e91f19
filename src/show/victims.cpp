// The victim scenes: three walk-bys, each ended by a shot; after each shot a
// victim figure is stamped on the backdrop and the next victim is named;
// after the third the final tableau lets all figures settle.
#include "actors.h"
#include "choreography.h"
#include "effects/sprite.h"
#include "image/load_image.h"
#include "show.h"
#include "video/palette.h"
#include "video/screens.h"

using namespace choreography;

namespace {

void Capture(int slot, const SheetRect& r) {
  CaptureSprite(SpriteSlots[slot], WorkScreen, r.x0, r.y0, r.x1, r.y1);
}

// The victim figure of shot 1 ... 3 where it lies.
void DrawVictim(int shot, Screen screen) {
  const ScreenPoint& at = kVictimSpots[shot - 1];
  DrawSprite(SpriteSlots[kVictimSlot], at.x, at.y, kVictimLastRow, screen, false);
}

}  // namespace

// The shot picture bursts onto the visible screen as it decodes; the plain
// backdrop then replaces whatever names and figures the background held.
void FireShot() {
  WaitRetraces(5);
  LoadImage(Display, kShotPicture.offset, 0, 0, false);
  WaitRetraces(30);
  LoadImage(BackgroundScreen, kBackdrop.offset, 0, 0, false);
}

void WalkAndFire() {
  DrawLeftActor(kLeftActorLastRow, Display);
  WalkBy();
  FireShot();
}

void RunVictimScenes() {
  // First victim.
  CopyScreen(Display, BackgroundScreen);
  LoadImage(WorkScreen, kWalkerSheet.offset, 0, 0, false);
  for (int frame = 0; frame < kWalkerSlotCount; ++frame) Capture(1 + frame, kWalkerFrameRects[frame]);
  WalkBy();
  LoadImage(WorkScreen, kFigureSheet.offset, 0, 0, false);
  Capture(kVictimSlot, kVictimRect);
  Capture(kLeftActorSlot, kLeftActorRect);
  Capture(kMiddleActorSlot, kMiddleActorRect);
  Capture(kRightActorSlot, kRightActorRect);
  FireShot();

  // Second victim.
  CopyScreen(BackgroundScreen, WorkScreen);
  ShowLeftActor();
  DrawVictim(1, WorkScreen);
  CopyScreen(WorkScreen, Display);
  WaitRetraces(20);
  DrawTextLine(kSecondVictimName[0], Display);
  DrawTextLine(kSecondVictimName[1], Display);
  CopyScreen(Display, BackgroundScreen);
  WalkAndFire();

  // Third victim.
  CopyScreen(BackgroundScreen, WorkScreen);
  DrawVictim(1, WorkScreen);
  DrawVictim(2, WorkScreen);
  ShowRightActor();
  CopyScreen(WorkScreen, Display);
  WaitRetraces(20);
  DrawTextLine(kThirdVictimName[0], Display);
  DrawTextLine(kThirdVictimName[1], Display);
  CopyScreen(Display, BackgroundScreen);
  DrawRightActor(Display);
  WalkAndFire();

  // Final tableau: the victims lie where they fell and the actors drift to
  // their last rows.
  for (int pass = 1; pass <= 180; ++pass) {
    WaitRetrace();
    CopyScreen(BackgroundScreen, WorkScreen);
    DrawLeftActor(kLeftActorLastRow, WorkScreen);
    DrawVictim(1, WorkScreen);
    DrawVictim(2, WorkScreen);
    DrawVictim(3, WorkScreen);
    DriftLeftActor();
    DrawLeftActor(kLeftActorDriftLastRow, WorkScreen);
    DriftRightActor();
    DrawRightActor(WorkScreen);
    DriftMiddleActor();
    DrawMiddleActor(WorkScreen);
    CopyScreen(WorkScreen, Display);
  }
}
