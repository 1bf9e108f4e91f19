#include <cstdio>

#include "commands.h"

int SheetCommand(int, char**) {
  std::fputs("imagetool: sheet is not built yet\n", stderr);
  return 1;
}
