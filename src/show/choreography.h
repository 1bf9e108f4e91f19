// The facts of the show that more than one place needs: the scenes,
// imagetool (which checks that the pictures suit these facts), the drawing
// program of the pictures and the tests all read them here, so each is
// written once. The pictures' places in images.dat are the image
// library's (image/pictures.h, read by the start-up check too). The scenes stay straight-line
// code; this only names their constants.
#pragma once

#include <cstdint>
#include <string_view>

#include "effects/lens.h"
#include "effects/sprite.h"
#include "image/pictures.h"

namespace choreography {

// ---- The pictures of images.dat: image/pictures.h -----------------------

// ---- Colours ------------------------------------------------------------

// Every text of the show. The effects' own colour roles are theirs:
// TransparentColor and MaskColor (effects/sprite.h), CrosshairColor
// (effects/lens.h).
inline constexpr uint8_t kTextColor = 10;

// ---- Sprite slots and what is cut out of the sheets into them ------------

struct SheetRect {
  int16_t x0, y0, x1, y1;  // inclusive; also a rectangle of the screen
};

// Walker frames 1 ... 3 from the walker sheet.
inline constexpr int kWalkerSlotCount = 3;
inline constexpr SheetRect kWalkerFrameRects[kWalkerSlotCount] = {
    {10, 2, 55, 78}, {79, 2, 124, 78}, {140, 2, 185, 78}};
// The figure sheet's four figures and their slots.
inline constexpr int kVictimSlot = 4;
inline constexpr int kMiddleActorSlot = 5;
inline constexpr int kLeftActorSlot = 6;
inline constexpr int kRightActorSlot = 7;
inline constexpr SheetRect kVictimRect = {1, 3, 55, 55};
inline constexpr SheetRect kLeftActorRect = {70, 3, 124, 55};
inline constexpr SheetRect kMiddleActorRect = {1, 63, 59, 133};
inline constexpr SheetRect kRightActorRect = {70, 63, 124, 133};
// The last frame rows drawn of each figure (the left actor drifting in a
// walk-by shows two rows fewer).
inline constexpr int16_t kVictimLastRow = 52;
inline constexpr int16_t kLeftActorLastRow = 52;
inline constexpr int16_t kLeftActorDriftLastRow = 50;
inline constexpr int16_t kMiddleActorLastRow = 70;
inline constexpr int16_t kRightActorLastRow = 70;
// Where the actors drift down: the column each stands in, the row it
// starts from when switched on, and the lowest row it drifts to.
inline constexpr int16_t kLeftActorX = 10;
inline constexpr int16_t kLeftActorStartY = 75;
inline constexpr int16_t kLeftActorLowestY = 150;
inline constexpr int16_t kRightActorX = 270;
inline constexpr int16_t kRightActorStartY = 5;
inline constexpr int16_t kRightActorLowestY = 130;
inline constexpr int16_t kMiddleActorX = 150;  // final tableau only, from row 0
inline constexpr int16_t kMiddleActorLowestY = 130;

// Where the victim figure is stamped, one more after each shot.
struct ScreenPoint {
  int16_t x, y;
};
inline constexpr ScreenPoint kVictimSpots[3] = {{20, 80}, {32, 65}, {10, 70}};

// ---- The walk-by -----------------------------------------------------------

inline constexpr int kWalkSteps = 15;
inline constexpr int kFramesPerStep = 4;
inline constexpr int kWaitsPerFrame = 5;
inline constexpr int kWalkFrames = kWalkSteps * kFramesPerStep;  // 60

// The walker's cadence: the slot shown in step 1 ... 15, by step mod 4.
inline constexpr int kWalkerSlotOfStep[4] = {1, 3, 2, 3};
constexpr int WalkerSlot(int step) { return kWalkerSlotOfStep[step % 4]; }
// He walks from right to left, 15 columns a step, at row 95, his frame
// rows 0 ... 60 drawn and 39 on masked.
constexpr int16_t WalkerX(int step) { return static_cast<int16_t>(275 - 15 * step); }
inline constexpr int16_t kWalkerY = 95;
inline constexpr int16_t kWalkerLastRow = 60;
// The band of the backdrop his masked rows can show in: frame rows
// kSpriteMaskRow ... kWalkerLastRow over every column he crosses (rows 134
// ... 155, columns 50 ... 305).
inline constexpr SheetRect kWalkerMaskBand = {
    WalkerX(kWalkSteps), static_cast<int16_t>(kWalkerY + kSpriteMaskRow),
    static_cast<int16_t>(WalkerX(1) + kSpriteDrawnColumns - 1),
    static_cast<int16_t>(kWalkerY + kWalkerLastRow)};

// The scope rides one column right of his left edge and climbs one row a
// frame from row 165, frame 1 ... 60 of the walk-by.
constexpr int16_t ScopeX(int step) { return static_cast<int16_t>(WalkerX(step) + 1); }
inline constexpr int16_t kScopeStartY = 165;
constexpr int16_t ScopeY(int frame) { return static_cast<int16_t>(kScopeStartY - frame); }

// ---- The texts -------------------------------------------------------------

struct TextLine {
  std::string_view text;
  int16_t x, y;
};

inline constexpr TextLine kTitle[2] = {{"KRANDOLITE", 84, 30}, {"PRESENTS", 100, 70}};
inline constexpr TextLine kCards[3][2] = {
    {{"THE VRASK", 90, 30}, {"COMPO!!", 110, 60}},
    {{"OUR FIRST", 90, 30}, {"VICTIM!!", 110, 60}},
    {{"DUKO", 135, 30}, {"FLANTO", 120, 60}},  // the first victim
};
inline constexpr TextLine kSecondVictimName[2] = {{"GASPIRO", 110, 30}, {"TUBBELS", 115, 60}};
inline constexpr TextLine kThirdVictimName[2] = {{"ZAM", 135, 30}, {"PORWICK", 100, 60}};

// The closing scroller: four lines a page, from row 50, 20 rows apart.
inline constexpr int16_t kScrollerX = 50;
constexpr int16_t ScrollerLineY(int k) { return static_cast<int16_t>(30 + 20 * k); }  // k = 1 ... 4

}  // namespace choreography
