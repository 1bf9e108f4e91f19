// The start-up check of images.dat. LoadImage itself reports nothing, so a
// missing, unreadable or damaged file would give a black or garbled show
// that still ends with exit code 0; the programs call this first and stop
// with one line instead.
//
// What it asks of the file, decided here: a regular file (opened without
// blocking, see regular_file.h), long enough to hold the last picture's
// offset, and at each of the six offsets the start of a GIF stream: a
// signature and a whole logical screen descriptor. Nothing past the screen
// descriptor is judged, so pictures of other sizes, with local colour
// tables or interlaced rows, still start the show.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "image/load_image.h"
#include "image/pictures.h"
#include "files/regular_file.h"

namespace {

using choreography::kPictures;
constexpr int32_t kLastPictureOffset = choreography::kFigureSheet.offset;

// Signature (6 bytes) and logical screen descriptor (7 bytes).
constexpr int kGifStartBytes = 13;

std::string CurrentDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) return buffer;
  return ".";
}

// The file as the message names it: a relative name with the directory it
// was looked for in.
std::string Describe(const char* path) {
  if (path[0] == '/') return path;
  return std::string(path) + " in " + CurrentDirectory();
}

}  // namespace

const char* GifStartProblem(std::FILE* file, int64_t offset) {
  if (offset < 0 || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
    return "the file ends before it";
  uint8_t start[kGifStartBytes];
  const size_t got = std::fread(start, 1, sizeof start, file);
  if (got == 0) return "the file ends before it";
  if (got < 6 || std::memcmp(start, "GIF", 3) != 0 ||
      (std::memcmp(start + 3, "87a", 3) != 0 && std::memcmp(start + 3, "89a", 3) != 0))
    return "no GIF signature";
  if (got < sizeof start) return "the file ends inside its screen descriptor";
  return nullptr;
}

std::string ImagesDatProblem(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return std::strerror(errno);
  const long size = std::ftell(file);
  if (size < 0) return std::strerror(errno);
  if (size <= kLastPictureOffset)
    return "file is " + std::to_string(size) + " bytes, the show's pictures start up to byte " +
           std::to_string(kLastPictureOffset);
  for (const choreography::Picture& picture : kPictures) {
    if (const char* problem = GifStartProblem(file, picture.offset))
      return "no " + std::string(picture.name) + " at byte " + std::to_string(picture.offset) +
             ": " + problem;
  }
  return "";
}

bool CheckImagesDat(const char* program, const char* path) {
  std::string why;
  std::FILE* file = OpenRegularFile(path, &why);
  if (!file) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", program, Describe(path).c_str(), why.c_str());
    return false;
  }
  why = ImagesDatProblem(file);
  std::fclose(file);
  if (!why.empty()) {
    std::fprintf(stderr, "%s: cannot use %s: %s\n", program, Describe(path).c_str(), why.c_str());
    return false;
  }
  return true;
}
