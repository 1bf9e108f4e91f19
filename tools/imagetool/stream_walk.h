// imagetool check's stream walker: one GIF stream of images.dat read as the
// intro's loader reads it, its LZW codes followed as the loader's decoder
// follows them, counting pixels without placing any.
#pragma once

#include <cstdint>
#include <string>

namespace imagetool {

struct StreamWalk {
  std::string error;  // the first thing that makes the loader show it wrong
  int globalBits = 0;  // the global colour table has 2^globalBits entries
  int colourBits = 0;  // of the table the codes index: the local one if any
  int left = 0, top = 0, width = 0, height = 0;
  bool localTable = false;
  bool interlaced = false;
  int64_t endCodeAt = -1;  // file position of the byte holding the end code's last bit
  int64_t end = -1;          // one past the trailer (or the block terminator)
  int64_t pixels = 0;
};

// Walks the stream at offset of the size bytes at file. The end code must
// lie before limit (the next picture's offset, or the file's size).
StreamWalk WalkStream(const uint8_t* file, int64_t size, int64_t offset, int64_t limit);

}  // namespace imagetool
