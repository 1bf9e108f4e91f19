/*
 * Turns test pictures into GIF streams and back through giflib, all in memory. Encode drives
 * giflib's writer into a byte vector, and Decode runs its reader over one and copies out the first
 * picture. Reblock works on the raw bytes instead, walking the block structure by hand and
 * changing only how the image data are cut. The generators at the end give repeatable pictures,
 * with colour tables from RampColors, to feed to Encode.
 */
#include "giflib_peer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace peer {

namespace {

// giflib passes back the vector given to EGifOpen as UserData; returning the full length tells it
// the write succeeded.
int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

struct MemoryReader {
  const std::vector<uint8_t>* data;
  size_t position;
};

// Near the end of the data the count is cut to what is left, then to 0, which giflib takes as a
// failed read rather than reading past the vector.
int ReadFromMemory(GifFileType* gif, GifByteType* data, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const size_t count =
      std::min(static_cast<size_t>(length), reader->data->size() - reader->position);
  std::memcpy(data, reader->data->data() + reader->position, count);
  reader->position += count;
  return static_cast<int>(count);
}

// colors must hold at least 3 * 2^colorBits bytes. The caller frees the map.
ColorMapObject* MakeMap(int colorBits, const std::vector<uint8_t>& colors) {
  const int entries = 1 << colorBits;
  ColorMapObject* map = GifMakeMapObject(entries, nullptr);
  for (int i = 0; i < entries; ++i) {
    map->Colors[i].Red = colors[3 * i];
    map->Colors[i].Green = colors[3 * i + 1];
    map->Colors[i].Blue = colors[3 * i + 2];
  }
  return map;
}

void Check(int result, const char* what) {
  if (result != GIF_OK) throw std::runtime_error(what);
}

}  // namespace

std::vector<uint8_t> Encode(const Picture& picture) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  if (!gif) throw std::runtime_error("EGifOpen");
  ColorMapObject* map = MakeMap(picture.colorBits, picture.colors);
  ColorMapObject* dummy = MakeMap(1, {10, 20, 30, 40, 50, 60});
  // The version goes out with the screen descriptor, so it has to be chosen before that call.
  if (picture.extensions) EGifSetGifVersion(gif, true);
  Check(EGifPutScreenDesc(gif, 320, 200, picture.colorBits, 0,
                          picture.localTable ? dummy : map),
        "EGifPutScreenDesc");
  if (picture.extensions) {
    const GifByteType control[4] = {0, 0, 0, 0};
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), "graphic control");
    const char comment[] = "made for the loader's tests";
    Check(EGifPutExtension(gif, COMMENT_EXT_FUNC_CODE, sizeof comment - 1, comment), "comment");
  }
  Check(EGifPutImageDesc(gif, picture.left, picture.top, picture.width, picture.height,
                         picture.interlaced, picture.localTable ? map : nullptr),
        "EGifPutImageDesc");
  // giflib writes lines in the order they are handed over, so interlacing is done here. A height
  // of 10 gives rows 0 8, 4, 2 6, 1 3 5 7 9.
  std::vector<int> rows;
  if (picture.interlaced) {
    constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int row = kStart[pass]; row < picture.height; row += kStep[pass]) rows.push_back(row);
  } else {
    for (int row = 0; row < picture.height; ++row) rows.push_back(row);
  }
  for (int row : rows) {
    std::vector<GifPixelType> line(picture.pixels.begin() + row * picture.width,
                                   picture.pixels.begin() + (row + 1) * picture.width);
    Check(EGifPutLine(gif, line.data(), picture.width), "EGifPutLine");
  }
  Check(EGifCloseFile(gif, &error), "EGifCloseFile");
  // giflib works from its own copies of the colour maps, so these two are still ours to free.
  GifFreeMapObject(map);
  GifFreeMapObject(dummy);
  return out;
}

Decoded Decode(const std::vector<uint8_t>& stream) {
  Decoded result;
  MemoryReader reader{&stream, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (!gif) return result;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    result.ok = true;
    result.left = image.ImageDesc.Left;
    result.top = image.ImageDesc.Top;
    result.width = image.ImageDesc.Width;
    result.height = image.ImageDesc.Height;
    result.pixels.assign(image.RasterBits, image.RasterBits + result.width * result.height);
    // A local table takes precedence over the global one; with neither, colors stays empty.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    for (int i = 0; map && i < map->ColorCount; ++i) {
      result.colors.push_back(map->Colors[i].Red);
      result.colors.push_back(map->Colors[i].Green);
      result.colors.push_back(map->Colors[i].Blue);
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

std::vector<uint8_t> Reblock(const std::vector<uint8_t>& stream, int blockSize) {
  // The 6-byte signature and 7-byte screen descriptor come first. Size bits of 7 in byte 10 mean a
  // global table of 3 << 8 = 768 bytes to skip.
  size_t pos = 13;
  if (stream[10] & 0x80) pos += 3u << ((stream[10] & 7) + 1);
  while (stream[pos] == 0x21) {  // extension blocks
    // Skips the introducer and label, then each sub-block by its length byte, up to the zero
    // terminator.
    pos += 2;
    while (stream[pos] != 0) pos += stream[pos] + 1u;
    ++pos;
  }
  const uint8_t imageFields = stream[pos + 9];
  pos += 10;
  if (imageFields & 0x80) pos += 3u << ((imageFields & 7) + 1);
  ++pos;  // LZW minimum code size
  std::vector<uint8_t> out(stream.begin(), stream.begin() + static_cast<long>(pos));
  std::vector<uint8_t> data;
  while (stream[pos] != 0) {
    data.insert(data.end(), stream.begin() + static_cast<long>(pos) + 1,
                stream.begin() + static_cast<long>(pos) + 1 + stream[pos]);
    pos += stream[pos] + 1u;
  }
  // With blockSize 255, 600 data bytes become blocks of 255, 255 and 90.
  for (size_t i = 0; i < data.size(); i += static_cast<size_t>(blockSize)) {
    const size_t length = std::min(data.size() - i, static_cast<size_t>(blockSize));
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), data.begin() + static_cast<long>(i),
               data.begin() + static_cast<long>(i + length));
  }
  // pos still stands on the zero terminator, so the tail copied here closes the new sub-blocks
  // too.
  out.insert(out.end(), stream.begin() + static_cast<long>(pos), stream.end());
  return out;
}

std::vector<uint8_t> RampColors(int colorBits) {
  const int entries = 1 << colorBits;
  std::vector<uint8_t> colors;
  for (int i = 0; i < entries; ++i) {
    colors.push_back(static_cast<uint8_t>(i * 255 / std::max(1, entries - 1)));
    colors.push_back(static_cast<uint8_t>(255 - (i * 37) % 256));
    colors.push_back(static_cast<uint8_t>((i * 101 + 3) % 256));
  }
  return colors;
}

Picture Flat(int width, int height, int colorBits, uint8_t colour) {
  Picture p{0, 0, width, height, colorBits, {}, RampColors(colorBits)};
  p.pixels.assign(static_cast<size_t>(width * height), colour);
  return p;
}

// x + y stays below width + height, so the indices climb diagonally without wrapping: at 320 by
// 200 and 8 bits the last pixel is 518 * 256 / 520 = 255.
Picture Gradient(int width, int height, int colorBits) {
  Picture p{0, 0, width, height, colorBits, {}, RampColors(colorBits)};
  const int entries = 1 << colorBits;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.pixels.push_back(static_cast<uint8_t>(((x + y) * entries / (width + height)) % entries));
  return p;
}

Picture Noise(int width, int height, int colorBits, uint32_t seed) {
  Picture p{0, 0, width, height, colorBits, {}, RampColors(colorBits)};
  // A zero state would stay zero through the shifts; the added 1 makes seed 0 start from 1.
  uint32_t state = seed * 2654435761u + 1;
  for (int i = 0; i < width * height; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    p.pixels.push_back(static_cast<uint8_t>(state & ((1u << colorBits) - 1)));
  }
  return p;
}

}  // namespace peer
