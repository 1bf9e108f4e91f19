// The program frame: takes every resource the show needs before graphics
// mode, runs the show, then releases, waits for the key and says goodbye.
#include <cstring>

#include "effects/font.h"
#include "effects/lens.h"
#include "hw/hw.h"
#include "show.h"
#include "video/heap.h"
#include "video/palette.h"
#include "video/screens.h"

SpriteFrame SpriteSlots[kSpriteSlotCount + 1] = {};
bool LeftActorShown = false;
bool RightActorShown = false;
int16_t LeftActorY = 0;
int16_t RightActorY = 0;
int16_t MiddleActorY = 0;

void WaitRetraces(uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) WaitRetrace();
}

int RunProgram() {
  RightActorShown = false;
  LeftActorShown = false;
  for (int slot = 1; slot <= kSpriteSlotCount; ++slot)
    SpriteSlots[slot] = static_cast<SpriteFrame>(HeapAlloc(kSpriteFrameBytes));
  GrabFont();  // still in text mode: the font is read from the adapter
  BuildLensTable(LensTable);
  AllocScreens();
  SetGraphicsMode();

  RunOpeningScenes();
  RunVictimScenes();
  RunClosingScroller();

  for (int slot = 1; slot <= kSpriteSlotCount; ++slot) {
    HeapFree(SpriteSlots[slot]);
    SpriteSlots[slot] = nullptr;
  }
  WaitKey();
  SetTextMode();
  FreeScreens();
  static constexpr char kLineEnd[] = "\r\n";
  hw::ConsoleWrite(CreditLine, std::strlen(CreditLine));
  hw::ConsoleWrite(kLineEnd, 2);
  return 0;
}
