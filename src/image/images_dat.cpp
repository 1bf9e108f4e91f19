// The start-up check of images.dat. LoadImage itself reports nothing, so a
// missing or short file would give a black show that still ends with exit
// code 0; the programs call this first and stop with a message instead.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/load_image.h"

namespace {

// The show's six pictures begin at these offsets; the last must lie inside
// the file.
constexpr long kLastPictureOffset = 20671;

}  // namespace

bool CheckImagesDat(const char* program, const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  int error = file ? 0 : errno;
  struct stat info {};
  if (file && fstat(fileno(file), &info) != 0) error = errno;
  if (file && !error && S_ISDIR(info.st_mode)) error = EISDIR;
  if (file) std::fclose(file);
  if (error) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", program, path, std::strerror(error));
    return false;
  }
  if (info.st_size <= kLastPictureOffset) {
    std::fprintf(stderr,
                 "%s: cannot read %s: file is %lld bytes, the show's pictures start up to "
                 "byte %ld\n",
                 program, path, static_cast<long long>(info.st_size),
                 kLastPictureOffset);
    return false;
  }
  return true;
}
