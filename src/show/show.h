// The show sequence: program frame, scenes and the state they share.
#pragma once

#include <cstdint>

#include "effects/sprite.h"

// Seven sprite slots, numbered 1 ... 7 (index 0 is unused), one SpriteFrame
// each, allocated at start-up and released at shutdown.
inline constexpr int kSpriteSlotCount = 7;
extern SpriteFrame SpriteSlots[kSpriteSlotCount + 1];

// The actors: small figures that drift down the screen after the shots.
extern bool LeftActorShown;   // slot 6 at column 10, after the first shot
extern bool RightActorShown;  // slot 7 at column 270, after the second shot
extern int16_t LeftActorY;    // never past 150
extern int16_t RightActorY;   // never past 130
extern int16_t MiddleActorY;  // slot 5 at column 150, final tableau only; never past 130

// The credit line written after the show: 37 characters, the last a blank.
inline constexpr char CreditLine[] = "Krandolite at the Vrask compo. Bye!! ";
static_assert(sizeof(CreditLine) - 1 == 37 && CreditLine[36] == ' ');

// count calls of WaitRetrace in a row (count >= 1).
void WaitRetraces(uint16_t count);

// The whole run: start-up, the show, shutdown. Returns the exit code (0).
int RunProgram();

// The three parts of the show, in the order the frame calls them.
void RunOpeningScenes();
void RunVictimScenes();
void RunClosingScroller();
