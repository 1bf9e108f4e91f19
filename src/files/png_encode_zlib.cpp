#include "files/png_encode_zlib.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace pngframe {
namespace {

constexpr size_t kIdatBytes = 8192;  // libpng's compression buffer: one IDAT chunk each

void Put32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

// Appends one chunk: its length, type, data and CRC.
void PutChunk(std::vector<uint8_t>* out, const char type[5], const uint8_t* data, size_t length) {
  const size_t start = out->size();
  out->resize(start + 12 + length);
  uint8_t* chunk = out->data() + start;
  Put32(chunk, static_cast<uint32_t>(length));
  std::memcpy(chunk + 4, type, 4);
  if (length > 0) std::memcpy(chunk + 8, data, length);
  const uLong crc = crc32(0L, chunk + 4, static_cast<uInt>(length + 4));
  Put32(chunk + 8 + length, static_cast<uint32_t>(crc));
}

// A filtered byte's weight in the filter choice: its magnitude read as signed.
size_t Weight(uint8_t v) { return v < 128 ? v : 256u - v; }

int Paeth(int a, int b, int c) {
  const int p = b - c;
  const int q = a - c;
  const int pa = std::abs(p), pb = std::abs(q), pc = std::abs(p + q);
  return (pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c;
}

// Filter type t of row (n bytes, bpp bytes a pixel) over the row above
// (zeros for the first) into out; returns the weight of the result.
size_t FilterRow(int t, const uint8_t* row, const uint8_t* above, size_t n, size_t bpp,
                 uint8_t* out) {
  size_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = above[i];
    const int c = i >= bpp ? above[i - bpp] : 0;
    int predicted = 0;
    switch (t) {
      case 1: predicted = a; break;
      case 2: predicted = b; break;
      case 3: predicted = (a + b) / 2; break;
      case 4: predicted = Paeth(a, b, c); break;
      default: break;
    }
    out[i] = static_cast<uint8_t>((row[i] - predicted) & 0xff);
    sum += Weight(out[i]);
  }
  return sum;
}

// The zlib header's window field narrowed to the smallest window that holds
// size bytes, for data of at most 16 KiB (libpng's optimizeCmf).
void NarrowWindowField(uint8_t* header, size_t size) {
  if (size > 16384) return;
  unsigned cmf = header[0];
  if ((cmf & 0x0f) != 8 || (cmf & 0xf0) > 0x70) return;
  unsigned cinfo = cmf >> 4;
  unsigned half = 1u << (cinfo + 7);
  if (size > half) return;
  do {
    half >>= 1;
    --cinfo;
  } while (cinfo > 0 && size <= half);
  cmf = (cmf & 0x0f) | (cinfo << 4);
  header[0] = static_cast<uint8_t>(cmf);
  unsigned flg = header[1] & 0xe0;
  flg += 0x1f - ((cmf << 8) + flg) % 0x1f;
  header[1] = static_cast<uint8_t>(flg);
}

}  // namespace

bool EncodePngWithZlib(const PngLayout& layout, const uint8_t* rows, size_t rowStride,
                       std::vector<uint8_t>* png) {
  if (layout.width < 1 || layout.height < 1 || layout.width > (1 << 24) ||
      layout.height > (1 << 24))
    return false;
  if (layout.palette && (!layout.table || layout.colours < 1 || layout.colours > 256))
    return false;
  const size_t bpp = layout.palette ? 1 : 3;
  const size_t rowBytes = static_cast<size_t>(layout.width) * bpp;
  const size_t height = static_cast<size_t>(layout.height);

  // Filters: the one set, else none for palette pictures and all five for
  // RGB; less those that would only look at a row above (one row) or a
  // pixel to the left (one column) that is not there.
  if (layout.filter > 4) return false;
  unsigned filters = layout.filter >= 0 ? 1u << layout.filter  // bit t: filter type t
                     : layout.palette   ? 1u
                                        : 0x1fu;
  if (height == 1) filters &= ~((1u << 2) | (1u << 3) | (1u << 4));
  if (layout.width == 1) filters &= ~((1u << 1) | (1u << 3) | (1u << 4));
  if (filters == 0) filters = 1u;

  // The filtered image: each row its filter type, then its bytes.
  std::vector<uint8_t> data(height * (rowBytes + 1));
  std::vector<uint8_t> zeros(rowBytes, 0), best(rowBytes), trial(rowBytes);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* row = rows + y * rowStride;
    const uint8_t* above = y > 0 ? rows + (y - 1) * rowStride : zeros.data();
    int chosen = -1;
    size_t smallest = 0;
    for (int t = 0; t < 5; ++t) {
      if (!(filters & (1u << t))) continue;
      const size_t sum = FilterRow(t, row, above, rowBytes, bpp, trial.data());
      if (chosen < 0 || sum < smallest) {
        chosen = t;
        smallest = sum;
        best.swap(trial);
      }
    }
    uint8_t* out = &data[y * (rowBytes + 1)];
    out[0] = static_cast<uint8_t>(chosen);
    std::memcpy(out + 1, best.data(), rowBytes);
  }

  // libpng's zlib settings, the window made no larger than small data needs.
  int windowBits = 15;
  if (data.size() <= 16384) {
    unsigned half = 1u << (windowBits - 1);
    while (data.size() + 262 <= half) {
      half >>= 1;
      --windowBits;
    }
  }
  if (windowBits == 8) windowBits = 9;  // zlib refuses a 256-byte window
  const int strategy = layout.strategy >= 0 ? layout.strategy
                       : filters == 1u        ? Z_DEFAULT_STRATEGY
                                              : Z_FILTERED;
  z_stream z{};
  if (deflateInit2(&z, layout.level, Z_DEFLATED, windowBits, 8, strategy) != Z_OK) return false;
  std::vector<uint8_t> stream(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = data.data();
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = stream.data();
  z.avail_out = static_cast<uInt>(stream.size());
  const int result = deflate(&z, Z_FINISH);
  const size_t compressed = stream.size() - z.avail_out;
  deflateEnd(&z);
  if (result != Z_STREAM_END || compressed < 2) return false;
  NarrowWindowField(stream.data(), data.size());

  static constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  png->assign(kSignature, kSignature + 8);
  uint8_t header[13];
  const uint32_t w = static_cast<uint32_t>(layout.width), h = static_cast<uint32_t>(layout.height);
  const uint8_t fields[13] = {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
                              static_cast<uint8_t>(w >> 8),  static_cast<uint8_t>(w),
                              static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                              static_cast<uint8_t>(h >> 8),  static_cast<uint8_t>(h),
                              8, static_cast<uint8_t>(layout.palette ? 3 : 2), 0, 0, 0};
  std::memcpy(header, fields, sizeof header);
  PutChunk(png, "IHDR", header, sizeof header);
  if (layout.palette)
    PutChunk(png, "PLTE", layout.table, static_cast<size_t>(layout.colours) * 3);
  for (size_t at = 0; at < compressed; at += kIdatBytes)
    PutChunk(png, "IDAT", stream.data() + at,
             compressed - at < kIdatBytes ? compressed - at : kIdatBytes);
  PutChunk(png, "IEND", nullptr, 0);
  return true;
}

}  // namespace pngframe
