// The walk-by: the walker crosses the backdrop from right to left while the
// scope lens rides on him, climbing one row a frame, and the actors that
// have been switched on drift down the screen.
#include "actors.h"
#include "choreography.h"
#include "effects/lens.h"
#include "effects/sprite.h"
#include "show.h"
#include "video/palette.h"
#include "video/screens.h"

using namespace choreography;

void WalkBy() {
  // The lens row follows the frame of this call, 1 ... 60, so every call
  // starts the lens at the bottom again.
  int walkFrame = 0;
  for (int16_t step = 1; step <= kWalkSteps; ++step) {
    const int walkerSlot = WalkerSlot(step);
    for (int frame = 1; frame <= kFramesPerStep; ++frame) {
      ++walkFrame;
      CopyScreen(BackgroundScreen, WorkScreen);
      const int16_t walkerX = WalkerX(step);
      DrawSprite(SpriteSlots[walkerSlot], walkerX, kWalkerY, kWalkerLastRow, WorkScreen, true);
      WaitRetraces(kWaitsPerFrame);
      // The left actor drifts on even steps only, the right one every frame.
      if (LeftActorShown && step % 2 == 0) DriftLeftActor();
      if (LeftActorShown) DrawLeftActor(kLeftActorDriftLastRow, WorkScreen);
      if (RightActorShown) {
        DriftRightActor();
        DrawRightActor(WorkScreen);
      }
      // The lens comes last, so it magnifies the composed frame.
      DrawScope(ScopeX(step), ScopeY(walkFrame), WorkScreen);
      CopyScreen(WorkScreen, Display);
    }
  }
}
