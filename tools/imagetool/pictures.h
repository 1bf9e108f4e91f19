// The six pictures of images.dat: where each stream begins and what it is
// called, shared by build, check and sheet.
#pragma once

#include <cstdint>

namespace imagetool {

inline constexpr int kPictureCount = 6;

struct PictureSlot {
  const char* name;
  int32_t offset;
};

// The show loads the pictures from these fixed byte offsets; a stream may use
// its slot up to the next picture's offset. The last slot runs to the end of
// the file.
inline constexpr PictureSlot kSlots[kPictureCount] = {
    {"opening picture", 0},  {"second picture", 4725}, {"backdrop", 9691},
    {"walker sheet", 14325}, {"shot picture", 16488},  {"figure sheet", 20671},
};

inline constexpr int kOpening = 0;
inline constexpr int kSecond = 1;
inline constexpr int kBackdrop = 2;
inline constexpr int kWalkerSheet = 3;
inline constexpr int kShot = 4;
inline constexpr int kFigureSheet = 5;

// Bytes available to picture i, or -1 for the last, open-ended slot.
constexpr int32_t SlotSize(int i) {
  return i + 1 < kPictureCount ? kSlots[i + 1].offset - kSlots[i].offset : -1;
}

// The colour of every text the show draws.
inline constexpr uint8_t kTextColour = 10;

}  // namespace imagetool
