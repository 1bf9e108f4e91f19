/*
 * Holds the sprite slots and the actors' positions. AllocSpriteSlots must run before anything is
 * drawn; after that the Show functions set a start row, the Drift functions move it and the Draw
 * functions pass it to DrawSprite. Neither drifting nor drawing looks at the shown flags, so the
 * caller has to test them.
 */
#include "actors.h"

#include "choreography.h"
#include "video/heap.h"

SpriteFrame SpriteSlots[kSpriteSlotCount + 1] = {};
bool LeftActorShown = false;
bool RightActorShown = false;
int16_t LeftActorY = 0;
int16_t RightActorY = 0;
int16_t MiddleActorY = 0;

namespace {

// Stops at lowest: the left actor, started at row 75, reaches 150 after 75 calls and then stays.
void Drift(int16_t& row, int16_t lowest) {
  if (row < lowest) ++row;
}

}  // namespace

void AllocSpriteSlots() {
  // The actors as the program starts them (the middle one is never placed:
  // it drifts down from the top), also for a second run in one process.
  RightActorShown = false;
  LeftActorShown = false;
  LeftActorY = RightActorY = MiddleActorY = 0;
  // Slots count from 1, so entry 0 stays null.
  for (int slot = 1; slot <= kSpriteSlotCount; ++slot)
    SpriteSlots[slot] = static_cast<SpriteFrame>(HeapAlloc(kSpriteFrameBytes));
}

void FreeSpriteSlots() {
  for (int slot = 1; slot <= kSpriteSlotCount; ++slot) {
    HeapFree(SpriteSlots[slot]);
    // Cleared so that no slot keeps a pointer to released memory.
    SpriteSlots[slot] = nullptr;
  }
}

void ShowLeftActor() {
  LeftActorShown = true;
  LeftActorY = choreography::kLeftActorStartY;
}

void ShowRightActor() {
  RightActorShown = true;
  RightActorY = choreography::kRightActorStartY;
}

void DriftLeftActor() { Drift(LeftActorY, choreography::kLeftActorLowestY); }
void DriftRightActor() { Drift(RightActorY, choreography::kRightActorLowestY); }
void DriftMiddleActor() { Drift(MiddleActorY, choreography::kMiddleActorLowestY); }

// The last row is the caller's choice, as the left actor has two: 52, or 50 while drifting in a
// walk-by.
void DrawLeftActor(int16_t lastRow, Screen screen) {
  DrawSprite(SpriteSlots[choreography::kLeftActorSlot], choreography::kLeftActorX, LeftActorY,
             lastRow, screen, false);
}

void DrawRightActor(Screen screen) {
  DrawSprite(SpriteSlots[choreography::kRightActorSlot], choreography::kRightActorX, RightActorY,
             choreography::kRightActorLastRow, screen, false);
}

void DrawMiddleActor(Screen screen) {
  DrawSprite(SpriteSlots[choreography::kMiddleActorSlot], choreography::kMiddleActorX,
             MiddleActorY, choreography::kMiddleActorLastRow, screen, false);
}
