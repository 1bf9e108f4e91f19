// imagetool check: what the show relies on in images.dat, picture by picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/regular_file.h"
#include "picture_slots.h"

namespace imagetool {

// The least Rec. 601 luminance difference, in 6-bit DAC units (0 ... 63),
// between the text colour or the crosshair colour and the backdrop pixels
// they fall on, in the palette as the show ends up with it.
inline constexpr double kMinLuminanceDifference = 24.0;

struct PictureReport {
  std::string name;
  int32_t slotSize = 0;  // -1: the last slot, which runs to the end of the file
  int32_t used = 0;       // bytes from the picture's offset to the end of its stream
  int checks = 0;         // checks made
  std::vector<std::string> failures;
  std::vector<std::string> notes;  // measurements worth showing even when they pass
};

// The most of a file that check reads, as for every input file the
// programs read whole: six pictures of 320x200 pixels take far less, even
// at 12 bits a pixel.
inline constexpr int64_t kMaxImagesFileBytes = kMaxInputFileBytes;

// Reads the whole file (ReadInputFile): a regular file of at most
// kMaxImagesFileBytes. False with the reason otherwise.
bool ReadImagesFile(const std::string& path, std::vector<uint8_t>* file, std::string* error);

// Reads and checks the file; false when it cannot be read at all.
bool CheckImagesFile(const std::string& path, std::vector<PictureReport>* reports,
                     std::string* error);

// The table printed by imagetool check.
std::string FormatReport(const std::vector<PictureReport>& reports);

// A palette component as the show finally shows it: each of its two fades
// from white leaves components 1 ... 31 one unit lower.
constexpr uint8_t AfterFades(uint8_t component, int fades) {
  for (int i = 0; i < fades; ++i)
    if (component >= 1 && component <= 31) --component;
  return component;
}

// Decodes picture i of the file at path with the intro's loader into screen
// (320x200 bytes, left as given where the picture does not reach).
void DecodePicture(const std::string& path, int i, uint8_t* screen);
// The second picture's colour table as 768 6-bit components.
std::vector<uint8_t> ShowPalette(const std::string& path, int fades);

}  // namespace imagetool
