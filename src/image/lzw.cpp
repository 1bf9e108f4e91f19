// LoadImage's inner half: the variable-width LZW codes of the image data,
// expanded through the code table and placed straight into the target, row
// by row, as they are decoded.
//
// Behaviour on data that break the rules of a well-formed picture, decided
// here (each keeps the decoder inside its tables and the target, and makes
// it end):
// - Data that do not begin with a clear code: the first code is taken as if
//   a clear code had come before it (one pixel, no table entry).
// - A code after a clear code that is not a root code: placed as its value
//   AND PixelMask, as a root code would be.
// - Any code >= NextCode is taken as the code not yet in the table.
// - A string longer than OutputStack (only garbage data chain one up) is cut
//   to what fits: the walk down its prefixes stops when the stack is full.
// - Codes after slot 4095 has been filled, without a clear code: the table
//   stays as it is and the codes go on being decoded against it; the width
//   stays 12 bits.
// - A missing end code: decoding ends with the data (end of file, read
//   error or block terminator); a code cut short there is not used.
// - Pixels whose column or row, after the offsets, falls outside the
//   Screen are dropped (a picture too wide does not wrap onto the next
//   row). Once the rows have passed the bottom of the Screen nothing more
//   can land, and decoding ends.
//
// On the machine clock each code read (clear and end codes included) costs
// lzwCode plus lzwBit per bit, charged before the pixels it yields, and each
// pixel stored costs lzwPixel, plus displayByte when it lands on the
// Display; a pixel dropped off the Screen costs lzwPixel alone. A code cut
// short by the end of the data is not charged.
//
// Two decoders give these same pixels, table entries and charges. The plain
// one follows the codes one pixel at a time through OutputStack; it is kept
// as the reference that the fuzz target holds the other to. The fast one,
// which LoadImage uses, takes codes from a 64-bit bit buffer, copies strings
// forward eight pixels at a time from a second form of the code table, and
// builds each row in a line buffer that goes onto the target in one move.
// Its charges are gathered and made in one sum wherever the clock cannot
// reach the next retrace before they are all made; the one code during
// which it can is decoded pixel by pixel, as the plain decoder would, so a
// refresh shows the target exactly as the plain decoder would leave it.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "image/loader_state.h"
#include "video/machine_time.h"

namespace image_loader {

int16_t MinCodeSize;
int16_t ClearCode;
int16_t EndCode;
int16_t FirstFreeCode;
int16_t CodeWidth;
int16_t WidthLimit;
int16_t NextCode;
int16_t PixelMask;
int16_t OldCode;
int16_t InCode;
int16_t FirstPixel;
int16_t BitPos;
uint8_t CurrentByte;
CodeEntry CodeTable[kTableSlots];
uint8_t OutputStack[kStackEntries];
int16_t StackDepth;
int32_t X, Y;
int16_t InterlacePass;

namespace {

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
  const int32_t row = Y + RowOffset;
  RowBase = row * kScreenWidth + ColumnOffset;
  RowFirstX = ImageLeft > -ColumnOffset ? ImageLeft : -ColumnOffset;
  RowLastX = LastX < kScreenWidth - 1 - ColumnOffset ? LastX : kScreenWidth - 1 - ColumnOffset;
  if (row < 0 || row >= kScreenHeight || DataEnded) RowLastX = RowFirstX - 1;
}

// Moves to the next row: the row below, or for interlaced pictures the next
// row of the current pass, then the first row of the next pass.
void NextRow() {
  X = ImageLeft;
  if (!Interlaced) {
    ++Y;
    if (Y + RowOffset >= kScreenHeight) DataEnded = true;
  } else if (InterlacePass < 4) {  // after the last pass the row stays invisible
    int32_t row = Y - ImageTop + kPassStep[InterlacePass];
    while (row >= ImageHeight) {
      if (++InterlacePass == 4) {
        DataEnded = true;
        break;
      }
      row = kPassStart[InterlacePass];
    }
    Y = ImageTop + row;
  }
  SetRow();
}

inline void PlacePixel(uint8_t colour) {
  uint64_t cost = DroppedPixelCost;
  if (X >= RowFirstX && X <= RowLastX) {
    Target[RowBase + X] = colour;
    cost = StoredPixelCost;
  }
  ChargeCycles(cost);
  if (++X > LastX) NextRow();
}

// Pops the stack from top down to its bottom, placing each pixel. A string
// that lies wholly inside the visible part of the current row is written
// in runs, one between two refreshes.
void PlaceString(uint8_t* top) {
  const int32_t length = static_cast<int32_t>(top - OutputStack);
  int32_t x = X;
  if (x >= RowFirstX && x + length - 1 <= RowLastX) {
    while (top > OutputStack) {
      const int64_t run = UnitsBeforeRefresh(top - OutputStack, StoredPixelCost);
      for (int64_t i = 0; i < run; ++i) Target[RowBase + x++] = *--top;
      ChargeCycles(static_cast<uint64_t>(run) * StoredPixelCost);
    }
    X = x;
    if (x > LastX) NextRow();
    return;
  }
  while (top > OutputStack) PlacePixel(*--top);
}

void ResetCodes() {
  CodeWidth = static_cast<int16_t>(MinCodeSize + 1);
  WidthLimit = WidthLimitTable[CodeWidth - 2];
  NextCode = FirstFreeCode;
}

}  // namespace

void StartCodes() {
  BitPos = 8;  // no bits of a byte taken yet
  CurrentByte = 0;
  StackDepth = 0;
  ClearCode = PowerTable[MinCodeSize];
  EndCode = static_cast<int16_t>(ClearCode + 1);
  FirstFreeCode = static_cast<int16_t>(ClearCode + 2);
  PixelMask = PixelMaskTable[ColorBits];
  ResetCodes();
}

// The next CodeWidth bits, least significant first, taken a byte at a time:
// the unused high bits of CurrentByte, then as many further bytes as the
// width needs. BitPos (bits of CurrentByte used) and the codes come out as
// a bit-by-bit reader would leave and yield them, and a byte is fetched
// only when a bit of it is needed.
namespace {

inline uint16_t TakeCode(int width, uint8_t& currentByte, int& bitPos) {
  uint32_t code = static_cast<uint32_t>(currentByte) >> bitPos;
  int got = 8 - bitPos;
  while (got < width) {
    currentByte = NextDataByte();
    code |= static_cast<uint32_t>(currentByte) << got;
    got += 8;
  }
  bitPos = 8 - (got - width);
  return static_cast<uint16_t>(code & ((1u << width) - 1));
}

}  // namespace

uint16_t ReadCode() {
  int bitPos = BitPos;
  const uint16_t code = TakeCode(CodeWidth, CurrentByte, bitPos);
  BitPos = static_cast<int16_t>(bitPos);
  return code;
}

bool PlainDecoder = false;

namespace {

// Sets up the placement of a picture's pixels; false when there is no row
// to place them in.
bool StartPlacement(Screen target, int16_t xOffset, int16_t yOffset) {
  Target = target;
  DroppedPixelCost = MachineCost().lzwPixel;
  StoredPixelCost = MachineCost().lzwPixel + (target == Display ? MachineCost().displayByte : 0);
  ColumnOffset = xOffset;
  RowOffset = yOffset;
  X = ImageLeft;
  Y = ImageTop;
  InterlacePass = 0;
  StackDepth = 0;
  if (Interlaced && ImageHeight == 0) return false;  // no rows to place
  SetRow();
  return true;
}

// ---- The plain decoder -----------------------------------------------------

// The loop keeps the code state in locals (the pixel writes would otherwise
// make the compiler reload it from static storage at every pixel) and
// leaves it in the static variables when it ends.
[[gnu::noinline]] void DecodePlain() {
  const int clearCode = ClearCode, endCode = EndCode, pixelMask = PixelMask;
  int codeWidth = CodeWidth, widthLimit = WidthLimit, nextCode = NextCode;
  int oldCode = OldCode, firstPixel = FirstPixel, inCode = InCode, bitPos = BitPos;
  uint8_t currentByte = CurrentByte;
  uint8_t* const full = OutputStack + kStackEntries - 1;  // room for the first pixel
  bool tableEmpty = true;  // at the start and after every clear code
  for (;;) {
    const int code = TakeCode(codeWidth, currentByte, bitPos);
    if (DataEnded) break;
    ChargeCycles(MachineCost().lzwCode + static_cast<uint64_t>(codeWidth) * MachineCost().lzwBit);
    if (code == endCode) break;
    if (code == clearCode) {
      codeWidth = MinCodeSize + 1;
      widthLimit = WidthLimitTable[codeWidth - 2];
      nextCode = FirstFreeCode;
      tableEmpty = true;
      continue;
    }
    if (tableEmpty) {
      // The code after a clear code: one pixel, no table entry.
      oldCode = code;
      firstPixel = code & pixelMask;
      PlacePixel(static_cast<uint8_t>(firstPixel));
      tableEmpty = false;
      continue;
    }

    inCode = code;
    int current = code;
    uint8_t* top = OutputStack;
    if (code >= nextCode) {
      // Not yet in the table: OldCode's string and its own first pixel.
      current = oldCode;
      *top++ = static_cast<uint8_t>(firstPixel);
    }
    while (current > pixelMask && top < full) {
      *top++ = static_cast<uint8_t>(CodeTable[current].suffix);
      current = CodeTable[current].prefix;
    }
    firstPixel = current & pixelMask;
    *top++ = static_cast<uint8_t>(firstPixel);
    PlaceString(top);

    if (nextCode <= kMaxCode) {
      CodeTable[nextCode] = {static_cast<int16_t>(oldCode), static_cast<int16_t>(firstPixel)};
      ++nextCode;
    }
    oldCode = inCode;
    if (nextCode >= widthLimit && codeWidth < kMaxCodeWidth) {
      ++codeWidth;
      widthLimit += widthLimit;
    }
  }
  CodeWidth = static_cast<int16_t>(codeWidth);
  WidthLimit = static_cast<int16_t>(widthLimit);
  NextCode = static_cast<int16_t>(nextCode);
  OldCode = static_cast<int16_t>(oldCode);
  FirstPixel = static_cast<int16_t>(firstPixel);
  InCode = static_cast<int16_t>(inCode);
  BitPos = static_cast<int16_t>(bitPos);
  CurrentByte = currentByte;
}

// ---- The fast decoder ------------------------------------------------------

// The code table a second time, as strings: for a code whose string the
// chain of CodeTable gives in full (no longer than OutputStack, and made
// since the last clear code from such strings), Strings.info holds the
// string's length, its first pixel and the code of the string before its
// tail, and Strings.tail the tail: its last 1 ... 8 pixels (those from the
// last multiple of 8 on), least significant byte first, the bytes past the
// string's end 0. A root code is its own one-pixel string. The length is 0
// for every other code: a slot at or past NextCode, a slot this picture
// never fills (between the root codes and the first free code, the clear
// and end codes among them), a string built on such a code or too long for
// the stack. Those strings are expanded through OutputStack, exactly as the
// plain decoder does.
constexpr uint32_t kLengthBits = 11, kLengthMask = (1u << kLengthBits) - 1;  // 1025 fits
constexpr uint32_t kTailPrefixShift = kLengthBits + 8;

constexpr uint32_t MakeInfo(uint32_t length, uint32_t first, uint32_t tailPrefix) {
  return length | first << kLengthBits | tailPrefix << kTailPrefixShift;
}
constexpr uint32_t InfoLength(uint32_t info) { return info & kLengthMask; }
constexpr uint32_t InfoFirst(uint32_t info) { return (info >> kLengthBits) & 0xFF; }
constexpr uint32_t InfoTailPrefix(uint32_t info) { return info >> kTailPrefixShift; }

// The two tables are one block so that the decoding loop reaches both from
// one base address.
struct StringTable {
  uint64_t tail[kTableSlots];
  uint32_t info[kTableSlots];
};
StringTable Strings;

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
  if (stored) std::memcpy(Target + RowBase + ImageLeft + from, Line + RowStart + from, stored);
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

// Cycles that can still be charged before the clock reaches the next
// retrace.
inline uint64_t RoomBeforeRetrace() { return CyclesToNextRetrace() - 1; }

// Puts the row so far onto the target and makes the charges owed; returns
// the room left.
uint64_t Settle(int32_t decoded, uint64_t owed) {
  ChargeCycles(owed + PutRowPart(decoded));
  return RoomBeforeRetrace();
}

// Charges count operations of costEach cycles one after another.
void ChargeRun(int64_t count, uint64_t costEach) {
  while (count > 0) {
    const int64_t now = UnitsBeforeRefresh(count, costEach);
    ChargeCycles(static_cast<uint64_t>(now) * costEach);
    count -= now;
  }
}

// Places the pixels from Line[Placed] up to Line[end] as the plain decoder
// does, each charged as it lands, so that a refresh can fall between any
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
        ChargeRun(run, DroppedPixelCost);
        Placed += run;
      }
    }
    if (Placed == rowEnd) {
      NextRow();
      RowStart = rowEnd;
    }
  }
}

// Makes a CodeTable entry with one 32-bit store.
inline void SetEntry(int code, int prefix, int suffix) {
  static_assert(sizeof(CodeEntry) == 4 && offsetof(CodeEntry, suffix) == 2);
  const uint32_t low = static_cast<uint16_t>(prefix), high = static_cast<uint16_t>(suffix);
  const uint32_t word =
      std::endian::native == std::endian::little ? low | high << 16 : high | low << 16;
  std::memcpy(&CodeTable[code], &word, sizeof word);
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
inline void CopyString(const StringTable& strings, uint32_t code, uint32_t length, uint8_t* out) {
  if (length <= 8) [[likely]] {
    StoreLittle64(out, strings.tail[code]);
    return;
  }
  uint8_t* at = out + ((length - 1) & ~7u);
  StoreLittle64(at, strings.tail[code]);
  while (at != out) {
    at -= 8;
    code = InfoTailPrefix(strings.info[code]);
    StoreLittle64(at, strings.tail[code]);
  }
}

// A string expanded through the chain and OutputStack, as the plain decoder
// does: its length, and the new FirstPixel.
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
    *top++ = static_cast<uint8_t>(CodeTable[current].suffix);
    current = CodeTable[current].prefix;
  }
  firstPixel = current & PixelMask;
  *top++ = static_cast<uint8_t>(firstPixel);
  const auto length = static_cast<int32_t>(top - OutputStack);
  for (int32_t i = 0; i < length; ++i) out[i] = *--top;
  return {length, firstPixel};
}

// Charged: the machine clock is to be charged (some cost is not zero).
//
// While the table is empty (at the start and after every clear code), when
// the next code is placed as one pixel with no entry, nextCode is held at 0
// and lengths are taken through a lengthMask of 0, so that every code
// leaves the common path.
template <bool Charged>
[[gnu::noinline]] void DecodeFast() {
  StringTable& strings = Strings;
  const int clearCode = ClearCode, pixelMask = PixelMask, firstFreeCode = FirstFreeCode;
  int codeWidth = CodeWidth;
  int nextCode = 0;
  int oldCode = OldCode, firstPixel = FirstPixel;
  uint32_t lengthMask = 0;

  for (int code = 0; code <= pixelMask; ++code) {
    strings.info[code] = MakeInfo(1, static_cast<uint32_t>(code), 0);
    strings.tail[code] = static_cast<uint64_t>(code);
  }
  std::fill(strings.info + pixelMask + 1, strings.info + kTableSlots, 0u);

  RowLength = LastX - ImageLeft + 1;
  RowStart = Placed = 0;
  uint8_t* const rowEnd = Line + RowLength;
  uint8_t* out = Line;  // where the next string goes; RowStart stays 0 here

  // The charges not yet made, and the cycles that can still be charged
  // before the clock reaches the next retrace.
  uint64_t codeCost[kMaxCodeWidth + 1];
  for (int width = 0; width <= kMaxCodeWidth; ++width)
    codeCost[width] = MachineCost().lzwCode + static_cast<uint64_t>(width) * MachineCost().lzwBit;
  const uint64_t pixelCost = StoredPixelCost;  // the dearer of the two
  uint64_t owed = 0;
  uint64_t room = RoomBeforeRetrace();

  // The bits not yet used, least significant first (above them, up to 7
  // bits of the next byte of the data may already stand), and the next
  // byte of ReadBuffer and the end of the bytes NextDataByte hands out with
  // plain steps (FastEnd).
  uint64_t bits = static_cast<uint64_t>(CurrentByte) >> BitPos;
  int bitCount = 8 - BitPos;
  const uint8_t* next = ReadBuffer + BufferIndex + 1;
  const uint8_t* plainEnd = ReadBuffer + FastEnd + 1;
  // The length pixels at out go onto the target: through the row buffer
  // while the clock cannot reach the next retrace, else pixel by pixel.
  auto place = [&](uint64_t readCost, uint32_t length) {
    if constexpr (Charged) {
      const uint64_t cost = readCost + length * pixelCost;
      if (cost > room) {
        room = Settle(static_cast<int32_t>(out - Line), owed);
        owed = 0;
      }
      if (cost <= room) {
        room -= cost;
        owed += readCost;
        out += length;
        if (out >= rowEnd) {
          const FinishedRows rows = FinishRows(static_cast<int32_t>(out - Line));
          out = Line + rows.decoded;
          owed += rows.cost;
          if (DataEnded) plainEnd = next, bitCount = 0;  // so the next read ends the loop
        }
      } else {
        // The next retrace falls during this code.
        ChargeCycles(readCost);
        const auto end = static_cast<int32_t>(out - Line + length);
        PlaceExactly(end);
        out = Line + RebaseLine(end);
        room = RoomBeforeRetrace();
        if (DataEnded) plainEnd = next, bitCount = 0;
      }
    } else {
      out += length;
      if (out >= rowEnd) {
        out = Line + FinishRows(static_cast<int32_t>(out - Line)).decoded;
        if (DataEnded) plainEnd = next, bitCount = 0;
      }
    }
  };

  for (;;) {
    if (bitCount < kMaxCodeWidth) {
      if (plainEnd - next >= 8) {
        // Whole bytes of the current load and sub-block, as many as fit.
        bits |= LoadLittle64(next) << bitCount;
        next += (63 - bitCount) >> 3;
        bitCount |= 56;
      } else if (DataEnded) {
        break;  // the rows have passed the bottom of the Screen (or no data)
      } else if (bitCount < codeWidth) {
        // Near a sub-block, a load or the end: a byte only when a bit of
        // it is needed, as the plain reader takes them.
        BufferIndex = static_cast<uint16_t>(next - ReadBuffer - 1);
        while (bitCount < codeWidth) {
          const uint8_t byte = NextDataByte();
          if (DataEnded) break;
          bits |= static_cast<uint64_t>(byte) << bitCount;
          bitCount += 8;
        }
        next = ReadBuffer + BufferIndex + 1;
        plainEnd = ReadBuffer + FastEnd + 1;
        if (DataEnded) break;
      }
    }
    const int code = static_cast<int>(bits & ((uint64_t{1} << codeWidth) - 1));
    bits >>= codeWidth;
    bitCount -= codeWidth;
    const uint64_t readCost = Charged ? codeCost[codeWidth] : 0;

    // The code's pixels into Line.
    uint32_t length = strings.info[code] & lengthMask;
    if (length != 0) [[likely]] {
      // The common case: a string of the table.
      CopyString(strings, static_cast<uint32_t>(code), length, out);
      firstPixel = static_cast<int>(InfoFirst(strings.info[code]));
    } else if (static_cast<unsigned>(code - clearCode) <= 1) {
      // The clear or the end code: a read that places nothing.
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
          room = RoomBeforeRetrace();
        }
      }
      if (code != clearCode) break;
      if (nextCode > firstFreeCode) InCode = static_cast<int16_t>(oldCode);  // the last data code
      if (nextCode != 0) std::fill(strings.info + firstFreeCode, strings.info + nextCode, 0u);
      codeWidth = MinCodeSize + 1;
      nextCode = 0;
      lengthMask = 0;
      continue;
    } else if (nextCode == 0) {
      // The code after a clear code: one pixel, no table entry; the table
      // takes entries again.
      oldCode = code;
      firstPixel = code & pixelMask;
      out[0] = static_cast<uint8_t>(firstPixel);
      place(readCost, 1);
      nextCode = firstFreeCode;
      lengthMask = kLengthMask;
      continue;
    } else if (code >= nextCode &&
               InfoLength(strings.info[oldCode]) - 1 < static_cast<uint32_t>(kStackEntries - 1)) {
      // Not yet in the table: OldCode's string and its own first pixel.
      const uint32_t oldLength = InfoLength(strings.info[oldCode]);
      CopyString(strings, static_cast<uint32_t>(oldCode), oldLength, out);
      out[oldLength] = static_cast<uint8_t>(firstPixel);
      length = oldLength + 1;
      firstPixel = static_cast<int>(InfoFirst(strings.info[oldCode]));
    } else {
      const ChainedString chained = ChainString(code, nextCode, oldCode, firstPixel, out);
      length = static_cast<uint32_t>(chained.length);
      firstPixel = chained.firstPixel;
    }

    place(readCost, length);

    if (nextCode > kMaxCode) [[unlikely]] {
      oldCode = code;  // the table is full: no entry
      continue;
    }
    // The entry: OldCode's string and the first pixel of this one.
    SetEntry(nextCode, oldCode, firstPixel);
    const uint32_t oldInfo = strings.info[oldCode];
    const uint32_t oldLength = InfoLength(oldInfo);
    if (oldLength - 1 < 7) [[likely]] {
      // A string of at most 7 pixels: one more in the same tail.
      strings.tail[nextCode] =
          strings.tail[oldCode] | static_cast<uint64_t>(firstPixel) << (8 * oldLength);
      strings.info[nextCode] = oldInfo + 1;
    } else if (oldLength - 1 < static_cast<uint32_t>(kStackEntries - 1)) {
      const uint32_t inTail = oldLength & 7;
      if (inTail == 0) {
        strings.tail[nextCode] = static_cast<uint64_t>(firstPixel);
        strings.info[nextCode] = MakeInfo(oldLength + 1, InfoFirst(oldInfo),
                                          static_cast<uint32_t>(oldCode));
      } else {
        strings.tail[nextCode] =
            strings.tail[oldCode] | static_cast<uint64_t>(firstPixel) << (8 * inTail);
        strings.info[nextCode] = oldInfo + 1;
      }
    }
    ++nextCode;
    // The width grows only as the table does, when NextCode reaches the
    // next power of 2 (the first free code never is one).
    if ((nextCode & (nextCode - 1)) == 0 && codeWidth < kMaxCodeWidth) [[unlikely]]
      ++codeWidth;
    oldCode = code;
  }
  const auto decoded = static_cast<int32_t>(out - Line);
  if constexpr (Charged)
    Settle(decoded, owed);
  else
    PutRowPart(decoded);
  BufferIndex = static_cast<uint16_t>(next - ReadBuffer - 1);
  if (nextCode > firstFreeCode) InCode = static_cast<int16_t>(oldCode);
  X = ImageLeft + decoded;
  CodeWidth = static_cast<int16_t>(codeWidth);
  WidthLimit = WidthLimitTable[codeWidth - 2];
  NextCode = static_cast<int16_t>(nextCode != 0 ? nextCode : firstFreeCode);
  OldCode = static_cast<int16_t>(oldCode);
  FirstPixel = static_cast<int16_t>(firstPixel);
}

}  // namespace

// Two kinds of picture go to the plain decoder: one without width (each
// pixel a row of its own, none shown), and one whose colour table has more
// entries than its code size has root codes (the table's slots would be
// root codes too). So does every picture when PlainDecoder is set.
void DecodeImage(Screen target, int16_t xOffset, int16_t yOffset) {
  if (!StartPlacement(target, xOffset, yOffset)) return;
  if (PlainDecoder || LastX < ImageLeft || PixelMask >= ClearCode)
    DecodePlain();
  else if (MachineCost().lzwCode || MachineCost().lzwBit || MachineCost().lzwPixel || StoredPixelCost)
    DecodeFast<true>();
  else
    DecodeFast<false>();  // nothing to charge: the clock cannot move
}

}  // namespace image_loader
