#include "picture.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if INTRO_CRC_ZLIB
#include <zlib.h>
#endif

namespace hw {
namespace {

constexpr int kPaletteBytes = 3 * kPaletteEntries;
constexpr int kRowBytes = kScreenWidth * 3;

// One palette as 256 entries r | g << 8 | b << 16, which are the bytes r,
// g, b in memory order (little-endian), so that pixels pack by shifts.
struct RgbTable {
  uint32_t entry[kPaletteEntries];
};

// One palette entry (6-bit r, g, b) as r | g << 8 | b << 16 of 8-bit levels.
inline uint32_t PackedColour(const uint8_t* entry6) {
  return uint32_t{ExpandComponent(entry6[0] & 63)} | uint32_t{ExpandComponent(entry6[1] & 63)} << 8 |
         uint32_t{ExpandComponent(entry6[2] & 63)} << 16;
}

void MakeTable(const uint8_t* palette6, RgbTable* table) {
  for (int i = 0; i < kPaletteEntries; ++i) table->entry[i] = PackedColour(palette6 + 3 * i);
}

// Four pixels to their 12 bytes of RGB: the four table entries (r, g, b, 0
// each) packed into one 8-byte and one 4-byte store, so that nothing
// after the 12 bytes is touched.
static_assert(std::endian::native == std::endian::little);
inline void ConvertFour(const uint8_t* pixels, const uint32_t* colours, uint8_t* out) {
  const uint64_t a = colours[pixels[0]], b = colours[pixels[1]];
  const uint64_t c = colours[pixels[2]], d = colours[pixels[3]];
  const uint64_t low = a | b << 24 | c << 48;                    // r0 g0 b0 r1 g1 b1 r2 g2
  const uint32_t high = static_cast<uint32_t>(c >> 16 | d << 8);  // b2 r3 g3 b3
  std::memcpy(out, &low, 8);
  std::memcpy(out + 8, &high, 4);
}

// One row of indices to 960 bytes of RGB.
void ConvertRow(const uint8_t* pixels, const uint32_t* colours, uint8_t* out) {
  static_assert(kScreenWidth % 4 == 0);
  for (int x = 0; x < kScreenWidth; x += 4) ConvertFour(pixels + x, colours, out + 3 * x);
}

// A row drawn through the same palette as before: only the groups of eight
// pixels that changed (a sprite or the scope moves across a few columns of
// a row) are converted; 32 pixels alike are passed over at once.
void ConvertChangedGroups(const uint8_t* now, const uint8_t* before, const uint32_t* colours,
                          uint8_t* out) {
  static_assert(kScreenWidth % 32 == 0);
  const auto differ = [&](int at) {
    uint64_t a, b;
    std::memcpy(&a, now + at, 8);
    std::memcpy(&b, before + at, 8);
    return a ^ b;
  };
  for (int x = 0; x < kScreenWidth; x += 32) {
    const uint64_t d0 = differ(x), d1 = differ(x + 8), d2 = differ(x + 16), d3 = differ(x + 24);
    if ((d0 | d1 | d2 | d3) == 0) continue;
    const uint64_t d[4] = {d0, d1, d2, d3};
    for (int k = 0; k < 4; ++k) {
      if (d[k] == 0) continue;
      const int at = x + 8 * k;
      ConvertFour(now + at, colours, out + 3 * at);
      ConvertFour(now + at + 4, colours, out + 3 * at + 12);
    }
  }
}

// A row drawn through the same palette as before that moved sideways by
// one pixel (a row of a slide or a scroller, one step on) is the row's RGB
// moved by three bytes and the one new pixel at its end converted; returns
// false, with nothing done, when the row did not move so.
bool ConvertMovedRow(const uint8_t* now, const uint8_t* before, const uint32_t* colours,
                     uint8_t* out) {
  constexpr size_t kMoved = kScreenWidth - 1;
  if (std::memcmp(now + 1, before, kMoved) == 0) {  // one to the right
    std::memmove(out + 3, out, 3 * kMoved);
    std::memcpy(out, &colours[now[0]], 3);
    return true;
  }
  if (std::memcmp(now, before + 1, kMoved) == 0) {  // one to the left
    std::memmove(out, out + 3, 3 * kMoved);
    std::memcpy(out + 3 * kMoved, &colours[now[kMoved]], 3);
    return true;
  }
  return false;
}

// One row's pixels, in 32-byte pieces: a string move's start-up would cost
// more.
void CopyRowPixels(const uint8_t* from, uint8_t* to) {
  for (int x = 0; x < kScreenWidth; x += 32) {
    uint8_t piece[32];
    std::memcpy(piece, from + x, 32);
    std::memcpy(to + x, piece, 32);
  }
}

// Whether row `row` of a and of b are drawn through the same palette
// contents; the answer of the row before is kept, since rows share
// palettes in long runs.
struct SamePaletteRows {
  const Picture& a;
  const Picture& b;
  int lastA = -1, lastB = -1;
  bool lastSame = false;
  bool operator()(int row) {
    const int ia = a.paletteOfRow[row], ib = b.paletteOfRow[row];
    if (ia != lastA || ib != lastB) {
      lastA = ia;
      lastB = ib;
      lastSame = std::memcmp(a.palettes[ia], b.palettes[ib], 3 * kPaletteEntries) == 0;
    }
    return lastSame;
  }
};

// Converts the rows for which `redo` says so, making each palette's table
// once per run of rows that share it.
template <typename Redo>
void ConvertRows(const Picture& p, uint8_t* rgb, Redo redo) {
  RgbTable table;
  int tableOf = -1;
  for (int row = 0; row < kScreenHeight; ++row) {
    if (!redo(row)) continue;
    if (p.paletteOfRow[row] != tableOf) {
      tableOf = p.paletteOfRow[row];
      MakeTable(p.palettes[tableOf], &table);
    }
    ConvertRow(p.pixels + row * kScreenWidth, table.entry, rgb + row * kRowBytes);
  }
}

#if !INTRO_CRC_ZLIB
struct CrcTable {
  uint32_t entry[256];
};

constexpr CrcTable MakeCrcTable() {
  CrcTable table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table.entry[n] = c;
  }
  return table;
}

constexpr CrcTable kCrcTable = MakeCrcTable();
#endif

}  // namespace

bool HasOnePalette(const Picture& p) { return p.paletteCount == 1; }

void PictureToRgb(const Picture& p, uint8_t* rgb) {
  ConvertRows(p, rgb, [](int) { return true; });
}

bool UpdatePictureRgb(const Picture& p, Picture* shown, uint8_t* rgb) {
  // A still picture, the show's most common one, in one comparison.
  if (p.paletteCount == shown->paletteCount &&
      std::memcmp(p.paletteOfRow, shown->paletteOfRow, sizeof p.paletteOfRow) == 0 &&
      std::memcmp(p.palettes, shown->palettes,
                  static_cast<size_t>(p.paletteCount) * kPaletteBytes) == 0 &&
      std::memcmp(p.pixels, shown->pixels, sizeof p.pixels) == 0)
    return false;
  RgbTable table;
  int tableOf = -1;
  SamePaletteRows samePalette{p, *shown};
  bool changed = false;
  for (int row = 0; row < kScreenHeight; ++row) {
    const int at = row * kScreenWidth;
    uint8_t* const pixels = shown->pixels + at;
    const uint8_t* const now = p.pixels + at;
    uint8_t* const out = rgb + row * kRowBytes;
    const bool palette = samePalette(row);
    if (palette && std::memcmp(now, pixels, kScreenWidth) == 0) continue;
    changed = true;
    if (p.paletteOfRow[row] != tableOf) {
      tableOf = p.paletteOfRow[row];
      MakeTable(p.palettes[tableOf], &table);
    }
    if (!palette) {
      ConvertRow(now, table.entry, out);
    } else {
      ConvertChangedGroups(now, pixels, table.entry, out);
    }
    CopyRowPixels(now, pixels);
  }
  // The pixels are p's now; the rows' palettes become p's too.
  std::memcpy(shown->paletteOfRow, p.paletteOfRow, sizeof p.paletteOfRow);
  shown->paletteCount = p.paletteCount;
  std::memcpy(shown->palettes, p.palettes, static_cast<size_t>(p.paletteCount) * kPaletteBytes);
  return changed;
}

namespace {

// One colour over `count` pixels from out: eight pixels (24 bytes) in three
// 8-byte stores, then four, then one at a time, so that nothing after them
// is touched.
void FillRun(uint8_t* out, uint32_t colour, int count) {
  const uint64_t c = colour;                              // r g b 0
  const uint64_t w0 = c | c << 24 | c << 48;              // r g b r g b r g
  const uint64_t w1 = c >> 16 | c << 8 | c << 32 | c << 56;  // b r g b r g b r
  const uint64_t w2 = c >> 8 | c << 16 | c << 40;         // g b r g b r g b
  for (; count >= 8; count -= 8, out += 24) {
    std::memcpy(out, &w0, 8);
    std::memcpy(out + 8, &w1, 8);
    std::memcpy(out + 16, &w2, 8);
  }
  if (count >= 4) {
    const uint32_t tail = static_cast<uint32_t>(w1);  // b r g b
    std::memcpy(out, &w0, 8);
    std::memcpy(out + 8, &tail, 4);
    count -= 4;
    out += 12;
  }
  for (; count > 0; --count, out += 3) std::memcpy(out, &colour, 3);
}

// The runs of one row of pixels, grouped by entry (each group left to
// right).
void MakeRowRuns(const uint8_t* pixels, RowRuns* runs) {
  uint16_t count[kPaletteEntries] = {};
  for (int x = 0; x < kScreenWidth;) {
    const uint8_t entry = pixels[x];
    while (++x < kScreenWidth && pixels[x] == entry) {}
    ++count[entry];
  }
  uint16_t next[kPaletteEntries];
  int at = 0;
  for (int e = 0; e < kPaletteEntries; ++e) {
    runs->first[e] = next[e] = static_cast<uint16_t>(at);
    at += count[e];
  }
  runs->first[kPaletteEntries] = static_cast<uint16_t>(at);
  std::memset(runs->used, 0, sizeof runs->used);
  for (int x = 0; x < kScreenWidth;) {
    const int start = x;
    const uint8_t entry = pixels[x];
    while (++x < kScreenWidth && pixels[x] == entry) {}
    const int i = next[entry]++;
    runs->start[i] = static_cast<uint16_t>(start);
    runs->length[i] = static_cast<uint16_t>(x - start);
    runs->used[entry / 64] |= uint64_t{1} << (entry % 64);
  }
  runs->valid = true;
}

// The entries whose colour differs between palettes a and b, as bits;
// eight entries (24 bytes) alike are passed over at once.
void ChangedEntries(const uint8_t* a, const uint8_t* b, uint64_t changed[kPaletteEntries / 64]) {
  std::memset(changed, 0, kPaletteEntries / 8);
  for (int group = 0; group < kPaletteEntries; group += 8) {
    const uint8_t* const x = a + 3 * group;
    const uint8_t* const y = b + 3 * group;
    if (std::memcmp(x, y, 24) == 0) continue;
    for (int i = 0; i < 8; ++i) {
      const int e = group + i;
      if ((x[3 * i] ^ y[3 * i]) | (x[3 * i + 1] ^ y[3 * i + 1]) | (x[3 * i + 2] ^ y[3 * i + 2]))
        changed[e / 64] |= uint64_t{1} << (e % 64);
    }
  }
}

// Rewrites the runs of the changed entries of a row in their colours in
// palette6.
void RecolourRow(const RowRuns& runs, const uint64_t changed[kPaletteEntries / 64],
                 const uint8_t* palette6, uint8_t* out) {
  for (int w = 0; w < kPaletteEntries / 64; ++w) {
    for (uint64_t bits = runs.used[w] & changed[w]; bits != 0; bits &= bits - 1) {
      const int e = 64 * w + std::countr_zero(bits);
      const uint32_t colour = PackedColour(palette6 + 3 * e);
      for (int i = runs.first[e]; i < runs.first[e + 1]; ++i)
        FillRun(out + 3 * runs.start[i], colour, runs.length[i]);
    }
  }
}

// Makes s->colours those of palette6, unless they are already.
void UseColoursOf(const uint8_t* palette6, ShownRgb* s) {
  if (s->coloursValid && std::memcmp(s->coloursOf, palette6, kPaletteBytes) == 0) return;
  for (int i = 0; i < kPaletteEntries; ++i) s->colours[i] = PackedColour(palette6 + 3 * i);
  std::memcpy(s->coloursOf, palette6, kPaletteBytes);
  s->coloursValid = true;
}

void ForgetRuns(ShownRgb* s) {
  for (RowRuns& runs : s->runs) runs.valid = false;
}

// UpdatePictureRgb for the scan-out's picture that follows the one shown:
// a row whose pixels were not redrawn is converted again only when its
// palette differs, and then only in the runs of the entries whose colour
// changed; its pixels are never compared.
bool UpdateFromNextPicture(const Picture& p, ShownRgb* s) {
  Picture* const shown = &s->shown;
  int tableOf = -1;
  uint64_t changed[kPaletteEntries / 64];
  bool any = false;
  // Rows in stretches drawn through one palette of p and one of *shown.
  const bool onePaletteEach = p.paletteCount == 1 && shown->paletteCount == 1;
  for (int first = 0, end; first < kScreenHeight; first = end) {
    const int ia = p.paletteOfRow[first], ib = shown->paletteOfRow[first];
    end = onePaletteEach ? kScreenHeight : first + 1;
    while (end < kScreenHeight && p.paletteOfRow[end] == ia && shown->paletteOfRow[end] == ib) ++end;
    ChangedEntries(p.palettes[ia], shown->palettes[ib], changed);
    const bool recoloured = (changed[0] | changed[1] | changed[2] | changed[3]) != 0;
    // Through the same colours only the rows redrawn are looked at.
    for (int row = recoloured ? first : NextMarked(p.rowRedrawn, first, end); row < end;
         row = recoloured ? row + 1 : NextMarked(p.rowRedrawn, row + 1, end)) {
      const int at = row * kScreenWidth;
      uint8_t* const pixels = shown->pixels + at;
      const uint8_t* const now = p.pixels + at;
      uint8_t* const out = s->rgb + row * kRowBytes;
      any = true;
      if (p.rowRedrawn[row]) {
        if (tableOf != ia) {
          tableOf = ia;
          UseColoursOf(p.palettes[ia], s);
        }
        if (recoloured)
          ConvertRow(now, s->colours, out);
        else if (!ConvertMovedRow(now, pixels, s->colours, out))
          ConvertChangedGroups(now, pixels, s->colours, out);
        CopyRowPixels(now, pixels);
        s->runs[row].valid = false;
      } else {
        // The same pixels through other colours.
        if (!s->runs[row].valid) MakeRowRuns(pixels, &s->runs[row]);
        RecolourRow(s->runs[row], changed, p.palettes[ia], out);
      }
    }
  }
  std::memcpy(shown->paletteOfRow, p.paletteOfRow, sizeof p.paletteOfRow);
  shown->paletteCount = p.paletteCount;
  std::memcpy(shown->palettes, p.palettes, static_cast<size_t>(p.paletteCount) * kPaletteBytes);
  return any;
}

}  // namespace

bool ShowInRgb(const Picture& p, ShownRgb* s) {
  const uint64_t before = s->serial;
  s->serial = p.serial;
  if (s->valid && p.serial != 0 && p.serial == before + 1) return UpdateFromNextPicture(p, s);
  ForgetRuns(s);
  if (s->valid) return UpdatePictureRgb(p, &s->shown, s->rgb);
  PictureToRgb(p, s->rgb);
  CopyPicture(p, &s->shown);
  s->valid = true;
  return true;
}

int PictureToIndexed(const Picture& p, uint8_t indices[kDisplayBytes], uint8_t table[3 * 256]) {
  // Each palette entry's colour is looked up once: slotOf gives, for every
  // (palette, entry) pair met so far, the colour's place in table; a new
  // pair's colour is found among those already in table by a small open
  // hash of its 18-bit DAC value.
  constexpr uint16_t kNone = 0xffff;
  constexpr int kHashSlots = 1024;  // a power of two, well above 256
  std::vector<uint16_t> slotOf(static_cast<size_t>(p.paletteCount) * kPaletteEntries, kNone);
  uint32_t hashKey[kHashSlots] = {};  // the DAC value plus one; 0 is free
  uint8_t hashColour[kHashSlots];
  int colours = 0;
  for (int row = 0; row < kScreenHeight; ++row) {
    const int palette = p.paletteOfRow[row];
    const uint8_t* const dac = p.palettes[palette];
    uint16_t* const slots = slotOf.data() + static_cast<size_t>(palette) * kPaletteEntries;
    const uint8_t* const in = p.pixels + row * kScreenWidth;
    uint8_t* const out = indices + row * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t entry = in[x];
      if (slots[entry] == kNone) {
        const uint8_t* const c = dac + 3 * entry;
        const uint32_t key =
            (static_cast<uint32_t>(c[0] & 63) << 12 | (c[1] & 63) << 6 | (c[2] & 63)) + 1;
        uint32_t at = (key * 2654435761u) >> 22;
        while (hashKey[at] != 0 && hashKey[at] != key) at = (at + 1) & (kHashSlots - 1);
        if (hashKey[at] == 0) {
          if (colours == 256) return 0;
          hashKey[at] = key;
          hashColour[at] = static_cast<uint8_t>(colours);
          for (int k = 0; k < 3; ++k) table[3 * colours + k] = ExpandComponent(c[k] & 63);
          ++colours;
        }
        slots[entry] = hashColour[at];
      }
      out[x] = static_cast<uint8_t>(slots[entry]);
    }
  }
  return colours;
}

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
#if INTRO_CRC_ZLIB
  // zlib takes at most 4 GiB a call.
  for (size_t done = 0; done < count;) {
    const size_t piece = std::min<size_t>(count - done, 1u << 30);
    crc = static_cast<uint32_t>(::crc32(crc, bytes + done, static_cast<uInt>(piece)));
    done += piece;
  }
  return crc;
#else
  crc ^= 0xffffffffu;
  for (size_t i = 0; i < count; ++i) crc = kCrcTable.entry[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
  return crc ^ 0xffffffffu;
#endif
}

uint32_t PictureCrc(const Picture& p) {
  uint32_t crc = 0;
  RgbTable table;
  int tableOf = -1;
  uint8_t row[kRowBytes];
  for (int r = 0; r < kScreenHeight; ++r) {
    if (p.paletteOfRow[r] != tableOf) {
      tableOf = p.paletteOfRow[r];
      MakeTable(p.palettes[tableOf], &table);
    }
    ConvertRow(p.pixels + r * kScreenWidth, table.entry, row);
    crc = Crc32(crc, row, kRowBytes);
  }
  return crc;
}

void CopyPicture(const Picture& from, Picture* to) {
  std::memcpy(to->pixels, from.pixels, sizeof from.pixels);
  std::memcpy(to->paletteOfRow, from.paletteOfRow, sizeof from.paletteOfRow);
  to->paletteCount = from.paletteCount;
  std::memcpy(to->palettes, from.palettes, static_cast<size_t>(from.paletteCount) * kPaletteBytes);
  to->serial = from.serial;
  std::memcpy(to->rowRedrawn, from.rowRedrawn, sizeof from.rowRedrawn);
}

void PictureOfScreen(const uint8_t* pixels, const uint8_t* palette6, Picture* p) {
  std::memcpy(p->pixels, pixels, kDisplayBytes);
  std::memset(p->paletteOfRow, 0, sizeof p->paletteOfRow);
  p->paletteCount = 1;
  std::memcpy(p->palettes[0], palette6, kPaletteBytes);
  p->serial = 0;
}

std::vector<uint8_t> PackPicture(const Picture& p) {
  std::vector<uint8_t> packed(sizeof p.pixels + sizeof p.paletteOfRow +
                              static_cast<size_t>(p.paletteCount) * kPaletteBytes);
  uint8_t* at = packed.data();
  std::memcpy(at, p.pixels, sizeof p.pixels);
  at += sizeof p.pixels;
  std::memcpy(at, p.paletteOfRow, sizeof p.paletteOfRow);
  at += sizeof p.paletteOfRow;
  std::memcpy(at, p.palettes, static_cast<size_t>(p.paletteCount) * kPaletteBytes);
  return packed;
}

void UnpackPicture(const std::vector<uint8_t>& packed, Picture* p) {
  const uint8_t* at = packed.data();
  std::memcpy(p->pixels, at, sizeof p->pixels);
  at += sizeof p->pixels;
  std::memcpy(p->paletteOfRow, at, sizeof p->paletteOfRow);
  at += sizeof p->paletteOfRow;
  const size_t paletteBytes = packed.size() - sizeof p->pixels - sizeof p->paletteOfRow;
  p->paletteCount = static_cast<int>(paletteBytes / kPaletteBytes);
  std::memcpy(p->palettes, at, paletteBytes);
  p->serial = 0;
}

bool SamePicture(const Picture& a, const Picture& b) {
  if (std::memcmp(a.pixels, b.pixels, kDisplayBytes) != 0) return false;
  SamePaletteRows samePalette{a, b};
  for (int row = 0; row < kScreenHeight; ++row)
    if (!samePalette(row)) return false;
  return true;
}

// Eight marks at a time: the lowest-addressed mark set in a word is its
// lowest set byte on the little-endian machines this is built for.
int NextMarked(const uint8_t* marks, int from, int end) {
  static_assert(std::endian::native == std::endian::little);
  for (; from + 8 <= end; from += 8) {
    uint64_t word;
    std::memcpy(&word, marks + from, 8);
    if (word != 0) return from + std::countr_zero(word) / 8;
  }
  for (; from < end; ++from)
    if (marks[from]) return from;
  return end;
}

}  // namespace hw
