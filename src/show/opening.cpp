// The opening scenes: the two pictures, the title and the three text cards.
#include "show.h"

void RunOpeningScenes() {}
