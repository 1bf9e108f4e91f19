// Pictures encoded and decoded by giflib, the peer the loader is checked
// against, and a few ways of making test pictures.
#pragma once

#include <cstdint>
#include <vector>

namespace peer {

struct Picture {
  int left = 0, top = 0, width = 0, height = 0;
  int colorBits = 8;             // colour table of 2^colorBits entries
  std::vector<uint8_t> pixels;   // width * height, row-major
  std::vector<uint8_t> colors;   // 3 * 2^colorBits bytes r, g, b (8-bit)
  bool interlaced = false;       // rows stored in the four-pass order
  bool localTable = false;       // colours in a local table, a dummy global one
  bool extensions = false;       // graphic control and comment blocks first
};

struct Decoded {
  bool ok = false;
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;  // row-major, de-interlaced
  std::vector<uint8_t> colors;  // the table the picture uses
};

// A complete GIF stream of one picture, written by giflib's encoder.
std::vector<uint8_t> Encode(const Picture& picture);
// The first picture of a stream as giflib's DGifSlurp reads it.
Decoded Decode(const std::vector<uint8_t>& stream);
// The same stream with its image data re-cut into sub-blocks of blockSize
// bytes (1 ... 255).
std::vector<uint8_t> Reblock(const std::vector<uint8_t>& stream, int blockSize);

// Colour tables and pixel patterns.
std::vector<uint8_t> RampColors(int colorBits);
Picture Flat(int width, int height, int colorBits, uint8_t colour);
Picture Gradient(int width, int height, int colorBits);
Picture Noise(int width, int height, int colorBits, uint32_t seed);

// The picture with its descriptor's left and top position set.
inline Picture At(Picture p, int left, int top) {
  p.left = left;
  p.top = top;
  return p;
}

}  // namespace peer
