// The image loader's static state and inner routines, shared by the GIF
// stream reader (gif_stream.cpp, data_reader.cpp) and the LZW decoder
// (lzw.cpp). Tests reach in through this header; the show uses load_image.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "video/screens.h"

namespace image_loader {

inline constexpr int kReadBufferBytes = 18000;
inline constexpr int kTableSlots = 4097;   // codes 0 ... 4096
inline constexpr int kStackEntries = 1025;
inline constexpr int kMaxCode = 4095;      // the largest 12-bit code

// Constant tables, filled again by every call (FillTables).
extern int16_t PowerTable[15];       // 2^i, i = 0 ... 14
extern int16_t BitMaskTable[9];      // 2^(k-1) at k = 1 ... 8
extern int16_t WidthLimitTable[12];  // 2^(i+2), i = 0 ... 11
extern int16_t PixelMaskTable[9];    // 2^b - 1 at b = 1 ... 8

// The buffered reader of the image data.
extern uint8_t ReadBuffer[kReadBufferBytes + 1];  // positions 1 ... 18000
extern int16_t BufferLeft;
extern uint16_t BufferIndex;
extern uint16_t BufferFilled;  // bytes the last load actually brought
extern uint16_t BlockPos;
extern uint16_t BlockEnd;
extern std::FILE* ImageFile;
// Set when the data run out (end of file, read error, block terminator) or
// when no further pixel can land on the target; the decoding loop then ends.
extern bool DataEnded;

// Decoder state.
extern int16_t ColorBits;
extern int16_t MinCodeSize;
extern int16_t ClearCode;
extern int16_t EndCode;
extern int16_t FirstFreeCode;
extern int16_t CodeWidth;
extern int16_t WidthLimit;
extern int16_t NextCode;
extern int16_t PixelMask;
extern int16_t OldCode;
extern int16_t InCode;
extern int16_t FirstPixel;
// The plain decoder's bit reader (the fast decoder keeps its bits in a
// wider buffer of its own and leaves these as they were).
extern int16_t BitPos;
extern uint8_t CurrentByte;
// The code table: for a string code, the code of the same string without
// its last pixel (prefix) and that last pixel (suffix), side by side so
// that an entry is made with one store.
struct CodeEntry {
  int16_t prefix;
  int16_t suffix;
};
extern CodeEntry CodeTable[kTableSlots];
extern uint8_t OutputStack[kStackEntries];
extern int16_t StackDepth;

// Pixel placement, in picture coordinates; 32-bit so that no descriptor
// value and no offset can overflow them.
extern int32_t X, Y;
extern int32_t ImageLeft, ImageTop, ImageHeight, LastX;
extern bool Interlaced;
extern int16_t InterlacePass;

void FillTables();
// Prepares NextDataByte for a picture's data: the first sub-block length
// has been read from ImageFile already.
void StartData(uint8_t firstBlockLength);
// Bytes from BufferIndex up to FastEnd lie inside the current load and
// sub-block and can be taken by a plain step; BufferLeft and BlockPos are
// brought up to date for them (counting from FastStart) at the next full
// step.
extern uint16_t FastStart;
extern uint16_t FastEnd;
// NextDataByte's full step: a refill, the end of the data or a sub-block
// length byte may come next.
uint8_t NextDataByteSlow();

// The next byte of the image data, sub-block length bytes taken out.
inline uint8_t NextDataByte() {
  if (BufferIndex < FastEnd) return ReadBuffer[++BufferIndex];
  return NextDataByteSlow();
}

// Sets the code values for MinCodeSize and the pixel mask for ColorBits,
// and starts the code reader (no bits taken) and the output stack empty.
void StartCodes();
uint16_t ReadCode();
// The decoding loop: codes from NextDataByte into target until the end code
// or the end of the data.
void DecodeImage(Screen target, int16_t xOffset, int16_t yOffset);
// Makes DecodeImage use the plain decoder, the reference that the fast one
// must agree with pixel for pixel and charge for charge (for the fuzz
// target and tests).
extern bool PlainDecoder;

// The whole call on an open stream positioned anywhere; the stream stays
// open. LoadImage and LoadImageFile wrap it.
void LoadFromStream(std::FILE* file, int64_t fileOffset, Screen target, int16_t xOffset,
                    int16_t yOffset, uint8_t setPalette);

}  // namespace image_loader
