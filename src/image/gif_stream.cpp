// LoadImage's outer half: the header, colour tables and image descriptor of
// a GIF stream, the header and descriptor read field by field and each
// colour table in one read, and the palette written into the DAC as the
// colour table comes in.
//
// Behaviour on input the loader does not expect, decided here:
// - images.dat missing or unopenable, not a regular file (a directory, a
//   FIFO, a device: it is opened without blocking and refused), or an
//   offset before the start of the file: the call returns at once; target
//   and DAC stay untouched.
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
//   12 bits or clear codes beyond the code table: such a picture is not
//   decoded (nothing is placed).
#include <cstdio>
#include <string>

#include "image/load_image.h"
#include "image/loader_state.h"
#include "video/palette.h"
#include "files/regular_file.h"

namespace image_loader {

int16_t PowerTable[15];
int16_t BitMaskTable[9];
int16_t WidthLimitTable[12];
int16_t PixelMaskTable[9];

int16_t ColorBits;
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

// One field straight from the file; false at the end of the file.
bool ReadByte(uint8_t* value) {
  const int c = std::getc(ImageFile);
  if (c == EOF) return false;
  *value = static_cast<uint8_t>(c);
  return true;
}

bool ReadWord(uint16_t* value) {
  uint8_t low, high;
  if (!ReadByte(&low) || !ReadByte(&high)) return false;
  *value = static_cast<uint16_t>(low | (high << 8));
  return true;
}

// Reads 2^bits entries of red, green, blue (in one read); with setPalette
// each entry goes into the DAC, components shifted down to 6 bits. A table
// cut short by the end of the file writes the entries it holds whole.
bool ReadColorTable(int bits, uint8_t setPalette) {
  const int32_t entries = Power(2, bits);
  uint8_t table[3 * 256];
  const auto whole = static_cast<int32_t>(
      std::fread(table, 1, 3 * static_cast<size_t>(entries), ImageFile) / 3);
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
  if (!ReadByte(&separator)) return false;
  while (separator == kExtensionIntroducer) {
    uint8_t label, length;
    if (!ReadByte(&label) || !ReadByte(&length)) return false;
    while (length != 0) {
      if (std::fseek(ImageFile, length, SEEK_CUR) != 0 || !ReadByte(&length)) return false;
    }
    if (!ReadByte(&separator)) return false;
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

void LoadFromStream(std::FILE* file, int64_t fileOffset, Screen target, int16_t xOffset,
                    int16_t yOffset, uint8_t setPalette) {
  FillTables();
  ImageFile = file;
  if (fileOffset < 0 || std::fseek(file, static_cast<long>(fileOffset), SEEK_SET) != 0) return;

  uint8_t signature[6];
  for (uint8_t& byte : signature)
    if (!ReadByte(&byte)) return;
  uint16_t screenWidth, screenHeight;
  uint8_t screenFields, background, aspect;
  if (!ReadWord(&screenWidth) || !ReadWord(&screenHeight) || !ReadByte(&screenFields) ||
      !ReadByte(&background) || !ReadByte(&aspect))
    return;
  // The global colour table is read whatever the flag says.
  ColorBits = static_cast<int16_t>((screenFields & 7) + 1);
  if (!ReadColorTable(ColorBits, setPalette)) return;

  if (!ReadSeparator()) return;
  uint16_t left, top, width, height;
  uint8_t imageFields, codeSize;
  if (!ReadWord(&left) || !ReadWord(&top) || !ReadWord(&width) || !ReadWord(&height) ||
      !ReadByte(&imageFields))
    return;
  if (imageFields & 0x80) {
    ColorBits = static_cast<int16_t>((imageFields & 7) + 1);
    if (!ReadColorTable(ColorBits, setPalette)) return;
  }
  Interlaced = (imageFields & 0x40) != 0;
  ImageLeft = left;
  ImageTop = top;
  ImageHeight = height;
  LastX = ImageLeft + width - 1;

  if (!ReadByte(&codeSize)) return;
  if (codeSize < 2 || codeSize > 11) return;
  MinCodeSize = codeSize;
  StartCodes();

  uint8_t firstLength;
  if (!ReadByte(&firstLength)) return;
  StartData(firstLength);
  DecodeImage(target, xOffset, yOffset);
}

}  // namespace image_loader

namespace {
std::string ImagesDatPath = "images.dat";
}  // namespace

void SetImagesDatPath(const char* path) { ImagesDatPath = path; }

void LoadImageFile(const char* path, int32_t fileOffset, Screen target, int16_t xOffset,
                   int16_t yOffset, uint8_t setPalette) {
  std::FILE* file = OpenRegularFile(path, nullptr);
  if (!file) return;
  image_loader::LoadFromStream(file, fileOffset, target, xOffset, yOffset, setPalette);
  std::fclose(file);
}

void LoadImage(Screen target, int16_t fileOffset, int16_t xOffset, int16_t yOffset,
               uint8_t setPalette) {
  // The offset is sign-extended: a negative one lies before the file.
  LoadImageFile(ImagesDatPath.c_str(), int32_t{fileOffset}, target, xOffset, yOffset, setPalette);
}
