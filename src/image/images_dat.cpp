// images.dat as the programs use it: read once, before the show, checked,
// and kept in memory; every LoadImage reads that copy. LoadImage itself
// reports nothing, so a missing, unreadable or damaged file would give a
// black or garbled show that still ends with exit code 0; the programs call
// ReadImagesDat first and stop with one line instead. Deleting or changing
// the file once the show runs changes nothing.
//
// What it asks of the file, decided here: a regular file (opened without
// blocking, see regular_file.h) of at most kMaxInputFileBytes, long enough
// to hold the last picture's offset, and at each of the six offsets a
// picture that the loader decodes whole: a GIF signature and a whole
// header, data that end with the end code inside the file, exactly
// width x height pixels, and a rectangle that fits the Screen (the show
// loads every picture at offsets 0, 0). Each picture is decoded in full for
// this, into a Screen of its own and before graphics mode, where the
// machine clock does not run: the check costs the show nothing. Pictures of
// any size, with local colour tables or interlaced rows, still start the
// show.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/load_image.h"
#include "image/loader_state.h"
#include "image/pictures.h"
#include "files/program.h"
#include "files/regular_file.h"

namespace {

using choreography::kPictures;
constexpr int32_t kLastPictureOffset = choreography::kFigureSheet.offset;

// Signature (6 bytes) and logical screen descriptor (7 bytes).
constexpr int kGifStartBytes = 13;

// The copy LoadImage reads, and whether one has been taken.
std::vector<uint8_t> ImagesDat;
bool ImagesDatTaken = false;

std::string CurrentDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) return buffer;
  return ".";
}

// The file as the message names it: a relative name with the directory it
// was looked for in.
std::string Describe(const char* path) {
  if (path[0] == '/') return program::Quoted(path);
  return program::Quoted(path) + " in " + program::Quoted(CurrentDirectory());
}

// Why the got bytes (of 13 asked for) are not the start of a GIF stream.
const char* StartProblem(const uint8_t* start, int64_t got) {
  if (got <= 0) return "the file ends before it";
  if (got < 6 || std::memcmp(start, "GIF", 3) != 0 ||
      (std::memcmp(start + 3, "87a", 3) != 0 && std::memcmp(start + 3, "89a", 3) != 0))
    return "no GIF signature";
  if (got < kGifStartBytes) return "the file ends inside its screen descriptor";
  return nullptr;
}

std::string HeaderReason(image_loader::HeaderProblem problem) {
  using image_loader::HeaderProblem;
  switch (problem) {
    case HeaderProblem::kNone:
      return "";
    case HeaderProblem::kBeforeFile:
    case HeaderProblem::kCutShort:
      return "the file ends inside its header";
    case HeaderProblem::kCodeSize:
      return "LZW minimum code size " + std::to_string(image_loader::MinCodeSize) +
             " (the loader decodes 2 ... 11)";
    case HeaderProblem::kTableOverRoots:
      return "colour table of " + std::to_string(1 << image_loader::ColorBits) +
             " entries, more than LZW code size " + std::to_string(image_loader::MinCodeSize) +
             " has root codes";
  }
  return "";
}

}  // namespace

const char* GifStartProblem(std::FILE* file, int64_t offset) {
  if (offset < 0 || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
    return "the file ends before it";
  uint8_t start[kGifStartBytes];
  return StartProblem(start, static_cast<int64_t>(std::fread(start, 1, sizeof start, file)));
}

std::string PictureProblem(const uint8_t* bytes, int64_t size, std::string_view name,
                           int32_t offset) {
  const std::string where = std::string(name) + " at byte " + std::to_string(offset);
  const int64_t got = offset < size ? std::min<int64_t>(size - offset, kGifStartBytes) : 0;
  if (const char* problem = StartProblem(bytes + (got > 0 ? offset : 0), got))
    return "no " + where + ": " + problem;

  image_loader::OpenSource(bytes, size);
  const image_loader::HeaderProblem header = image_loader::ReadPictureHeader(offset, 0);
  if (header != image_loader::HeaderProblem::kNone) return where + ": " + HeaderReason(header);
  const int64_t width = image_loader::LastX - image_loader::ImageLeft + 1;
  const int64_t height = image_loader::ImageHeight;
  const int64_t left = image_loader::ImageLeft, top = image_loader::ImageTop;
  if (width <= 0 || height <= 0 || left + width > kScreenWidth || top + height > kScreenHeight)
    return where + ": " + std::to_string(width) + "x" + std::to_string(height) + " at (" +
           std::to_string(left) + ", " + std::to_string(top) + ") does not fit the " +
           std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + " Screen";
  uint8_t firstLength;
  if (!image_loader::ReadSourceByte(&firstLength))
    return where + ": " + HeaderReason(image_loader::HeaderProblem::kCutShort);
  image_loader::StartData(firstLength);
  std::vector<uint8_t> scratch(kScreenBytes, 0);
  const image_loader::Decoded decoded =
      image_loader::DecodeImage(scratch.data(), 0, 0, width * height);
  const std::string shape = std::to_string(width) + "x" + std::to_string(height);
  if (decoded.overLimit)
    return where + ": more than " + std::to_string(width * height) + " pixels for a " + shape +
           " picture";
  if (!decoded.endCode) return where + ": its data end without an end code";
  if (decoded.pixels != width * height)
    return where + ": " + std::to_string(decoded.pixels) + " pixels for a " + shape + " picture";
  return "";
}

std::string ImagesDatProblem(const uint8_t* bytes, int64_t size) {
  if (size <= kLastPictureOffset)
    return "file is " + std::to_string(size) + " bytes, the show's pictures start up to byte " +
           std::to_string(kLastPictureOffset);
  for (const choreography::Picture& picture : kPictures) {
    std::string problem = PictureProblem(bytes, size, picture.name, picture.offset);
    if (!problem.empty()) return problem;
  }
  return "";
}

bool ReadImagesDat(const char* program, const char* path) {
  std::string why;
  std::vector<uint8_t> bytes;
  if (!ReadInputFile(path, &bytes, &why)) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", program, Describe(path).c_str(), why.c_str());
    return false;
  }
  why = KeepImagesDat(std::move(bytes));
  if (!why.empty()) {
    std::fprintf(stderr, "%s: cannot use %s: %s\n", program, Describe(path).c_str(), why.c_str());
    return false;
  }
  return true;
}

std::string KeepImagesDat(std::vector<uint8_t>&& bytes) {
  std::string why = ImagesDatProblem(bytes.data(), static_cast<int64_t>(bytes.size()));
  if (!why.empty()) return why;
  ImagesDat = std::move(bytes);
  ImagesDatTaken = true;
  return "";
}

void LoadImage(Screen target, int16_t fileOffset, int16_t xOffset, int16_t yOffset,
               uint8_t setPalette) {
  if (!ImagesDatTaken) {
    // No program got here: a test running the show. The file of the
    // current directory, read once all the same.
    ReadInputFile("images.dat", &ImagesDat, nullptr);
    ImagesDatTaken = true;
  }
  // The offset is sign-extended: a negative one lies before the file.
  image_loader::LoadFromBytes(ImagesDat.data(), static_cast<int64_t>(ImagesDat.size()),
                              int64_t{fileOffset}, target, xOffset, yOffset, setPalette);
}
