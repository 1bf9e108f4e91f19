// The closing scroller: the thank-you list moves up one line a page, four
// lines at a time, on a plain background.
#include <string_view>

#include "choreography.h"
#include "effects/font.h"
#include "show.h"
#include "video/palette.h"
#include "video/screens.h"

const std::string_view ScrollerLines[kScrollerLineCount + 1] = {
    "",  // lines are numbered from 1
    "",
    "",
    "",
    "***********",
    "OFCOURSE WE",
    "ARE ONLY KIDDING",
    "WE WOULD LIKE",
    "TO THANK THE",
    "BRISOLAN CREW",
    "FOR A GREAT",
    "WEEKEND",
    "THE BRISOLAN",
    "CREW ARE:",
    "ZAM PORWICK",
    "QUENTAR",
    "KORBELING",
    "DUKO FLANTO",
    "OBBE TRUMAX",
    "FELDOR",
    "SCHWALBO",
    "NILO BRACKENS",
    "ALDO VAN DEN",
    "GRUNTS",
    "BOKE VAN DROMEL",
    "GASPIRO TUBBELS",
    "ULKO BLANKEWERF",
    "DREMS DORNBAL",
    "HESKO KRAMBEL",
    "VEX PELTA",
};

void RunClosingScroller() {
  ClearBackground();
  for (int page = 1; page <= 26; ++page) {
    CopyScreen(BackgroundScreen, WorkScreen);
    for (int k = 1; k <= 4; ++k)
      DrawText(choreography::kScrollerX, choreography::ScrollerLineY(k), choreography::kTextColor,
               ScrollerLines[page + k - 1], WorkScreen);
    CopyScreen(WorkScreen, Display);
    WaitRetraces(35);
  }
  WaitRetraces(600);
}
