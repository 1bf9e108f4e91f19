// The show's six pictures in images.dat: where each GIF stream begins and
// how much room it has. The start-up check, the scenes (through
// show/choreography.h), imagetool and the drawing program read them here.
#pragma once

#include <cstdint>
#include <string_view>

namespace choreography {

struct Picture {
  std::string_view name;
  int32_t offset;     // where its GIF stream begins
  int32_t slotBytes;  // room up to the next picture; 0 for the last, open-ended
};

inline constexpr Picture kOpeningPicture = {"opening picture", 0, 4725};
inline constexpr Picture kSecondPicture = {"second picture", 4725, 4966};
inline constexpr Picture kBackdrop = {"backdrop", 9691, 4634};
inline constexpr Picture kWalkerSheet = {"walker sheet", 14325, 2163};
inline constexpr Picture kShotPicture = {"shot picture", 16488, 4183};
inline constexpr Picture kFigureSheet = {"figure sheet", 20671, 0};

// In file order.
inline constexpr Picture kPictures[] = {kOpeningPicture, kSecondPicture, kBackdrop,
                                        kWalkerSheet,    kShotPicture,   kFigureSheet};
inline constexpr int kPictureCount = 6;

constexpr bool SlotsFollowEachOther() {
  for (int i = 0; i + 1 < kPictureCount; ++i)
    if (kPictures[i].offset + kPictures[i].slotBytes != kPictures[i + 1].offset) return false;
  return kPictures[kPictureCount - 1].slotBytes == 0;
}
static_assert(SlotsFollowEachOther());

}  // namespace choreography
