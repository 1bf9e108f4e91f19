// LoadImage's inner half: the variable-width LZW codes of the image data,
// expanded through the code table and placed straight into the target, row
// by row, as they are decoded.
//
// Decoding always runs to the end code, or to the end of the data when
// there is none: every code is read, however many rows have passed the
// bottom of the Screen. On the machine clock each code read (clear and end
// codes included) costs lzwCode plus lzwBit per bit of its width, charged
// before the pixels it yields; each pixel stored costs lzwPixel, plus
// displayByte when it lands on the Display; a pixel that falls outside the
// Screen is dropped and costs lzwPixel alone, also after the rows have
// passed the bottom. A code cut short by the end of the data is not read
// and not charged.
//
// Behaviour on data that break the rules of a well-formed picture, decided
// here (each keeps the decoder inside its tables and the target, and makes
// it end):
// - Data that do not begin with a clear code: the first code is taken as if
//   a clear code had come before it (one pixel, no table entry).
// - A code after a clear code that is not a root code: placed as its value
//   AND PixelMask, as a root code would be.
// - Any code >= NextCode is taken as the code not yet in the table.
// - A code that names a slot this picture has not filled reads it as the
//   code table holds it: empty (prefix 0, suffix 0) at the start of every
//   call, so that nothing of one picture reaches the next.
// - A string longer than OutputStack (only garbage data chain one up) is cut
//   to what fits: the walk down its prefixes stops when the stack is full.
// - Codes after slot 4095 has been filled, without a clear code: the table
//   stays as it is and the codes go on being decoded against it; the width
//   stays 12 bits.
// - A missing end code: decoding ends with the data (end of file or block
//   terminator).
// - Pixels whose column or row, after the offsets, falls outside the
//   Screen are dropped (a picture too wide does not wrap onto the next
//   row). A picture without width places each pixel in a row of its own,
//   none on the Screen. Interlaced rows go in the four-pass order within
//   the image height; pixels after the last pass fall on no row.
//
// The decoder is fast where the rule is plain: it takes codes from a 64-bit
// bit buffer, copies strings forward eight pixels at a time from a second
// form of the code table, and builds each row in a line buffer that goes
// onto the target in one move. Its charges are gathered and made in one
// sum wherever the clock cannot reach its next event (a row latch or a
// refresh) before they are all made; the one code during which it can is
// placed in runs up to each event (RunInPieces), so a row latch or a
// refresh sees the target exactly as a decoder placing one pixel at a time
// would leave it. The tests hold it to a reference that follows the
// algorithm bit by bit (tests/support).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "image/loader_state.h"
#include "video/machine_time.h"

namespace image_loader {

namespace {

// An entry of the code table (Tables.chain below): for a string code, the
// code of the same string without its last pixel (prefix) and that last
// pixel (suffix), side by side so that an entry is made with one store.
struct CodeEntry {
  int16_t prefix;
  int16_t suffix;
};
// The pixels of a string expanded through the code table, last pixel first.
uint8_t OutputStack[kStackEntries];

// The code values of the picture.
int ClearCode, FirstFreeCode, PixelMask;

// The next pixel's column and row in picture coordinates; the rows
// completed so far (pixels yielded are RowsDone rows and the current one up
// to Column); the interlace pass, 4 after the last.
int32_t Column;
int64_t Row;
int64_t RowsDone;
int InterlacePass;

constexpr int kMaxCodeWidth = 12;
constexpr int32_t kPassStart[4] = {0, 4, 2, 1};
constexpr int32_t kPassStep[4] = {8, 8, 4, 2};

// Where the current row lands: the Screen offset of its column 0 (after the
// offsets) and the picture columns that fall on the Screen. An invisible
// row has RowLastX < RowFirstX.
Screen Target;
int32_t ColumnOffset, RowOffset;
int32_t RowBase, RowFirstX, RowLastX;

// What a pixel costs: dropped off the Screen, and stored into the target.
uint64_t DroppedPixelCost, StoredPixelCost;

void SetRow() {
  const int64_t row = Row + RowOffset;
  RowFirstX = ImageLeft > -ColumnOffset ? ImageLeft : -ColumnOffset;
  RowLastX = LastX < kScreenWidth - 1 - ColumnOffset ? LastX : kScreenWidth - 1 - ColumnOffset;
  RowBase = 0;
  if (row < 0 || row >= kScreenHeight || InterlacePass == 4)
    RowLastX = RowFirstX - 1;
  else
    RowBase = static_cast<int32_t>(row) * kScreenWidth + ColumnOffset;
}

// Moves to the next row: the row below, or for interlaced pictures the next
// row of the current pass, then the first row of the next pass.
void NextRow() {
  Column = ImageLeft;
  ++RowsDone;
  if (!Interlaced) {
    ++Row;
  } else if (InterlacePass < 4) {  // after the last pass the row stays off the Screen
    int64_t row = Row - ImageTop + kPassStep[InterlacePass];
    while (row >= ImageHeight) {
      if (++InterlacePass == 4) break;
      row = kPassStart[InterlacePass];
    }
    Row = ImageTop + row;
  }
  SetRow();
}

// Sets up the placement of a picture's pixels.
void StartPlacement(Screen target, int16_t xOffset, int16_t yOffset) {
  Target = target;
  DroppedPixelCost = MachineCost().lzwPixel;
  StoredPixelCost = MachineCost().lzwPixel + (target == Display ? MachineCost().displayByte : 0);
  ColumnOffset = xOffset;
  RowOffset = yOffset;
  Column = ImageLeft;
  Row = ImageTop;
  RowsDone = 0;
  InterlacePass = Interlaced && ImageHeight == 0 ? 4 : 0;  // no rows to place
  SetRow();
}

// ---- The fast decoder ------------------------------------------------------

// The code table a second time, as strings: for a code whose string the
// chain of entries gives in full (no longer than OutputStack, and made
// since the last clear code from such strings), Tables.info holds the
// string's length, its first pixel and the code of the string before its
// tail, and Tables.tail the tail: its last 1 ... 8 pixels (those from the
// last multiple of 8 on), least significant byte first, the bytes past the
// string's end 0. A root code is its own one-pixel string. The length is 0
// for every other code: a slot at or past NextCode, a slot this picture
// never fills (between the root codes and the first free code, the clear
// and end codes among them), a string built on such a code or too long for
// the stack. Those strings are expanded through the chain and OutputStack.
constexpr uint32_t kLengthBits = 11, kLengthMask = (1u << kLengthBits) - 1;  // 1025 fits
constexpr uint32_t kTailPrefixShift = kLengthBits + 8;

constexpr uint32_t MakeInfo(uint32_t length, uint32_t first, uint32_t tailPrefix) {
  return length | first << kLengthBits | tailPrefix << kTailPrefixShift;
}
constexpr uint32_t InfoLength(uint32_t info) { return info & kLengthMask; }
constexpr uint32_t InfoFirst(uint32_t info) { return (info >> kLengthBits) & 0xFF; }
constexpr uint32_t InfoTailPrefix(uint32_t info) { return info >> kTailPrefixShift; }

// The code table in its two forms, one block so that the decoding loop
// reaches all of it from one base address: chain, cleared by every call,
// and the strings, tail and info.
struct CodeTables {
  uint64_t tail[kTableSlots];
  uint32_t info[kTableSlots];
  CodeEntry chain[kTableSlots];
};
CodeTables Tables;

// The current row of the picture as decoded so far: its pixel i is
// Line[RowStart + i], and the pixels before Line[Placed] are on the target.
// A string may run past the end of the row (the next rows' pixels), and
// its 8-pixel copies up to 7 bytes past the end of the string.
constexpr int32_t kMaxRowLength = 65535;
uint8_t Line[kMaxRowLength + kStackEntries + 16];
int32_t RowLength, RowStart, Placed;

// Puts the row's pixels from Line[Placed] up to Line[end] (within the row)
// onto the target, those outside the Screen dropped, and returns what they
// cost; charges nothing.
uint64_t PutRowPart(int32_t end) {
  const int32_t first = Placed - RowStart, last = end - RowStart;  // row pixels first ... last-1
  const int32_t from = std::max(first, RowFirstX - ImageLeft);
  const int32_t to = std::min(last, RowLastX - ImageLeft + 1);
  const uint64_t stored = to > from ? static_cast<uint64_t>(to - from) : 0;
  if (stored) {
    const int32_t at = RowBase + ImageLeft + from;
    std::memcpy(Target + at, Line + RowStart + from, stored);
    if (Target == Display) hw::NoteDisplayWrite(at, static_cast<int32_t>(stored));
  }
  Placed = end;
  return stored * StoredPixelCost + (static_cast<uint64_t>(last - first) - stored) * DroppedPixelCost;
}

// Moves the current row's pixels to the front of Line; returns where the
// decoded pixels now end.
int32_t RebaseLine(int32_t decoded) {
  if (RowStart == 0) return decoded;
  std::memmove(Line, Line + RowStart, static_cast<size_t>(decoded - RowStart));
  decoded -= RowStart;
  Placed -= RowStart;
  RowStart = 0;
  return decoded;
}

// Where the decoded pixels end after FinishRows, and what the rows cost.
struct FinishedRows {
  int32_t decoded;
  uint64_t cost;
};

// Every row that the decoded pixels complete goes onto the target, and the
// next row begins.
FinishedRows FinishRows(int32_t decoded) {
  uint64_t cost = 0;
  while (decoded - RowStart >= RowLength) {
    cost += PutRowPart(RowStart + RowLength);
    NextRow();
    RowStart += RowLength;
  }
  return {RebaseLine(decoded), cost};
}

// Cycles that can still be charged before the clock reaches its next event
// (a row latch or a refresh).
inline uint64_t RoomBeforeEvent() { return CyclesToNextEvent() - 1; }

// Puts the row so far onto the target and makes the charges owed; returns
// the room left.
uint64_t Settle(int32_t decoded, uint64_t owed) {
  ChargeCycles(owed + PutRowPart(decoded));
  return RoomBeforeEvent();
}


// Places the pixels from Line[Placed] up to Line[end] as a decoder placing
// one pixel at a time does, each charged as it lands, so that a refresh can fall between any
// two of them; completes the rows they fill.
void PlaceExactly(int32_t end) {
  while (Placed < end) {
    const int32_t rowEnd = RowStart + RowLength, stop = std::min(end, rowEnd);
    const int32_t shownFrom = RowStart + RowFirstX - ImageLeft;
    const int32_t shownTo = RowStart + RowLastX - ImageLeft + 1;  // <= shownFrom: none shown
    while (Placed < stop) {
      if (Placed >= shownFrom && Placed < shownTo) {
        const int32_t run = std::min(stop, shownTo) - Placed;
        StoreRun(Target, RowBase + ImageLeft + (Placed - RowStart), Line + Placed, run,
                 StoredPixelCost);
        Placed += run;
      } else {
        const int32_t run = (Placed < shownFrom ? std::min(stop, shownFrom) : stop) - Placed;
        RunInPieces(run, DroppedPixelCost, [](int64_t, int64_t) {});  // dropped: charged only
        Placed += run;
      }
    }
    if (Placed == rowEnd) {
      NextRow();
      RowStart = rowEnd;
    }
  }
}

// Makes a code table entry with one 32-bit store.
inline void SetEntry(CodeTables& tables, uint32_t code, uint32_t prefix, uint32_t suffix) {
  static_assert(sizeof(CodeEntry) == 4 && offsetof(CodeEntry, suffix) == 2);
  const uint32_t low = prefix, high = suffix;
  const uint32_t word =
      std::endian::native == std::endian::little ? low | high << 16 : high | low << 16;
  std::memcpy(&tables.chain[code], &word, sizeof word);
}

inline uint64_t LoadLittle64(const uint8_t* bytes) {
  uint64_t value;
  std::memcpy(&value, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return value;
}

inline void StoreLittle64(uint8_t* bytes, uint64_t value) {
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  std::memcpy(bytes, &value, 8);
}

// Writes the string of a code with a length at out, whole 8-byte tails
// from the last one back to the first.
inline void CopyString(const CodeTables& tables, uint32_t code, uint32_t length, uint8_t* out) {
  if (length <= 8) [[likely]] {
    StoreLittle64(out, tables.tail[code]);
    return;
  }
  uint8_t* at = out + ((length - 1) & ~7u);
  StoreLittle64(at, tables.tail[code]);
  while (at != out) {
    at -= 8;
    code = InfoTailPrefix(tables.info[code]);
    StoreLittle64(at, tables.tail[code]);
  }
}

// A string expanded through the chain of entries and OutputStack: its
// length, and the new FirstPixel.
struct ChainedString {
  int32_t length;
  int firstPixel;
};

[[gnu::noinline]] ChainedString ChainString(int code, int nextCode, int oldCode, int firstPixel,
                                            uint8_t* out) {
  uint8_t* const full = OutputStack + kStackEntries - 1;  // room for the first pixel
  int current = code;
  uint8_t* top = OutputStack;
  if (code >= nextCode) {
    current = oldCode;
    *top++ = static_cast<uint8_t>(firstPixel);
  }
  while (current > PixelMask && top < full) {
    *top++ = static_cast<uint8_t>(Tables.chain[current].suffix);
    current = Tables.chain[current].prefix;
  }
  firstPixel = current & PixelMask;
  *top++ = static_cast<uint8_t>(firstPixel);
  const auto length = static_cast<int32_t>(top - OutputStack);
  for (int32_t i = 0; i < length; ++i) out[i] = *--top;
  return {length, firstPixel};
}

// Charged: the machine clock is to be charged (some cost is not zero).
//
// Two loops read the codes: the outer one the code after a clear code (and
// the first of the data), which is placed as one pixel and makes no table
// entry; the inner one every code after it up to the next clear code. Stops
// before a code that would take the pixels yielded past pixelLimit.
template <bool Charged>
[[gnu::noinline]] Decoded DecodeFast(int64_t pixelLimit) {
  CodeTables& tables = Tables;
  Decoded result;
  const auto clearCode = static_cast<uint32_t>(ClearCode), pixelMask = static_cast<uint32_t>(PixelMask),
             firstFreeCode = static_cast<uint32_t>(FirstFreeCode);
  const int firstWidth = MinCodeSize + 1;

  for (uint32_t code = 0; code <= pixelMask; ++code) {
    tables.info[code] = MakeInfo(1, code, 0);
    tables.tail[code] = static_cast<uint64_t>(code);
  }
  std::fill(tables.info + pixelMask + 1, tables.info + kTableSlots, 0u);

  // A picture without width places each pixel in a row of its own.
  RowLength = std::max(LastX - ImageLeft + 1, 1);
  RowStart = Placed = 0;
  uint8_t* const rowEnd = Line + RowLength;
  uint8_t* out = Line;  // where the next string goes; RowStart stays 0 here

  // The decoded pixels may reach Line[lineLimit] and no further before
  // they pass pixelLimit; a string that ends at guard or beyond (the end of
  // the row or past lineLimit) takes the long way. Both move with the rows.
  int64_t lineLimit = 0;
  uint8_t* guard = rowEnd;
  auto setGuard = [&] {
    lineLimit = pixelLimit - RowsDone * RowLength;
    guard = lineLimit < RowLength ? Line + std::max<int64_t>(lineLimit + 1, 0) : rowEnd;
  };
  setGuard();

  // The charges not yet made, and the cycles that can still be charged
  // before the clock reaches its next event.
  uint64_t codeCost[kMaxCodeWidth + 1];
  for (int width = 0; width <= kMaxCodeWidth; ++width)
    codeCost[width] = MachineCost().lzwCode + static_cast<uint64_t>(width) * MachineCost().lzwBit;
  const uint64_t pixelCost = StoredPixelCost;  // the dearer of the two
  uint64_t owed = 0;
  uint64_t room = RoomBeforeEvent();

  // The bits not yet used, least significant first (above them, up to 7
  // bits of the next byte of the data may already stand), and the next
  // byte of ReadBuffer and the end of the bytes NextDataByte hands out with
  // plain steps (FastEnd).
  uint64_t bits = 0;
  int bitCount = 0;
  const uint8_t* next = ReadBuffer + BufferIndex + 1;
  const uint8_t* plainEnd = ReadBuffer + FastEnd + 1;
  // The next code of width bits; false when the data end before it.
  auto readCode = [&](int width, uint32_t mask, uint32_t& code) {
    if (bitCount < kMaxCodeWidth) {
      if (plainEnd - next >= 8) {
        // Whole bytes of the current load and sub-block, as many as fit.
        bits |= LoadLittle64(next) << bitCount;
        next += (63 - bitCount) >> 3;
        bitCount |= 56;
      } else if (DataEnded) {
        return false;
      } else if (bitCount < width) {
        // Near a sub-block, a load or the end: a byte only when a bit of
        // it is needed, as the plain reader takes them.
        TakenUpTo(next);
        while (bitCount < width) {
          const uint8_t byte = NextDataByte();
          if (DataEnded) break;
          bits |= static_cast<uint64_t>(byte) << bitCount;
          bitCount += 8;
        }
        next = ReadBuffer + BufferIndex + 1;
        plainEnd = ReadBuffer + FastEnd + 1;
        if (DataEnded) return false;
      }
    }
    code = static_cast<uint32_t>(bits) & mask;
    bits >>= width;
    bitCount -= width;
    return true;
  };
  // A code that places nothing (a clear or the end code) is charged.
  auto chargeRead = [&](uint64_t readCost) {
    if constexpr (Charged) {
      if (readCost > room) {
        room = Settle(static_cast<int32_t>(out - Line), owed);
        owed = 0;
      }
      if (readCost <= room) {
        room -= readCost;
        owed += readCost;
      } else {
        ChargeCycles(readCost);
        room = RoomBeforeEvent();
      }
    } else {
      static_cast<void>(readCost);
    }
  };
  // The length pixels at out go onto the target: through the row buffer
  // while the clock cannot reach its next event, else pixel by pixel.
  // False, and nothing placed, when they would pass pixelLimit.
  auto place = [&](uint64_t readCost, uint32_t length) {
    uint8_t* const end = out + length;
    if constexpr (Charged) {
      const uint64_t cost = readCost + length * pixelCost;
      if (end < guard && cost <= room) [[likely]] {
        room -= cost;
        owed += readCost;
        out = end;
        return true;
      }
      if (end - Line > lineLimit) return false;
      if (cost > room) {
        room = Settle(static_cast<int32_t>(out - Line), owed);
        owed = 0;
      }
      if (cost <= room) {
        room -= cost;
        owed += readCost;
        out = end;
        if (out >= rowEnd) {
          const FinishedRows rows = FinishRows(static_cast<int32_t>(out - Line));
          out = Line + rows.decoded;
          owed += rows.cost;
          setGuard();
        }
      } else {
        // The next event falls during this code.
        ChargeCycles(readCost);
        const auto endAt = static_cast<int32_t>(end - Line);
        PlaceExactly(endAt);
        out = Line + RebaseLine(endAt);
        room = RoomBeforeEvent();
        setGuard();
      }
    } else {
      static_cast<void>(readCost);
      if (end >= guard) [[unlikely]] {
        if (end - Line > lineLimit) return false;
        // The row is complete (guard is its end or before it).
        out = Line + FinishRows(static_cast<int32_t>(end - Line)).decoded;
        setGuard();
        return true;
      }
      out = end;
    }
    return true;
  };

  // The codes up to the end code or the end of the data (or the limit).
  auto decode = [&] {
    for (;;) {
      // The table is empty: at the start and after every clear code.
      int codeWidth = firstWidth;
      uint32_t codeMask = (1u << codeWidth) - 1;
      uint32_t code;
      if (!readCode(codeWidth, codeMask, code)) return;
      if (code - clearCode <= 1) {
        chargeRead(Charged ? codeCost[codeWidth] : 0);
        if (code == clearCode) continue;
        result.endCode = true;
        return;
      }
      // The code after a clear code: one pixel, no table entry.
      uint32_t oldCode = code;
      uint32_t firstPixel = code & pixelMask;
      out[0] = static_cast<uint8_t>(firstPixel);
      if (!place(Charged ? codeCost[codeWidth] : 0, 1)) {
        result.overLimit = true;
        return;
      }
      uint32_t nextCode = firstFreeCode;

      for (;;) {
        if (!readCode(codeWidth, codeMask, code)) return;
        const uint64_t readCost = Charged ? codeCost[codeWidth] : 0;

        // The code's pixels into Line.
        const uint32_t info = tables.info[code];
        uint32_t length = InfoLength(info);
        if (length != 0) [[likely]] {
          // The common case: a string of the table.
          CopyString(tables, code, length, out);
          firstPixel = InfoFirst(info);
        } else if (code - clearCode <= 1) {
          // The clear or the end code: a read that places nothing.
          chargeRead(readCost);
          if (code != clearCode) {
            result.endCode = true;
            return;
          }
          std::fill(tables.info + firstFreeCode, tables.info + nextCode, 0u);
          break;
        } else if (code >= nextCode &&
                   InfoLength(tables.info[oldCode]) - 1 < static_cast<uint32_t>(kStackEntries - 1)) {
          // Not yet in the table: OldCode's string and its own first pixel.
          const uint32_t oldLength = InfoLength(tables.info[oldCode]);
          CopyString(tables, oldCode, oldLength, out);
          out[oldLength] = static_cast<uint8_t>(firstPixel);
          length = oldLength + 1;
          firstPixel = InfoFirst(tables.info[oldCode]);
        } else {
          const ChainedString chained = ChainString(static_cast<int>(code), static_cast<int>(nextCode), static_cast<int>(oldCode),
                                                     static_cast<int>(firstPixel), out);
          length = static_cast<uint32_t>(chained.length);
          firstPixel = static_cast<uint32_t>(chained.firstPixel);
        }

        if (!place(readCost, length)) {
          result.overLimit = true;
          return;
        }

        if (nextCode <= kMaxCode) [[likely]] {
          // The entry: OldCode's string and the first pixel of this one.
          SetEntry(tables, nextCode, oldCode, firstPixel);
          const uint32_t oldInfo = tables.info[oldCode];
          const uint32_t oldLength = InfoLength(oldInfo);
          if (oldLength - 1 < 7) [[likely]] {
            // A string of at most 7 pixels: one more in the same tail.
            tables.tail[nextCode] =
                tables.tail[oldCode] | static_cast<uint64_t>(firstPixel) << (8 * oldLength);
            tables.info[nextCode] = oldInfo + 1;
          } else if (oldLength - 1 < static_cast<uint32_t>(kStackEntries - 1)) {
            const uint32_t inTail = oldLength & 7;
            if (inTail == 0) {
              tables.tail[nextCode] = static_cast<uint64_t>(firstPixel);
              tables.info[nextCode] = MakeInfo(oldLength + 1, InfoFirst(oldInfo),
                                                oldCode);
            } else {
              tables.tail[nextCode] =
                  tables.tail[oldCode] | static_cast<uint64_t>(firstPixel) << (8 * inTail);
              tables.info[nextCode] = oldInfo + 1;
            }
          }
          ++nextCode;
          // The width grows only as the table does, when NextCode reaches
          // the next power of 2 (the first free code never is one); it
          // stays 12 bits once slot 4095 is filled.
          if (nextCode > codeMask && codeWidth < kMaxCodeWidth)
              [[unlikely]] {
            ++codeWidth;
            codeMask = codeMask << 1 | 1;
          }
        }
        oldCode = code;
      }
    }
  };
  decode();

  const auto decoded = static_cast<int32_t>(out - Line);
  if constexpr (Charged)
    Settle(decoded, owed);
  else
    PutRowPart(decoded);
  TakenUpTo(next);
  Column = ImageLeft + decoded;
  result.pixels = RowsDone * RowLength + (Column - ImageLeft);
  return result;
}

}  // namespace

Decoded DecodeImage(Screen target, int16_t xOffset, int16_t yOffset, int64_t pixelLimit) {
  ClearCode = PowerTable[MinCodeSize];
  FirstFreeCode = ClearCode + 2;
  PixelMask = PixelMaskTable[ColorBits];
  std::fill(std::begin(Tables.chain), std::end(Tables.chain), CodeEntry{0, 0});
  StartPlacement(target, xOffset, yOffset);
  if (MachineCost().lzwCode || MachineCost().lzwBit || MachineCost().lzwPixel || StoredPixelCost)
    return DecodeFast<true>(pixelLimit);
  return DecodeFast<false>(pixelLimit);  // nothing to charge: the clock cannot move
}

}  // namespace image_loader
