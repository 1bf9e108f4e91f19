// The show sequence: program frame, scenes and the state they share.
#pragma once

#include <cstdint>
#include <string_view>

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

// Steps of the show that are sequences of their own.
void ShowTextCard(const char* firstText, int16_t firstX, const char* secondText,
                  int16_t secondX);
void WalkBy();
void FireShot();
void WalkAndFire();

// The thank-you list, lines 1 ... 29 (entry 0 unused); lines 1 ... 3 are
// empty, none is longer than 30 characters.
inline constexpr int kScrollerLineCount = 29;
extern const std::string_view ScrollerLines[kScrollerLineCount + 1];
