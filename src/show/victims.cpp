// The victim scenes: three walk-bys, each ended by a shot; after each shot a
// victim figure is stamped on the backdrop and the next victim is named;
// after the third the final tableau lets all figures settle.
#include "effects/font.h"
#include "effects/sprite.h"
#include "image/load_image.h"
#include "show.h"
#include "video/palette.h"
#include "video/screens.h"

// The shot picture bursts onto the visible screen as it decodes; the plain
// backdrop then replaces whatever names and figures the background held.
void FireShot() {
  WaitRetraces(5);
  LoadImage(Display, 16488, 0, 0, false);
  WaitRetraces(30);
  LoadImage(BackgroundScreen, 9691, 0, 0, false);
}

void WalkAndFire() {
  DrawSprite(SpriteSlots[6], 10, LeftActorY, 52, Display, false);
  WalkBy();
  FireShot();
}

void RunVictimScenes() {
  // First victim.
  CopyScreen(Display, BackgroundScreen);
  LoadImage(WorkScreen, 14325, 0, 0, false);
  CaptureSprite(SpriteSlots[1], WorkScreen, 10, 2, 55, 78);
  CaptureSprite(SpriteSlots[2], WorkScreen, 79, 2, 124, 78);
  CaptureSprite(SpriteSlots[3], WorkScreen, 140, 2, 185, 78);
  WalkBy();
  LoadImage(WorkScreen, 20671, 0, 0, false);
  CaptureSprite(SpriteSlots[4], WorkScreen, 1, 3, 55, 55);
  CaptureSprite(SpriteSlots[6], WorkScreen, 70, 3, 124, 55);
  CaptureSprite(SpriteSlots[5], WorkScreen, 1, 63, 59, 133);
  CaptureSprite(SpriteSlots[7], WorkScreen, 70, 63, 124, 133);
  FireShot();

  // Second victim.
  CopyScreen(BackgroundScreen, WorkScreen);
  LeftActorShown = true;
  LeftActorY = 75;
  DrawSprite(SpriteSlots[4], 20, 80, 52, WorkScreen, false);
  CopyScreen(WorkScreen, Display);
  WaitRetraces(20);
  DrawText(110, 30, 10, "GASPIRO", Display);
  DrawText(115, 60, 10, "TUBBELS", Display);
  CopyScreen(Display, BackgroundScreen);
  WalkAndFire();

  // Third victim.
  CopyScreen(BackgroundScreen, WorkScreen);
  DrawSprite(SpriteSlots[4], 20, 80, 52, WorkScreen, false);
  DrawSprite(SpriteSlots[4], 32, 65, 52, WorkScreen, false);
  RightActorShown = true;
  RightActorY = 5;
  CopyScreen(WorkScreen, Display);
  WaitRetraces(20);
  DrawText(135, 30, 10, "ZAM", Display);
  DrawText(100, 60, 10, "PORWICK", Display);
  CopyScreen(Display, BackgroundScreen);
  DrawSprite(SpriteSlots[7], 270, RightActorY, 70, Display, false);
  WalkAndFire();

  // Final tableau: the victims lie where they fell and the actors drift to
  // their last rows.
  for (int pass = 1; pass <= 180; ++pass) {
    WaitRetrace();
    CopyScreen(BackgroundScreen, WorkScreen);
    DrawSprite(SpriteSlots[6], 10, LeftActorY, 52, WorkScreen, false);
    DrawSprite(SpriteSlots[4], 20, 80, 52, WorkScreen, false);
    DrawSprite(SpriteSlots[4], 32, 65, 52, WorkScreen, false);
    DrawSprite(SpriteSlots[4], 10, 70, 52, WorkScreen, false);
    if (LeftActorY < 150) ++LeftActorY;
    DrawSprite(SpriteSlots[6], 10, LeftActorY, 50, WorkScreen, false);
    if (RightActorY < 130) ++RightActorY;
    DrawSprite(SpriteSlots[7], 270, RightActorY, 70, WorkScreen, false);
    if (MiddleActorY < 130) ++MiddleActorY;
    DrawSprite(SpriteSlots[5], 150, MiddleActorY, 70, WorkScreen, false);
    CopyScreen(WorkScreen, Display);
  }
}
