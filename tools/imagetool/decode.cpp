// imagetool decode FILE OFFSET OUT: one picture through the intro's own
// loader, into a Screen cleared to 0 with a palette cleared to 0. OUT gets
// the 64000 Screen bytes and the 768 palette bytes (6-bit r, g, b of
// entries 0 ... 255), or a PNG of the Screen through the palette when its
// name ends in .png. Any data decode with exit code 0; only an unopenable
// FILE, an OFFSET outside it or an unwritable OUT fail.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "hw/hw.h"
#include "image/load_image.h"
#include "pngframe/png_frame.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "imagetool decode: %s\n", message.c_str());
  return 1;
}

bool EndsWithPng(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

// Decimal, or hexadecimal with 0x; false for anything else.
bool ParseOffset(const char* text, long long* offset) {
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (!*text || *text == '-' || *text == '+') return false;
  char* end = nullptr;
  errno = 0;
  *offset = std::strtoll(text, &end, hex ? 16 : 10);
  return errno == 0 && end != text && *end == '\0';
}

}  // namespace

int DecodeCommand(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: imagetool decode FILE OFFSET OUT\n", stderr);
    return 2;
  }
  const std::string path = argv[0], out = argv[2];
  long long offset = 0;
  if (!ParseOffset(argv[1], &offset))
    return Fail(std::string("OFFSET must be a byte position, not '") + argv[1] + "'");

  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Fail("cannot open " + path + ": " + std::strerror(errno));
  struct stat info {};
  const bool statted = fstat(fileno(file), &info) == 0;
  const int statError = errno;
  std::fclose(file);
  if (!statted) return Fail("cannot read " + path + ": " + std::strerror(statError));
  if (S_ISDIR(info.st_mode)) return Fail("cannot read " + path + ": " + std::strerror(EISDIR));
  if (offset >= info.st_size || offset > INT32_MAX)
    return Fail("offset " + std::to_string(offset) + " lies outside " + path + " (" +
                std::to_string(info.st_size) + " bytes)");

  std::vector<uint8_t> screen(hw::kDisplayBytes, 0);
  for (int i = 0; i < hw::kPaletteEntries; ++i) hw::DacWrite(static_cast<uint8_t>(i), 0, 0, 0);
  LoadImageFile(path.c_str(), static_cast<int32_t>(offset), screen.data(), 0, 0, 1);
  std::vector<uint8_t> palette(3 * hw::kPaletteEntries);
  for (int i = 0; i < hw::kPaletteEntries; ++i)
    hw::DacRead(static_cast<uint8_t>(i), &palette[3 * i], &palette[3 * i + 1], &palette[3 * i + 2]);

  if (EndsWithPng(out)) {
    std::string error;
    if (!pngframe::WriteRgbPng(out, 320, 200, screen.data(), palette.data(), 1, 1, &error))
      return Fail(error);
    return 0;
  }
  std::FILE* output = std::fopen(out.c_str(), "wb");
  if (!output) return Fail("cannot write " + out + ": " + std::strerror(errno));
  const bool written = std::fwrite(screen.data(), 1, screen.size(), output) == screen.size() &&
                       std::fwrite(palette.data(), 1, palette.size(), output) == palette.size();
  if (std::fclose(output) != 0 || !written)
    return Fail("cannot write " + out + ": " + std::strerror(errno));
  return 0;
}
