// The six pictures of images.dat as build, check and sheet go through them:
// the show's own picture table (image/pictures.h) by index.
#pragma once

#include <cstdint>

#include "show/choreography.h"

namespace imagetool {

inline constexpr int kPictureCount = choreography::kPictureCount;

struct PictureSlot {
  const char* name;
  int32_t offset;
};

constexpr PictureSlot Slot(int i) {
  return {choreography::kPictures[i].name.data(), choreography::kPictures[i].offset};
}

// The show loads the pictures from these fixed byte offsets; a stream may use
// its slot up to the next picture's offset. The last slot runs to the end of
// the file.
inline constexpr PictureSlot kSlots[kPictureCount] = {Slot(0), Slot(1), Slot(2),
                                                      Slot(3), Slot(4), Slot(5)};

inline constexpr int kOpening = 0;
inline constexpr int kSecond = 1;
inline constexpr int kBackdrop = 2;
inline constexpr int kWalkerSheet = 3;
inline constexpr int kShot = 4;
inline constexpr int kFigureSheet = 5;

// Bytes available to picture i, or -1 for the last, open-ended slot.
constexpr int32_t SlotSize(int i) {
  return choreography::kPictures[i].slotBytes > 0 ? choreography::kPictures[i].slotBytes : -1;
}

}  // namespace imagetool
