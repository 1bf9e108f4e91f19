// The opening scenes: the opening picture fades in from white and is pushed
// out by the second picture, the screen whitens, the group's name fades in
// over the backdrop, then three text cards, the last naming the first victim.
#include "effects/fader.h"
#include "effects/font.h"
#include "effects/slide.h"
#include "image/load_image.h"
#include "show.h"
#include "video/palette.h"
#include "video/screens.h"

// Holds the previous picture, blanks the palette, puts the backdrop and two
// fresh lines of text on the Display unseen, and brings the palette back.
void ShowTextCard(const char* firstText, int16_t firstX, const char* secondText,
                  int16_t secondX) {
  WaitRetraces(120);
  PrepareFade(false);
  BlackoutPalette();
  WaitRetraces(20);
  CopyScreen(BackgroundScreen, Display);
  DrawText(firstX, 30, 10, firstText, Display);
  DrawText(secondX, 60, 10, secondText, Display);
  RestorePalette();
}

void RunOpeningScenes() {
  // Opening: both colour tables are loaded before anything is shown, so the
  // opening picture appears through the second picture's palette.
  LoadImage(WorkScreen, 0, 0, 0, true);
  LoadImage(BackgroundScreen, 4725, 0, 0, true);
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
  LoadImage(BackgroundScreen, 9691, 0, 0, false);
  CopyScreen(BackgroundScreen, Display);
  DrawText(84, 30, 10, "KRANDOLITE", Display);
  DrawText(100, 70, 10, "PRESENTS", Display);
  RunFade();

  // Text cards.
  ShowTextCard("THE VRASK", 90, "COMPO!!", 110);
  ShowTextCard("OUR FIRST", 90, "VICTIM!!", 110);
  ShowTextCard("DUKO", 135, "FLANTO", 120);
}
