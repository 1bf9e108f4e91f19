// The image loader: one GIF picture out of images.dat into a Screen.
#pragma once

#include <cstdint>

#include "video/screens.h"

// Decodes the picture that starts at fileOffset of images.dat (the file
// SetImagesDatPath names, "images.dat" in the current directory unless told
// otherwise) into target, each pixel moved by (xOffset, yOffset); with
// setPalette non-zero its colour table goes into the DAC as it is read.
void LoadImage(Screen target, int16_t fileOffset, int16_t xOffset, int16_t yOffset,
               uint8_t setPalette);

// The file LoadImage reads from now on.
void SetImagesDatPath(const char* path);

// LoadImage on a named file and a 32-bit offset, for the tools. A file that
// can't be opened leaves target and DAC untouched.
void LoadImageFile(const char* path, int32_t fileOffset, Screen target, int16_t xOffset,
                   int16_t yOffset, uint8_t setPalette);

// Checks before the show that the images.dat at path can be read and holds
// the show's six pictures' offsets. On failure prints one line naming the
// file, prefixed by program, on standard error.
bool CheckImagesDat(const char* program, const char* path);
