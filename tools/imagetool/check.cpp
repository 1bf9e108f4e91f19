#include <cstdio>

#include "commands.h"

int CheckCommand(int, char**) {
  std::fputs("imagetool: check is not built yet\n", stderr);
  return 1;
}
