#include <cstdio>

#include "commands.h"

int BuildCommand(int, char**) {
  std::fputs("imagetool: build is not built yet\n", stderr);
  return 1;
}
