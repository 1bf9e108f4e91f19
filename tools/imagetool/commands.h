// imagetool's subcommands; each takes the arguments after its name and
// returns the exit code.
#pragma once

int DecodeCommand(int argc, char** argv);
int BuildCommand(int argc, char** argv);
int CheckCommand(int argc, char** argv);
int SheetCommand(int argc, char** argv);
