// LoadImage's outer half: the header, colour tables and image descriptor of
// a GIF stream, the header and descriptor read field by field and each
// colour table in one read, and the palette written into the DAC as the
// colour table comes in.
//
// Behaviour on input the loader does not expect, decided here:
// - images.dat not read (the programs read it before the show and do not
//   start without it), a tool's file missing or unopenable, not a regular
//   file (a directory, a FIFO, a device: it is opened without blocking and
//   refused), or an offset before the start of the file: the call returns
//   at once; target and DAC stay untouched.
// - The file ends (or a read fails) inside the header, a colour table or the
//   descriptor: the call ends there. Palette entries written up to that
//   point stay written; no pixel is placed.
// - The byte after the colour table is taken as the image separator unless
//   it introduces an extension block (21h): extension blocks are skipped,
//   however many, so that pictures saved by ordinary tools load.
// - A local colour table (flag in the image packed fields) is read after
//   the descriptor; it sets the root codes and, with setPalette, is written
//   over the first DAC entries, after the global table.
// - Interlaced pictures place their rows in the four-pass order, within the
//   image height; every other picture ignores the height, as pixels follow
//   row after row until the end code.
// - Position and size fields are unsigned 16-bit values; all placement
//   arithmetic is 32-bit, so no descriptor value can overflow it.
// - An LZW minimum code size outside 2 ... 11 would make codes wider than
//   12 bits or clear codes beyond the code table, and a colour table with
//   more entries than the code size has root codes would make the clear
//   and end codes root codes too: such a picture is not decoded (nothing is
//   placed).
#include <cstdio>
#include <string>
#include <vector>

#include "image/load_image.h"
#include "image/loader_state.h"
#include "files/regular_file.h"
#include "video/palette.h"

namespace image_loader {

int16_t PowerTable[15];
int16_t BitMaskTable[9];
int16_t WidthLimitTable[12];
int16_t PixelMaskTable[9];

int16_t ColorBits;
int16_t MinCodeSize;
int32_t ImageLeft, ImageTop, ImageHeight, LastX;
bool Interlaced;

namespace {

constexpr int kExtensionIntroducer = 0x21;

// 32-bit integer power, base^n (1 for n = 0).
int32_t Power(int32_t base, int n) {
  int32_t result = 1;
  for (int i = 0; i < n; ++i) result *= base;
  return result;
}

bool ReadWord(uint16_t* value) {
  uint8_t low, high;
  if (!ReadSourceByte(&low) || !ReadSourceByte(&high)) return false;
  *value = static_cast<uint16_t>(low | (high << 8));
  return true;
}

// Reads 2^bits entries of red, green, blue (in one read); with setPalette
// each entry goes into the DAC, components shifted down to 6 bits. A table
// cut short by the end of the file writes the entries it holds whole.
bool ReadColorTable(int bits, uint8_t setPalette) {
  const int32_t entries = Power(2, bits);
  uint8_t table[3 * 256];
  const auto whole = static_cast<int32_t>(ReadSource(table, 3 * int64_t{entries}) / 3);
  if (setPalette)
    for (int32_t i = 0; i < whole; ++i)
      SetPaletteEntry(static_cast<uint8_t>(i), table[3 * i] >> 2, table[3 * i + 1] >> 2,
                      table[3 * i + 2] >> 2);
  return whole == entries;
}

// Skips extension blocks (introducer, label, sub-blocks up to a zero length)
// and yields the byte that follows them, taken as the image separator.
bool ReadSeparator() {
  uint8_t separator;
  if (!ReadSourceByte(&separator)) return false;
  while (separator == kExtensionIntroducer) {
    uint8_t label, length;
    if (!ReadSourceByte(&label) || !ReadSourceByte(&length)) return false;
    while (length != 0) {
      SkipSource(length);
      if (!ReadSourceByte(&length)) return false;
    }
    if (!ReadSourceByte(&separator)) return false;
  }
  return true;
}

}  // namespace

void FillTables() {
  for (int k = 1; k <= 8; ++k) BitMaskTable[k] = static_cast<int16_t>(Power(2, k - 1));
  PowerTable[0] = 1;
  for (int i = 1; i < 15; ++i) PowerTable[i] = static_cast<int16_t>(PowerTable[i - 1] * 2);
  WidthLimitTable[0] = 4;
  for (int i = 1; i < 12; ++i) WidthLimitTable[i] = static_cast<int16_t>(WidthLimitTable[i - 1] * 2);
  PixelMaskTable[0] = 0;
  for (int b = 1; b <= 8; ++b) PixelMaskTable[b] = static_cast<int16_t>(PixelMaskTable[b - 1] * 2 + 1);
}

HeaderProblem ReadPictureHeader(int64_t fileOffset, uint8_t setPalette) {
  FillTables();
  if (!SeekSource(fileOffset)) return HeaderProblem::kBeforeFile;

  uint8_t signature[6];
  for (uint8_t& byte : signature)
    if (!ReadSourceByte(&byte)) return HeaderProblem::kCutShort;
  uint16_t screenWidth, screenHeight;
  uint8_t screenFields, background, aspect;
  if (!ReadWord(&screenWidth) || !ReadWord(&screenHeight) || !ReadSourceByte(&screenFields) ||
      !ReadSourceByte(&background) || !ReadSourceByte(&aspect))
    return HeaderProblem::kCutShort;
  // The global colour table is read whatever the flag says.
  ColorBits = static_cast<int16_t>((screenFields & 7) + 1);
  if (!ReadColorTable(ColorBits, setPalette)) return HeaderProblem::kCutShort;

  if (!ReadSeparator()) return HeaderProblem::kCutShort;
  uint16_t left, top, width, height;
  uint8_t imageFields, codeSize;
  if (!ReadWord(&left) || !ReadWord(&top) || !ReadWord(&width) || !ReadWord(&height) ||
      !ReadSourceByte(&imageFields))
    return HeaderProblem::kCutShort;
  if (imageFields & 0x80) {
    ColorBits = static_cast<int16_t>((imageFields & 7) + 1);
    if (!ReadColorTable(ColorBits, setPalette)) return HeaderProblem::kCutShort;
  }
  Interlaced = (imageFields & 0x40) != 0;
  ImageLeft = left;
  ImageTop = top;
  ImageHeight = height;
  LastX = ImageLeft + width - 1;

  if (!ReadSourceByte(&codeSize)) return HeaderProblem::kCutShort;
  MinCodeSize = codeSize;
  if (codeSize < 2 || codeSize > 11) return HeaderProblem::kCodeSize;
  if (ColorBits > MinCodeSize) return HeaderProblem::kTableOverRoots;
  return HeaderProblem::kNone;
}

Loaded LoadFromBytes(const uint8_t* bytes, int64_t size, int64_t fileOffset, Screen target,
                     int16_t xOffset, int16_t yOffset, uint8_t setPalette) {
  OpenSource(bytes, size);
  Loaded loaded;
  loaded.header = ReadPictureHeader(fileOffset, setPalette);
  if (loaded.header != HeaderProblem::kNone) return loaded;
  uint8_t firstLength;
  if (!ReadSourceByte(&firstLength)) {
    loaded.header = HeaderProblem::kCutShort;
    return loaded;
  }
  StartData(firstLength);
  loaded.decoded = DecodeImage(target, xOffset, yOffset);
  return loaded;
}

}  // namespace image_loader

void LoadImageFile(const char* path, int32_t fileOffset, Screen target, int16_t xOffset,
                   int16_t yOffset, uint8_t setPalette) {
  std::vector<uint8_t> bytes;
  if (!ReadInputFile(path, &bytes, nullptr)) return;
  image_loader::LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size()), fileOffset, target,
                              xOffset, yOffset, setPalette);
}
