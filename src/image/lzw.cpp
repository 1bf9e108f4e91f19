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
#include "image/loader_state.h"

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
int16_t PrefixTable[kTableSlots];
int16_t SuffixTable[kTableSlots];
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
  hw::Charge(cost);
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
      const int64_t run = hw::UnitsBeforeRefresh(top - OutputStack, StoredPixelCost);
      for (int64_t i = 0; i < run; ++i) Target[RowBase + x++] = *--top;
      hw::Charge(static_cast<uint64_t>(run) * StoredPixelCost);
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

// The loop keeps the code state in locals (the pixel writes would otherwise
// make the compiler reload it from static storage at every pixel) and
// leaves it in the static variables when it ends.
void DecodeImage(Screen target, int16_t xOffset, int16_t yOffset) {
  Target = target;
  DroppedPixelCost = hw::Cost.lzwPixel;
  StoredPixelCost = hw::Cost.lzwPixel + (target == Display ? hw::Cost.displayByte : 0);
  ColumnOffset = xOffset;
  RowOffset = yOffset;
  X = ImageLeft;
  Y = ImageTop;
  InterlacePass = 0;
  StackDepth = 0;
  if (Interlaced && ImageHeight == 0) return;  // no rows to place
  SetRow();

  const int clearCode = ClearCode, endCode = EndCode, pixelMask = PixelMask;
  int codeWidth = CodeWidth, widthLimit = WidthLimit, nextCode = NextCode;
  int oldCode = OldCode, firstPixel = FirstPixel, inCode = InCode, bitPos = BitPos;
  uint8_t currentByte = CurrentByte;
  uint8_t* const full = OutputStack + kStackEntries - 1;  // room for the first pixel
  bool tableEmpty = true;  // at the start and after every clear code
  for (;;) {
    const int code = TakeCode(codeWidth, currentByte, bitPos);
    if (DataEnded) break;
    hw::Charge(hw::Cost.lzwCode + static_cast<uint64_t>(codeWidth) * hw::Cost.lzwBit);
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
      *top++ = static_cast<uint8_t>(SuffixTable[current]);
      current = PrefixTable[current];
    }
    firstPixel = current & pixelMask;
    *top++ = static_cast<uint8_t>(firstPixel);
    PlaceString(top);

    if (nextCode <= kMaxCode) {
      PrefixTable[nextCode] = static_cast<int16_t>(oldCode);
      SuffixTable[nextCode] = static_cast<int16_t>(firstPixel);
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

}  // namespace image_loader
