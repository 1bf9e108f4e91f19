// The image loader: one GIF picture out of images.dat into a Screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "video/screens.h"

// Decodes the picture that starts at fileOffset of images.dat (the copy
// ReadImagesDat keeps) into target, each pixel moved by (xOffset, yOffset);
// with setPalette non-zero its colour table goes into the DAC as it is
// read. The programs call ReadImagesDat before the show; without it the
// first LoadImage reads images.dat of the current directory once, unchecked,
// and keeps that copy.
void LoadImage(Screen target, int16_t fileOffset, int16_t xOffset, int16_t yOffset,
               uint8_t setPalette);

// Reads images.dat (at path: "images.dat" in the current directory unless
// told otherwise) once, before the show, checks it and keeps it in memory
// for every LoadImage: a regular file that holds at each of the show's six
// picture offsets a picture that decodes whole (PictureProblem). On
// failure prints one line on standard error, prefixed by program, naming
// the file (and the directory a relative name was looked for in) and, for
// a damaged file, the first picture that is wrong and what is wrong with
// it; the copy kept before, if any, stays.
bool ReadImagesDat(const char* program, const char* path = "images.dat");

// ReadImagesDat on bytes at hand (the page's copy): checks them as
// ReadImagesDat does and keeps them when they do; returns why they would
// not do (the copy kept before, if any, stays), or an empty string.
std::string KeepImagesDat(std::vector<uint8_t>&& bytes);

// The part of ReadImagesDat that judges the bytes: why they would not do,
// or an empty string when they do.
std::string ImagesDatProblem(const uint8_t* bytes, int64_t size);

// Why the picture called name at offset of the size bytes does not decode
// whole, or an empty string when it does: it must start with a GIF
// signature and a whole header, its data must end with the end code inside
// the file, it must yield exactly width x height pixels and its rectangle
// must fit the Screen. The reason names the picture and its offset.
// Decodes the picture into a Screen of its own, stopping at a code that
// would yield more than width x height pixels (so that data made to decode
// long are refused as quickly as any), and charges the machine clock as
// for any load: call it outside graphics mode.
std::string PictureProblem(const uint8_t* bytes, int64_t size, std::string_view name,
                           int32_t offset);

// LoadImage on a named file and a 32-bit offset, for the tools. A file that
// can't be read whole (ReadInputFile), or that is not a regular file,
// leaves target and DAC untouched.
void LoadImageFile(const char* path, int32_t fileOffset, Screen target, int16_t xOffset,
                   int16_t yOffset, uint8_t setPalette);

// Why the bytes at offset of file are not the start of a GIF stream (the
// signature GIF87a or GIF89a and a whole logical screen descriptor), or
// nullptr when they are.
const char* GifStartProblem(std::FILE* file, int64_t offset);
