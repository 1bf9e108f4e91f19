// imagetool: makes and inspects the intro's images.dat.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "commands.h"
#include "files/output_file.h"
#include "files/program.h"

namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};

constexpr Command kCommands[] = {
    {"decode",
     "decode FILE OFFSET OUT      decode the GIF stream at byte OFFSET of FILE with the\n"
     "                              intro's loader; OUT gets 64000 screen bytes and 768\n"
     "                              palette bytes, or a PNG when it ends in .png\n",
     DecodeCommand},
    {"build", "build ASSETS_DIR OUT        encode the six pictures of ASSETS_DIR into OUT\n",
     BuildCommand},
    {"check", "check FILE                  check that FILE holds what the show relies on\n",
     CheckCommand},
    {"sheet", "sheet FILE OUT.png          draw the six pictures of FILE side by side\n",
     SheetCommand},
};

void Usage(std::FILE* out) {
  std::fprintf(out, "usage: %s COMMAND ARGS\n", program::Name().data());
  for (const Command& c : kCommands) std::fprintf(out, "  %s", c.usage);
  std::fputs(
      "Inputs must be regular files. OUT - is standard output; a FIFO or a\n"
      "character device (or a link to one) is written in place; any other OUT\n"
      "is written under a fresh name and renamed into place, and one that\n"
      "holds a directory, a link or a read-only file is refused. An OUT that\n"
      "is an input is refused with exit code 2.\n",
      out);
  std::fprintf(out, "%s COMMAND --help shows one command.\n", program::Name().data());
}

// code, or 1 after a line when what went to standard output was lost. A
// command that failed has said why already: its output is lost with it.
int Finish(const std::string& what, int code) {
  std::string error;
  if (outfile::CloseStandardOutput(&error) || code != 0) return code;
  std::fprintf(stderr, "%s: %s\n", what.c_str(), error.c_str());
  return 1;
}

bool IsHelp(const char* arg) { return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"); }

}  // namespace

int main(int argc, char** argv) {
  program::Start(argc, argv, "imagetool");
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const char* name = argv[1];
  if (IsHelp(name)) {
    Usage(stdout);
    return Finish(std::string(program::Name()), 0);
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(name, c.name) != 0) continue;
    if (argc == 3 && IsHelp(argv[2])) {
      std::fprintf(stdout, "usage: %s %s", program::Name().data(), c.usage);
      return Finish(Who(name), 0);
    }
    // No failure leaves as an exception: out of memory, say, is one line
    // and exit code 1 like any other.
    int code = 1;
    try {
      code = c.run(argc - 2, argv + 2);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", Who(name).c_str(), e.what());
    }
    // What went to standard output is the command's result: lost, it failed.
    return Finish(Who(name), code);
  }
  std::fprintf(stderr, "%s: unknown command %s\n", program::Name().data(),
               program::Quoted(name).c_str());
  Usage(stderr);
  return 2;
}
