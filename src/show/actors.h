// The sprite slots and the actors: small figures that, once switched on,
// drift down the screen a row at a time to their lowest rows. This file
// owns them; the scenes switch the actors on, drift and draw them.
#pragma once

#include <cstdint>

#include "effects/sprite.h"
#include "video/screens.h"

// Seven sprite slots, numbered 1 ... 7 (index 0 is unused), one SpriteFrame
// each, allocated at start-up and released at shutdown.
inline constexpr int kSpriteSlotCount = 7;
extern SpriteFrame SpriteSlots[kSpriteSlotCount + 1];

// The actors' slots, columns, first and lowest rows: show/choreography.h.
// Written here alone; the scenes read them.
extern bool LeftActorShown;   // after the first shot
extern bool RightActorShown;  // after the second shot
extern int16_t LeftActorY;
extern int16_t RightActorY;
extern int16_t MiddleActorY;  // final tableau only

// Takes the seven slots from the heap (ending the run if it is exhausted)
// and switches both actors off; releases the slots again.
void AllocSpriteSlots();
void FreeSpriteSlots();

// Switches an actor on at its first row (after its shot).
void ShowLeftActor();
void ShowRightActor();

// One row down, unless the actor is at its lowest row already.
void DriftLeftActor();
void DriftRightActor();
void DriftMiddleActor();

// Draws an actor at its column and current row, frame rows 0 ... lastRow.
void DrawLeftActor(int16_t lastRow, Screen screen);
void DrawRightActor(Screen screen);
void DrawMiddleActor(Screen screen);
