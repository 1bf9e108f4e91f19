// libFuzzer target: a whole images.dat, as the programs meet one.
//
// Input: the file itself. Each run takes it through the start-up check's
// judging part (ImagesDatProblem, which decodes all six pictures),
// imagetool check's stream walker at the six picture offsets, and the six
// loads of the show (the first two with setPalette), each into a heap block
// of exactly 64000 bytes so that AddressSanitizer sees any write beside it.
// Findings besides crashes and sanitizer reports:
// - the start-up check and the walker disagree on whether a picture
//   starts at an offset (signature and screen descriptor);
// - the start-up check passes a picture whose load does not end at its end
//   code with width x height pixels;
// - a pixel changes outside the picture's columns or above its top row;
// - for a stream the walker passes with exactly width x height pixels on
//   the screen, a pixel changes outside the picture's rectangle.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/load_image.h"
#include "image/loader_state.h"
#include "picture_slots.h"
#include "placement.h"
#include "stream_walk.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  const auto fileSize = static_cast<int64_t>(size);
  const bool checkPassed = ImagesDatProblem(data, fileSize).empty();

  auto* screen = static_cast<uint8_t*>(std::malloc(kScreenBytes));
  for (int i = 0; i < imagetool::kPictureCount; ++i) {
    const int32_t offset = imagetool::kSlots[i].offset;
    const int32_t slot = imagetool::SlotSize(i);
    const int64_t limit = slot < 0 ? fileSize : offset + int64_t{slot};
    const imagetool::StreamWalk walk = imagetool::WalkStream(data, fileSize, offset, limit);

    const bool walkerSeesStart = !StartsWith(walk.error, "header beyond") &&
                                 !StartsWith(walk.error, "no GIF signature");
    const bool checkSeesStart = GifStartProblem(file, offset) == nullptr;
    if (walkerSeesStart != checkSeesStart) std::abort();
    if (checkPassed && !checkSeesStart) std::abort();

    std::memset(screen, fuzzing::kFill, kScreenBytes);
    const image_loader::Loaded loaded =
        image_loader::LoadFromBytes(data, fileSize, offset, screen, 0, 0, i < 2 ? 1 : 0);
    fuzzing::CheckPlacement(screen, 0, 0);
    const int64_t width = image_loader::LastX - image_loader::ImageLeft + 1;
    if (checkPassed && (!loaded.decoded.endCode ||
                        loaded.decoded.pixels != width * image_loader::ImageHeight))
      std::abort();
    const bool whole = walk.error.empty() && walk.width > 0 && walk.height > 0 &&
                       walk.left + walk.width <= kScreenWidth &&
                       walk.top + walk.height <= kScreenHeight &&
                       walk.pixels == int64_t{walk.width} * walk.height;
    if (whole)
      fuzzing::CheckChanged(screen, 0, 0, walk.left, walk.left + walk.width - 1, walk.top,
                            walk.top + walk.height - 1);
  }
  std::free(screen);
  std::fclose(file);
  return 0;
}
