// The reference decoding, step by step as the loader's description gives
// it: NextDataByte through an 18000-byte buffer with the sub-block length
// bytes taken out, ReadCode one bit at a time through BitMaskTable and
// PowerTable, the decoding loop through PrefixTable, SuffixTable and
// OutputStack, and each pixel placed and charged on its own. Where the
// description leaves data that break its rules to the implementer, the
// loader's decisions are followed (gif_stream.cpp, data_reader.cpp,
// lzw.cpp):
// - the data end at the end of the file (a byte past the bytes a load
//   brought) or at a zero sub-block length; a code cut short there is not
//   charged;
// - data that do not begin with a clear code begin as if one had come;
// - the walk down a string stops when OutputStack is full;
// - no entry is made once slot 4095 is filled;
// - the code tables are empty at the start of every call;
// - a pixel is dropped (and costs lzwPixel alone) when its column or row,
//   after the offsets, lies outside the Screen or outside the picture's
//   own columns, or when an interlaced picture has no row left for it.
#include "reference_decoder.h"

#include <algorithm>
#include <cstring>

#include "hw/backend.h"
#include "hw/picture.h"
#include "image/loader_state.h"
#include "video/machine_time.h"

namespace reference {
namespace {

using namespace image_loader;

constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

// NextDataByte's state.
uint8_t ReadBuffer[kReadBufferBytes + 1];
int BufferLeft, BufferIndex, BufferFilled, BlockPos, BlockEnd;
bool DataEnded;

// ReadCode's state and the decoder's.
int BitPos, CurrentByte;
int ClearCode, EndCode, FirstFreeCode, CodeWidth, WidthLimit, NextCode, PixelMask;
int OldCode, InCode, FirstPixel;
int16_t PrefixTable[kTableSlots], SuffixTable[kTableSlots];
uint8_t OutputStack[kStackEntries];
int StackDepth;

// Placement.
Screen Target;
int XOffset, YOffset;
int64_t X, Y;
int Pass;
int64_t Pixels;

uint8_t TakeByte() {
  if (--BufferLeft <= 0) {
    BufferFilled = static_cast<int>(image_loader::ReadSource(ReadBuffer + 1, kReadBufferBytes));
    BufferLeft = kReadBufferBytes;
    BufferIndex = 0;
  }
  ++BufferIndex;
  if (BufferIndex > BufferFilled) {
    DataEnded = true;
    return 0;
  }
  return ReadBuffer[BufferIndex];
}

uint8_t NextDataByte() {
  uint8_t byte = TakeByte();
  if (++BlockPos == BlockEnd) {
    if (byte == 0) {
      DataEnded = true;
    } else {
      BlockEnd = byte + 1;
      BlockPos = 1;
      byte = TakeByte();
    }
  }
  return byte;
}

// The next code, or -1 when the data end before its last bit.
int ReadCode() {
  int code = 0;
  for (int j = 0; j < CodeWidth; ++j) {
    if (++BitPos == 9) {
      if (DataEnded) return -1;
      CurrentByte = NextDataByte();
      if (DataEnded) return -1;
      BitPos = 1;
    }
    if (CurrentByte & image_loader::BitMaskTable[BitPos]) code += image_loader::PowerTable[j];
  }
  return code;
}

void Place(int value) {
  const int64_t column = X + XOffset, row = Y + YOffset;
  uint64_t cost = MachineCost().lzwPixel;
  if (Pass < 4 && X <= LastX && column >= 0 && column < kScreenWidth && row >= 0 &&
      row < kScreenHeight) {
    Target[row * kScreenWidth + column] = static_cast<uint8_t>(value);
    if (Target == Display) {
      hw::NoteDisplayWrite(row * kScreenWidth + column, 1);
      cost += MachineCost().displayByte;
    }
  }
  ChargeCycles(cost);
  ++Pixels;
  if (++X <= LastX) return;
  X = ImageLeft;
  if (!Interlaced) {
    ++Y;
  } else if (Pass < 4) {
    int64_t next = Y - ImageTop + kPassStep[Pass];
    while (next >= ImageHeight) {
      if (++Pass == 4) break;
      next = kPassStart[Pass];
    }
    Y = ImageTop + next;
  }
}

void ResetCodes() {
  CodeWidth = image_loader::MinCodeSize + 1;
  WidthLimit = image_loader::WidthLimitTable[CodeWidth - 2];
  NextCode = FirstFreeCode;
}

Result Decode() {
  Result result;
  result.decoded = true;
  bool afterClear = true;  // the first code is placed as the code after a clear
  for (;;) {
    const int code = ReadCode();
    if (code < 0) break;
    ChargeCycles(MachineCost().lzwCode + uint64_t{MachineCost().lzwBit} * CodeWidth);
    if (code == EndCode) {
      result.endCode = true;
      break;
    }
    if (code == ClearCode) {
      ResetCodes();
      afterClear = true;
      continue;
    }
    if (afterClear) {
      OldCode = code;
      FirstPixel = code & PixelMask;
      Place(FirstPixel);
      afterClear = false;
      continue;
    }
    InCode = code;
    int current = code;
    if (code >= NextCode) {
      current = OldCode;
      OutputStack[StackDepth++] = static_cast<uint8_t>(FirstPixel);
    }
    while (current > PixelMask && StackDepth < kStackEntries - 1) {
      OutputStack[StackDepth++] = static_cast<uint8_t>(SuffixTable[current]);
      current = PrefixTable[current];
    }
    FirstPixel = current & PixelMask;
    OutputStack[StackDepth++] = static_cast<uint8_t>(FirstPixel);
    while (StackDepth > 0) Place(OutputStack[--StackDepth]);
    if (NextCode <= kMaxCode) {
      PrefixTable[NextCode] = static_cast<int16_t>(OldCode);
      SuffixTable[NextCode] = static_cast<int16_t>(FirstPixel);
      ++NextCode;
    }
    OldCode = InCode;
    if (NextCode >= WidthLimit && CodeWidth < 12) {
      ++CodeWidth;
      WidthLimit += WidthLimit;
    }
  }
  result.pixels = Pixels;
  return result;
}

}  // namespace

Result Load(const uint8_t* bytes, int64_t size, int64_t fileOffset, Screen target,
            int16_t xOffset, int16_t yOffset, uint8_t setPalette) {
  image_loader::OpenSource(bytes, size);
  if (image_loader::ReadPictureHeader(fileOffset, setPalette) != HeaderProblem::kNone) return {};
  uint8_t firstLength;
  if (!image_loader::ReadSourceByte(&firstLength)) return {};

  BlockEnd = firstLength + 1;
  BlockPos = 0;
  BufferLeft = 0;
  DataEnded = firstLength == 0;
  BitPos = 8;
  ClearCode = image_loader::PowerTable[image_loader::MinCodeSize];
  EndCode = ClearCode + 1;
  FirstFreeCode = ClearCode + 2;
  PixelMask = image_loader::PixelMaskTable[image_loader::ColorBits];
  ResetCodes();
  std::fill(std::begin(PrefixTable), std::end(PrefixTable), int16_t{0});
  std::fill(std::begin(SuffixTable), std::end(SuffixTable), int16_t{0});
  StackDepth = 0;
  Target = target;
  XOffset = xOffset;
  YOffset = yOffset;
  X = ImageLeft;
  Y = ImageTop;
  Pass = Interlaced && ImageHeight == 0 ? 4 : 0;
  Pixels = 0;
  return Decode();
}

// ---- Runs under a clock ------------------------------------------------------

namespace {

constexpr uint8_t kFill = 0xA5;
std::vector<uint64_t>* Refreshes = nullptr;

// A quick hash of a refresh record, eight bytes at a time.
uint64_t Hash(const uint8_t* record) {
  uint64_t hash = 0x9E3779B97F4A7C15ull;
  for (int at = 0; at + 8 <= hw::kRecordBytes; at += 8) {
    uint64_t word;
    std::memcpy(&word, record + at, 8);
    hash = (hash ^ word) * 0x100000001B3ull;
    hash ^= hash >> 29;
  }
  return hash;
}

void NoMode(uint8_t) {}
void Record(uint64_t, const uint8_t* record, const hw::Picture&) {
  if (Refreshes) Refreshes->push_back(Hash(record));
}
uint8_t Blank() { return ' '; }
void NoConsole(const char*, size_t) {}

}  // namespace

Outcome Run(Decoder decoder, const std::vector<uint8_t>& file, int64_t offset, int16_t xOffset,
            int16_t yOffset, uint8_t setPalette, const Clocking& clocking) {
  Outcome outcome;
  hw::InstallBackend({NoMode, Record, Blank, NoConsole});
  if (clocking.clocked) {
    hw::SetVideoMode(hw::kModeGraphics);  // the clock at 0, the default palette
    hw::UseCostsForTest(clocking.costs);
    hw::Charge(clocking.startCycle);
  } else {
    hw::SetVideoMode(hw::kModeText);
    hw::UseCostsForTest({});
    for (int i = 0; i < hw::kPaletteEntries; ++i)
      hw::DacWrite(static_cast<uint8_t>(i), static_cast<uint8_t>(3 * i & 63),
                   static_cast<uint8_t>((3 * i + 1) & 63), static_cast<uint8_t>((3 * i + 2) & 63));
  }
  std::vector<uint8_t> screen(kScreenBytes, kFill);
  Screen target = screen.data();
  if (clocking.onDisplay) {
    std::memset(hw::DisplayMemory, kFill, kScreenBytes);
    hw::NoteDisplayWrite(0, kScreenBytes);
    target = Display;
  }

  Refreshes = &outcome.refreshes;
  const auto size = static_cast<int64_t>(file.size());
  if (decoder == Decoder::kLoader) {
    const image_loader::Loaded loaded =
        image_loader::LoadFromBytes(file.data(), size, offset, target, xOffset, yOffset, setPalette);
    outcome.endCode = loaded.decoded.endCode;
    outcome.pixels = loaded.decoded.pixels;
  } else {
    const Result result = Load(file.data(), size, offset, target, xOffset, yOffset, setPalette);
    outcome.endCode = result.endCode;
    outcome.pixels = result.pixels;
  }
  Refreshes = nullptr;

  outcome.target.assign(target, target + kScreenBytes);
  outcome.clock = hw::MachineCycles();
  outcome.dac.assign(hw::DacMemory, hw::DacMemory + 3 * hw::kPaletteEntries);
  hw::SetVideoMode(hw::kModeText);
  hw::UseCostsForTest({});
  return outcome;
}

}  // namespace reference
