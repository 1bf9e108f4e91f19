// The walker fails a stream only for what makes the loader show it other
// than as a GIF decoder would, or not at all; every failure says which.
// What the loader reads as a decoder does passes: extension blocks before
// the image (skipped), a local colour table (read; it sets the root codes),
// interlaced rows (placed pass by pass), data that do not begin with a
// clear code, and a full code table used on without a clear code.
#include "stream_walk.h"

#include <cstring>
#include <vector>

namespace imagetool {
namespace {

constexpr int kExtensionIntroducer = 0x21;
constexpr int kTrailer = 0x3B;
constexpr int kMaxCode = 4095;

int Word(const uint8_t* f, int64_t at) { return f[at] | (f[at + 1] << 8); }

}  // namespace

StreamWalk WalkStream(const uint8_t* f, int64_t size, int64_t offset, int64_t limit) {
  StreamWalk s;
  auto fail = [&s](const std::string& why) {
    s.error = why;
    return s;
  };
  if (offset < 0 || offset + 13 > size) return fail("header beyond the end of the file");
  if (std::memcmp(f + offset, "GIF87a", 6) != 0 && std::memcmp(f + offset, "GIF89a", 6) != 0)
    return fail("no GIF signature at the slot's start (the intro refuses to start)");
  const int packed = f[offset + 10];
  if (!(packed & 0x80))
    return fail("no global colour table (the loader reads one whatever the flag says)");
  s.globalBits = s.colourBits = (packed & 7) + 1;
  int64_t at = offset + 13 + (int64_t{3} << s.globalBits);

  // Extension blocks, skipped as the loader skips them: introducer, label,
  // sub-blocks up to a zero length.
  for (;;) {
    if (at >= size) return fail("image descriptor beyond the end of the file");
    if (f[at] != kExtensionIntroducer) break;
    at += 2;
    for (;;) {
      if (at >= size) return fail("an extension block runs past the end of the file");
      const int length = f[at++];
      if (length == 0) break;
      at += length;
    }
  }
  // The loader takes whatever byte comes here as the image separator and
  // reads on, so nothing else need be there.
  if (at + 11 > size) return fail("image descriptor beyond the end of the file");
  s.left = Word(f, at + 1);
  s.top = Word(f, at + 3);
  s.width = Word(f, at + 5);
  s.height = Word(f, at + 7);
  const int imagePacked = f[at + 9];
  s.localTable = (imagePacked & 0x80) != 0;
  s.interlaced = (imagePacked & 0x40) != 0;
  at += 10;
  if (s.localTable) {
    s.colourBits = (imagePacked & 7) + 1;
    at += int64_t{3} << s.colourBits;
    if (at >= size) return fail("local colour table runs past the end of the file");
  }
  const int minCodeSize = f[at++];
  if (minCodeSize < 2 || minCodeSize > 11)
    return fail("LZW minimum code size " + std::to_string(minCodeSize) +
                " (the loader decodes 2 ... 11)");
  // The loader tells root codes from table codes by the colour table's
  // size, so the root codes must cover the whole table.
  if (minCodeSize < s.colourBits)
    return fail("LZW minimum code size " + std::to_string(minCodeSize) + " below the " +
                std::to_string(s.colourBits) + " bits of the colour table");

  // Data bytes and where each lies in the file.
  std::vector<uint8_t> data;
  std::vector<int64_t> where;
  data.reserve(static_cast<size_t>(size - at));
  where.reserve(static_cast<size_t>(size - at));
  for (;;) {
    if (at >= size) return fail("data sub-blocks run past the end of the file");
    const int length = f[at++];
    if (length == 0) break;
    if (at + length > size) return fail("data sub-blocks run past the end of the file");
    for (int i = 0; i < length; ++i) {
      data.push_back(f[at + i]);
      where.push_back(at + i);
    }
    at += length;
  }
  s.end = at < size && f[at] == kTrailer ? at + 1 : at;

  const int clear = 1 << minCodeSize, endCode = clear + 1;
  const int rootLimit = 1 << s.colourBits;  // codes below it are colours
  int width = minCodeSize + 1, next = clear + 2, previous = -1;
  int64_t bit = 0;
  std::vector<int> length(kMaxCode + 1, 1);
  for (;;) {
    if (bit + width > static_cast<int64_t>(data.size()) * 8) return fail("no end code");
    int code = 0;
    for (int b = 0; b < width; ++b, ++bit)
      if (data[bit >> 3] & (1 << (bit & 7))) code |= 1 << b;
    if (code == endCode) {
      s.endCodeAt = where[(bit - 1) >> 3];
      break;
    }
    if (code == clear) {
      width = minCodeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      if (code >= rootLimit) return fail("a code after a clear code is not a colour of the table");
      s.pixels += 1;
      previous = code;
      continue;
    }
    if (code >= rootLimit && code < clear) return fail("a code for a colour beyond the table");
    if (code > next) return fail("a code beyond the code table");
    const int stringLength = code < next ? length[code] : length[previous] + 1;
    s.pixels += stringLength;
    if (next <= kMaxCode) length[next++] = length[previous] + 1;
    if (next >= (1 << width) && width < 12) ++width;
    previous = code;
  }
  if (s.endCodeAt >= limit) return fail("end code lies beyond the slot");
  return s;
}

}  // namespace imagetool
