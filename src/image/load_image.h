// The image loader: one GIF picture out of images.dat into a Screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
// can't be opened, or that is not a regular file, leaves target and DAC
// untouched.
void LoadImageFile(const char* path, int32_t fileOffset, Screen target, int16_t xOffset,
                   int16_t yOffset, uint8_t setPalette);

// Checks before the show that the file at path (images.dat in the current
// directory unless told otherwise) is a regular file that can be read and
// holds the start of a GIF stream at each of the show's six picture
// offsets. On failure prints one line on standard error, prefixed by
// program, naming the file (and the directory a relative name was looked
// for in) and, for a damaged file, the first picture missing.
bool CheckImagesDat(const char* program, const char* path = "images.dat");

// The part of CheckImagesDat that reads: why the open file would not do,
// or an empty string when it does.
std::string ImagesDatProblem(std::FILE* file);

// Why the bytes at offset of file are not the start of a GIF stream (the
// signature GIF87a or GIF89a and a whole logical screen descriptor), or
// nullptr when they are.
const char* GifStartProblem(std::FILE* file, int64_t offset);
