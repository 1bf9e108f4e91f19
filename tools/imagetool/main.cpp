// imagetool: makes and inspects the intro's images.dat.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "usage: imagetool COMMAND ARGS\n"
      "  decode FILE OFFSET OUT      decode the GIF stream at byte OFFSET of FILE with the\n"
      "                              intro's loader; OUT gets 64000 screen bytes and 768\n"
      "                              palette bytes, or a PNG when it ends in .png\n"
      "  build ASSETS_DIR OUT        encode the six pictures of ASSETS_DIR into OUT\n"
      "  check FILE                  check that FILE holds what the show relies on\n"
      "  sheet FILE OUT.png          draw the six pictures of FILE side by side\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const char* command = argv[1];
  if (!std::strcmp(command, "--help") || !std::strcmp(command, "-h")) {
    Usage(stdout);
    return 0;
  }
  if (!std::strcmp(command, "decode")) return DecodeCommand(argc - 2, argv + 2);
  if (!std::strcmp(command, "build")) return BuildCommand(argc - 2, argv + 2);
  if (!std::strcmp(command, "check")) return CheckCommand(argc - 2, argv + 2);
  if (!std::strcmp(command, "sheet")) return SheetCommand(argc - 2, argv + 2);
  std::fprintf(stderr, "imagetool: unknown command '%s'\n", command);
  Usage(stderr);
  return 2;
}
