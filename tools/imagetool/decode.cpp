#include <cstdio>

#include "commands.h"

int DecodeCommand(int, char**) {
  std::fputs("imagetool: decode is not built yet\n", stderr);
  return 1;
}
