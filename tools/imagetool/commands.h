// imagetool's subcommands; each takes the arguments after its name and
// returns the exit code: 0 done, 1 failed (one line on standard error
// says why), 2 wrong arguments.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "files/program.h"

int DecodeCommand(int argc, char** argv);
int BuildCommand(int argc, char** argv);
int CheckCommand(int argc, char** argv);
int SheetCommand(int argc, char** argv);

// "NAME COMMAND", the head of a command's lines (NAME: the name the program
// was run under).
inline std::string Who(const char* command) {
  return std::string(program::Name()) + " " + command;
}

// False, after a line on standard error, when the argument called name is
// empty: an empty name is never taken to mean the current directory or a
// default file.
inline bool Given(const char* command, const char* name, const char* value) {
  if (*value) return true;
  std::fprintf(stderr, "%s: %s is empty\n", Who(command).c_str(), name);
  return false;
}

// False, after a line on standard error, when an output is one of the
// inputs or another output (by what the names lead to: see
// outfile::FindClash); the command then ends with 2 before any work.
inline bool NoClash(const char* command, const std::vector<std::string>& inputs,
                    const std::vector<std::string>& outputs) {
  const std::string clash = outfile::FindClash(inputs, outputs);
  if (clash.empty()) return true;
  std::fprintf(stderr, "%s: %s\n", Who(command).c_str(), clash.c_str());
  return false;
}
