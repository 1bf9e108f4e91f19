// The bytes the loader reads, and NextDataByte: the image data through the
// 18000-byte ReadBuffer, with the sub-block length bytes taken out.
//
// The bytes are images.dat as the programs read it once before the show
// (or the file a tool names), read here as the file would be: a load of
// ReadBuffer brings up to 18000 bytes from the read position and fewer at
// the end, exactly as a read of the file would.
//
// Behaviour on input the loader does not expect, decided here:
// - The last load of ReadBuffer may come back short. Positions it did not
//   fill are never handed out: taking a byte past the bytes actually read
//   ends the data (DataEnded), so a picture cut short stops decoding at the
//   end of the file instead of decoding stale bytes of an earlier load.
// - A sub-block length of 0 is the block terminator: the data end there.
//   A well-formed picture's end code always comes before it.
#include <cstring>

#include "image/loader_state.h"

namespace image_loader {

namespace {
const uint8_t* SourceBytes;
int64_t SourceSize;
int64_t SourcePosition;
}  // namespace

void OpenSource(const uint8_t* bytes, int64_t size) {
  SourceBytes = bytes;
  SourceSize = size;
  SourcePosition = 0;
}

bool SeekSource(int64_t position) {
  if (position < 0) return false;
  SourcePosition = position;
  return true;
}

void SkipSource(int64_t count) { SourcePosition += count; }

bool ReadSourceByte(uint8_t* value) {
  if (SourcePosition >= SourceSize) return false;
  *value = SourceBytes[SourcePosition++];
  return true;
}

int64_t ReadSource(uint8_t* to, int64_t count) {
  const int64_t left = SourcePosition < SourceSize ? SourceSize - SourcePosition : 0;
  const int64_t got = count < left ? count : left;
  if (got > 0) std::memcpy(to, SourceBytes + SourcePosition, static_cast<size_t>(got));
  SourcePosition += got;
  return got;
}

uint8_t ReadBuffer[kReadBufferBytes + 1];
int16_t BufferLeft;
uint16_t BufferIndex;
uint16_t BufferFilled;
uint16_t BlockPos;
uint16_t BlockEnd;
bool DataEnded;
uint16_t FastStart;
uint16_t FastEnd;

namespace {

// One byte of the file through ReadBuffer, refilled after all 18000 bytes
// of the previous load (length bytes included) have been taken.
inline uint8_t TakeByte() {
  if (--BufferLeft <= 0) {
    BufferFilled = static_cast<uint16_t>(ReadSource(ReadBuffer + 1, kReadBufferBytes));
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

}  // namespace

void StartData(uint8_t firstBlockLength) {
  BlockEnd = static_cast<uint16_t>(firstBlockLength + 1);
  BlockPos = 0;
  BufferLeft = 0;
  BufferIndex = 0;
  BufferFilled = 0;
  FastStart = FastEnd = 0;
  DataEnded = firstBlockLength == 0;
}

void TakenUpTo(const uint8_t* next) {
  BufferIndex = static_cast<uint16_t>(next - ReadBuffer - 1);
}

uint8_t NextDataByteSlow() {
  const int fastTaken = BufferIndex - FastStart;
  BufferLeft = static_cast<int16_t>(BufferLeft - fastTaken);
  BlockPos = static_cast<uint16_t>(BlockPos + fastTaken);

  uint8_t byte = TakeByte();
  if (++BlockPos == BlockEnd) {
    // The byte taken is the next sub-block's length.
    if (byte == 0) {
      DataEnded = true;
    } else {
      BlockEnd = static_cast<uint16_t>(byte + 1);
      BlockPos = 1;
      byte = TakeByte();
    }
  }
  FastStart = BufferIndex;
  int fast = BufferLeft - 1;
  if (BufferFilled - BufferIndex < fast) fast = BufferFilled - BufferIndex;
  if (BlockEnd - BlockPos - 1 < fast) fast = BlockEnd - BlockPos - 1;
  if (fast < 0 || DataEnded) fast = 0;
  FastEnd = static_cast<uint16_t>(BufferIndex + fast);
  return DataEnded ? 0 : byte;
}

}  // namespace image_loader
