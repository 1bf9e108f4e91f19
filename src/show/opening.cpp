// The opening scenes: the opening picture fades in from white and is pushed
// out by the second picture, the screen whitens, the group's name fades in
// over the backdrop, then three text cards, the last naming the first victim.
#include "choreography.h"
#include "effects/fader.h"
#include "effects/slide.h"
#include "image/load_image.h"
#include "show.h"
#include "video/palette.h"
#include "video/screens.h"

using namespace choreography;

// Holds the previous picture, blanks the palette, puts the backdrop and two
// fresh lines of text on the Display unseen, and brings the palette back.
void ShowTextCard(const TextLine (&lines)[2]) {
  WaitRetraces(120);
  PrepareFade(false);
  BlackoutPalette();
  WaitRetraces(20);
  CopyScreen(BackgroundScreen, Display);
  DrawTextLine(lines[0], Display);
  DrawTextLine(lines[1], Display);
  RestorePalette();
}

void RunOpeningScenes() {
  // Opening: both colour tables are loaded before anything is shown, so the
  // opening picture appears through the second picture's palette.
  LoadImage(WorkScreen, kOpeningPicture.offset, 0, 0, true);
  LoadImage(BackgroundScreen, kSecondPicture.offset, 0, 0, true);
  PrepareFade(true);
  CopyScreen(WorkScreen, Display);
  RunFade();
  WaitRetraces(300);
  SlideTransition();
  WaitRetraces(120);
  PrepareFade(false);
  FadeToWhite();

  // Title, drawn while every palette entry is white, fading in with the
  // backdrop.
  LoadImage(BackgroundScreen, kBackdrop.offset, 0, 0, false);
  CopyScreen(BackgroundScreen, Display);
  DrawTextLine(kTitle[0], Display);
  DrawTextLine(kTitle[1], Display);
  RunFade();

  // Text cards, the last naming the first victim.
  ShowTextCard(kCards[0]);
  ShowTextCard(kCards[1]);
  ShowTextCard(kCards[2]);
}
