// The closing scroller: the thank-you list, four lines at a time.
#include "show.h"

void RunClosingScroller() {}
