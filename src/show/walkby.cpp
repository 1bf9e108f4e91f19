// The walk-by: the walker crosses the backdrop from right to left while the
// scope lens rides on him, climbing one row a frame, and the actors that
// have been switched on drift down the screen.
#include "effects/lens.h"
#include "effects/sprite.h"
#include "show.h"
#include "video/screens.h"

void WalkBy() {
  int16_t LensY = 165;  // every call starts the lens at the bottom again
  for (int16_t step = 1; step <= 15; ++step) {
    // Steps 1, 5, 9, 13 and 3, 7, 11, 15 show frame 3, steps 2, 6, 10, 14
    // frame 2 and steps 4, 8, 12 frame 1.
    static constexpr int kWalkerSlot[4] = {1, 3, 2, 3};
    const int walkerSlot = kWalkerSlot[step % 4];
    for (int frame = 1; frame <= 4; ++frame) {
      CopyScreen(BackgroundScreen, WorkScreen);
      const int16_t walkerX = static_cast<int16_t>(275 - 15 * step);
      DrawSprite(SpriteSlots[walkerSlot], walkerX, 95, 60, WorkScreen, true);
      WaitRetraces(5);
      LensY = static_cast<int16_t>(LensY - 1);
      if (LeftActorShown && step % 2 == 0 && LeftActorY < 150) ++LeftActorY;
      if (LeftActorShown) DrawSprite(SpriteSlots[6], 10, LeftActorY, 50, WorkScreen, false);
      if (RightActorShown) {
        if (RightActorY < 130) ++RightActorY;
        DrawSprite(SpriteSlots[7], 270, RightActorY, 70, WorkScreen, false);
      }
      // The lens comes last, so it magnifies the composed frame.
      DrawScope(static_cast<int16_t>(walkerX + 1), LensY, WorkScreen);
      CopyScreen(WorkScreen, Display);
    }
  }
}
