// NextDataByte: the image data through the 18000-byte ReadBuffer, with the
// sub-block length bytes taken out.
//
// Behaviour on input the loader does not expect, decided here:
// - The last load of ReadBuffer may come back short. Positions it did not
//   fill are never handed out: taking a byte past the bytes actually read
//   ends the data (DataEnded), so a picture cut short stops decoding at the
//   end of the file instead of decoding stale bytes of an earlier load.
// - A sub-block length of 0 is the block terminator: the data end there.
//   A well-formed picture's end code always comes before it.
#include "image/loader_state.h"

namespace image_loader {

uint8_t ReadBuffer[kReadBufferBytes + 1];
int16_t BufferLeft;
uint16_t BufferIndex;
uint16_t BufferFilled;
uint16_t BlockPos;
uint16_t BlockEnd;
std::FILE* ImageFile;
bool DataEnded;
uint16_t FastStart;
uint16_t FastEnd;

namespace {

// One byte of the file through ReadBuffer, refilled after all 18000 bytes
// of the previous load (length bytes included) have been taken.
inline uint8_t TakeByte() {
  if (--BufferLeft <= 0) {
    BufferFilled = static_cast<uint16_t>(
        std::fread(ReadBuffer + 1, 1, kReadBufferBytes, ImageFile));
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
