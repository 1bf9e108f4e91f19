// The victim scenes: three walk-bys and shots, then the final tableau.
#include "show.h"

void RunVictimScenes() {}
