// imagetool's subcommands; each takes the arguments after its name and
// returns the exit code: 0 done, 1 failed (one line on standard error
// says why), 2 wrong arguments.
#pragma once

#include <cstdio>

int DecodeCommand(int argc, char** argv);
int BuildCommand(int argc, char** argv);
int CheckCommand(int argc, char** argv);
int SheetCommand(int argc, char** argv);

// False, after a line on standard error, when the argument called name is
// empty: an empty name is never taken to mean the current directory or a
// default file.
inline bool Given(const char* command, const char* name, const char* value) {
  if (*value) return true;
  std::fprintf(stderr, "imagetool %s: %s is empty\n", command, name);
  return false;
}
