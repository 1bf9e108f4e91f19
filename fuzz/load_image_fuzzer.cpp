// libFuzzer target: LoadImage over arbitrary file contents and offsets.
//
// Input: byte 0-1 the offset (little-endian, taken modulo the file's size
// plus 8, so that offsets past the end come up too), byte 2 xOffset and
// byte 3 yOffset (signed, so pictures hang over every edge), byte 4 bit 0
// setPalette; the rest is the file. The target Screen is a heap block of
// exactly 64000 bytes, so AddressSanitizer sees any write beside it; a
// pixel changed outside the picture's columns, or above its top row, is a
// finding too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/loader_state.h"
#include "placement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kPrefix = 5;
  if (size < kPrefix) return 0;
  std::vector<uint8_t> file(data + kPrefix, data + size);
  file.reserve(1);  // a valid pointer even for an empty file
  const int64_t offset = (data[0] | (data[1] << 8)) % static_cast<int64_t>(file.size() + 8);
  const auto xOffset = static_cast<int16_t>(static_cast<int8_t>(data[2]));
  const auto yOffset = static_cast<int16_t>(static_cast<int8_t>(data[3]));
  const uint8_t setPalette = data[4] & 1;

  std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
  if (!stream) return 0;
  auto* screen = static_cast<uint8_t*>(std::malloc(kScreenBytes));
  std::memset(screen, fuzzing::kFill, kScreenBytes);
  image_loader::LoadFromStream(stream, offset, screen, xOffset, yOffset, setPalette);
  fuzzing::CheckPlacement(screen, xOffset, yOffset);
  std::free(screen);
  std::fclose(stream);
  return 0;
}
