// imagetool build: the show's six indexed pictures, encoded as GIF streams and
// placed at their fixed offsets of images.dat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/png_frame.h"

namespace imagetool {

// One line of the assets' layout file: which PNG goes to which offset, and
// where the decoded picture's top-left pixel lands on the screen.
struct LayoutEntry {
  int32_t offset = 0;
  int left = 0;
  int top = 0;
  std::string file;
};

// Parses the layout text: one "offset left top file" line per picture,
// '#' starts a comment. It must name the six offsets of kSlots in order.
bool ParseLayout(const std::string& text, std::vector<LayoutEntry>* entries, std::string* error);

// Encodes picture as one GIF stream: 320x200 logical screen, a 256-entry
// global colour table (the picture's table padded with black), the image at
// (left, top), no extension blocks, not interlaced.
bool EncodeGif(const pngframe::IndexedPicture& picture, int left, int top,
               std::vector<uint8_t>* stream, std::string* error);

// Places the six streams at their slot offsets, zero-filling the gaps. A
// stream larger than its slot is an error naming the picture, its size and
// the bytes over.
bool PlaceStreams(const std::vector<std::vector<uint8_t>>& streams, std::vector<uint8_t>* file,
                  std::string* error);

// The whole build: layout, PNGs, encoding and placing.
bool BuildImagesDat(const std::string& assetsDir, std::vector<uint8_t>* file, std::string* error);

}  // namespace imagetool
