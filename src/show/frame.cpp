// The program frame: takes every resource the show needs before graphics
// mode, runs the show, then releases, waits for the key and says goodbye.
#include <cstring>

#include "actors.h"
#include "effects/font.h"
#include "effects/lens.h"
#include "show.h"
#include "video/screens.h"

int RunProgram() {
  AllocSpriteSlots();
  GrabFont();  // still in text mode: the font is read from the adapter
  BuildLensTable(LensTable);
  AllocScreens();
  SetGraphicsMode();

  RunOpeningScenes();
  RunVictimScenes();
  RunClosingScroller();

  FreeSpriteSlots();
  WaitKey();
  SetTextMode();
  FreeScreens();
  static constexpr char kLineEnd[] = "\r\n";
  WriteStandardOutput(CreditLine, std::strlen(CreditLine));
  WriteStandardOutput(kLineEnd, 2);
  return 0;
}
