// imagetool decode FILE OFFSET OUT: one picture through the intro's own
// loader, into a Screen cleared to 0 with a palette cleared to 0. OUT gets
// the 64000 Screen bytes and the 768 palette bytes (6-bit r, g, b of
// entries 0 ... 255), or a PNG of the Screen through the palette when its
// name ends in .png. FILE must be a regular file with the start of a GIF
// stream at OFFSET (its signature and screen descriptor); whatever follows
// decodes, as the loader makes of it, with exit code 0. An OFFSET that is
// not a plain number, an unusable FILE or OUT, or no GIF stream at OFFSET
// fail.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "files/program.h"
#include "files/output_file.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "image/load_image.h"
#include "files/regular_file.h"
#include "files/png_frame.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", Who("decode").c_str(), message.c_str());
  return 1;
}

bool EndsWithPng(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

// Decimal, or hexadecimal with 0x; nothing before or after the digits (no
// sign, no blank) and no value past the range.
bool ParseOffset(const char* text, long long* offset) {
  if (!std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex && !std::isxdigit(static_cast<unsigned char>(text[2]))) return false;
  char* end = nullptr;
  errno = 0;
  *offset = std::strtoll(text, &end, hex ? 16 : 10);
  return errno == 0 && *end == '\0';
}

}  // namespace

int DecodeCommand(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s decode FILE OFFSET OUT\n", program::Name().data());
    return 2;
  }
  if (!Given("decode", "FILE", argv[0]) || !Given("decode", "OUT", argv[2])) return 2;
  const std::string path = argv[0], out = argv[2];
  long long offset = 0;
  if (!ParseOffset(argv[1], &offset))
    return Fail(std::string("OFFSET must be a byte position, not '") + argv[1] + "'");
  if (!NoClash("decode", {path}, {out})) return 2;
  std::string error;
  if (!outfile::CheckOutput(out, &error)) return Fail(error);

  std::FILE* file = OpenRegularFile(path.c_str(), &error);
  if (!file) return Fail("cannot read " + program::Quoted(path) + ": " + error);
  std::fseek(file, 0, SEEK_END);
  const long long size = std::ftell(file);
  const char* problem = offset < size ? GifStartProblem(file, offset) : nullptr;
  std::fclose(file);
  if (offset >= size || offset > INT32_MAX)
    return Fail("offset " + std::to_string(offset) + " lies outside " + program::Quoted(path) + " (" +
                std::to_string(size) + " bytes)");
  if (problem)
    return Fail("no GIF stream at byte " + std::to_string(offset) + " of " + program::Quoted(path) + ": " + problem);

  std::vector<uint8_t> screen(hw::kDisplayBytes, 0);
  for (int i = 0; i < hw::kPaletteEntries; ++i) hw::DacWrite(static_cast<uint8_t>(i), 0, 0, 0);
  LoadImageFile(path.c_str(), static_cast<int32_t>(offset), screen.data(), 0, 0, 1);
  std::vector<uint8_t> palette(3 * hw::kPaletteEntries);
  for (int i = 0; i < hw::kPaletteEntries; ++i)
    hw::DacRead(static_cast<uint8_t>(i), &palette[3 * i], &palette[3 * i + 1], &palette[3 * i + 2]);

  if (EndsWithPng(out)) {
    if (!pngframe::WriteRgbPng(out, hw::kScreenWidth, hw::kScreenHeight, screen.data(),
                               palette.data(), 1, 1, &error))
      return Fail(error);
    return 0;
  }
  std::vector<uint8_t> bytes = screen;
  bytes.insert(bytes.end(), palette.begin(), palette.end());
  if (!outfile::WriteOutput(out, bytes.data(), bytes.size(), &error)) return Fail(error);
  return 0;
}
