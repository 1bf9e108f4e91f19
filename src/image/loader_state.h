// The image loader's static state and inner routines, shared by the GIF
// stream reader (gif_stream.cpp, data_reader.cpp) and the LZW decoder
// (lzw.cpp). The tests' reference decoder reads the picture's header through
// ReadPictureHeader; the show uses load_image.h.
#pragma once

#include <cstdint>

#include "video/screens.h"

namespace image_loader {

inline constexpr int kReadBufferBytes = 18000;
inline constexpr int kTableSlots = 4097;   // codes 0 ... 4096
inline constexpr int kStackEntries = 1025;
inline constexpr int kMaxCode = 4095;      // the largest 12-bit code

// ---- The bytes read: images.dat as read before the show, or a tool's file

// The loader reads these bytes as it would read the file: a read position,
// reads of one field, and reads of up to a count that bring fewer at the end.
void OpenSource(const uint8_t* bytes, int64_t size);
// Sets the read position; false (and no change) before the start.
bool SeekSource(int64_t position);
// Moves the read position by count bytes (it may pass the end).
void SkipSource(int64_t count);
// One byte at the read position; false at or past the end.
bool ReadSourceByte(uint8_t* value);
// Up to count bytes; returns how many came.
int64_t ReadSource(uint8_t* to, int64_t count);

// ---- The picture, as its header describes it

// Constant tables, filled again by every call (FillTables).
extern int16_t PowerTable[15];       // 2^i, i = 0 ... 14
extern int16_t BitMaskTable[9];      // 2^(k-1) at k = 1 ... 8
extern int16_t WidthLimitTable[12];  // 2^(i+2), i = 0 ... 11
extern int16_t PixelMaskTable[9];    // 2^b - 1 at b = 1 ... 8
void FillTables();

extern int16_t ColorBits;    // of the colour table the codes index
extern int16_t MinCodeSize;
// The picture's rectangle in picture coordinates (before the offsets):
// its first column and row, its last column, its height (for interlaced
// rows only; otherwise rows follow as long as pixels come).
extern int32_t ImageLeft, ImageTop, ImageHeight, LastX;
extern bool Interlaced;

// Why ReadPictureHeader stopped before the image data.
enum class HeaderProblem {
  kNone,
  kBeforeFile,        // the offset lies before the start of the file
  kCutShort,          // the file ends inside the header, a colour table or the descriptor
  kCodeSize,          // an LZW minimum code size outside 2 ... 11
  kTableOverRoots,    // more colours than the code size has root codes
};

// LoadImage up to the image data (its steps 1 to 10): the tables filled, the
// header, colour tables and descriptor read from fileOffset of the source,
// the palette written when setPalette is non-zero. With kNone the read
// position is at the first sub-block length.
HeaderProblem ReadPictureHeader(int64_t fileOffset, uint8_t setPalette);

// ---- The image data

// The buffered reader of the image data.
extern uint8_t ReadBuffer[kReadBufferBytes + 1];  // positions 1 ... 18000
extern int16_t BufferLeft;
extern uint16_t BufferIndex;
extern uint16_t BufferFilled;  // bytes the last load actually brought
extern uint16_t BlockPos;
extern uint16_t BlockEnd;
// Set when the data run out: the end of the file or a block terminator.
extern bool DataEnded;

// Prepares NextDataByte for a picture's data: the first sub-block length
// has been read from the source already.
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

// The next byte of the image data, sub-block length bytes taken out. The
// reader (data_reader.cpp, and this step of it) is the one writer of
// BufferIndex.
inline uint8_t NextDataByte() {
  if (BufferIndex < FastEnd) return ReadBuffer[++BufferIndex];
  return NextDataByteSlow();
}

// The bytes of ReadBuffer before next were taken at once (the decoder's
// whole-byte reads, within FastEnd): the reader goes on at next.
void TakenUpTo(const uint8_t* next);

// ---- The decoder

// What one decoding gave.
struct Decoded {
  bool endCode = false;    // it ended at the end code, not with the data
  int64_t pixels = 0;      // pixels yielded, on the target or dropped
  bool overLimit = false;  // it stopped at a code that would pass pixelLimit
};

// The decoding loop: codes from NextDataByte into target until the end code
// or the end of the data. LoadImage has no pixelLimit; the start-up check
// stops a picture at the code that would yield more pixels than it may
// have, so that no data, however made, keep it long.
Decoded DecodeImage(Screen target, int16_t xOffset, int16_t yOffset,
                    int64_t pixelLimit = INT64_MAX);

// What one load gave.
struct Loaded {
  HeaderProblem header = HeaderProblem::kCutShort;
  Decoded decoded;
};

// The whole call on the given bytes as the file; LoadImage and LoadImageFile
// wrap it.
Loaded LoadFromBytes(const uint8_t* bytes, int64_t size, int64_t fileOffset, Screen target,
                     int16_t xOffset, int16_t yOffset, uint8_t setPalette);

}  // namespace image_loader
