// The show sequence: program frame, scenes and the state they share.
#pragma once

#include <cstdint>
#include <string_view>

#include "actors.h"
#include "choreography.h"
#include "effects/font.h"
#include "video/screens.h"

// The credit line written after the show: 37 characters, the last a blank.
inline constexpr char CreditLine[] = "Krandolite at the Vrask compo. Bye!! ";
static_assert(sizeof(CreditLine) - 1 == 37 && CreditLine[36] == ' ');

// One line of text where the show puts it, in the text colour.
inline void DrawTextLine(const choreography::TextLine& line, Screen screen) {
  DrawText(line.x, line.y, choreography::kTextColor, line.text, screen);
}

// The whole run: start-up, the show, shutdown. Returns the exit code (0).
int RunProgram();

// The three parts of the show, in the order the frame calls them.
void RunOpeningScenes();
void RunVictimScenes();
void RunClosingScroller();

// Steps of the show that are sequences of their own.
void ShowTextCard(const choreography::TextLine (&lines)[2]);
void WalkBy();
void FireShot();
void WalkAndFire();

// The thank-you list, lines 1 ... 29 (entry 0 unused); lines 1 ... 3 are
// empty, none is longer than 30 characters.
inline constexpr int kScrollerLineCount = 29;
extern const std::string_view ScrollerLines[kScrollerLineCount + 1];
