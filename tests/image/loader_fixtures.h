// Hand-built GIF streams and a way to run them through the loader.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hw/hw.h"
#include "image/load_image.h"

namespace fixtures {

// LZW codes packed least significant bit first, each as wide as the GIF
// rule makes it: MinCodeSize + 1 bits after a clear code, one bit more once
// an entry fills the last slot of the current width, at most 12.
inline std::vector<uint8_t> PackCodes(int minCodeSize, const std::vector<int>& codes) {
  const int clear = 1 << minCodeSize, end = clear + 1;
  int width = minCodeSize + 1, next = clear + 2;
  bool afterClear = true;
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (int code : codes) {
    bits |= static_cast<uint32_t>(code) << count;
    count += width;
    while (count >= 8) {
      bytes.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
    if (code == clear) {
      width = minCodeSize + 1;
      next = clear + 2;
      afterClear = true;
    } else if (code != end && !afterClear) {
      if (next < 4096) ++next;
      if (next >= (1 << width) && width < 12) ++width;
    } else {
      afterClear = false;
    }
  }
  if (count > 0) bytes.push_back(static_cast<uint8_t>(bits));
  return bytes;
}

struct Stream {
  int colorBits = 2;
  int screenFields = -1;           // default: flag set, size from colorBits
  std::vector<uint8_t> colors;     // default: entry i = (4i, 4i+1, 4i+2)
  int left = 0, top = 0, width = 8, height = 1;
  uint8_t imageFields = 0;         // with 0x80: a local table (of ramp colours) follows
  int minCodeSize = 2;
  std::vector<uint8_t> data;       // the LZW bytes
  std::vector<int> blocks = {255}; // sub-block sizes; the last one repeats
  std::vector<uint8_t> tail = {0, 0x3B};  // terminator and trailer
};

// A picture width pixels wide and 200 rows high whose LZW data are codes
// (packed by PackCodes), with a colour table of as many entries as the code
// size has root codes, its data cut into sub-blocks of the sizes blocks
// gives.
inline Stream Codes(int minCodeSize, const std::vector<int>& codes, int width = 320,
                    std::vector<int> blocks = {255}) {
  Stream s;
  s.colorBits = minCodeSize;
  s.minCodeSize = minCodeSize;
  s.width = width;
  s.height = 200;
  s.data = PackCodes(minCodeSize, codes);
  s.blocks = std::move(blocks);
  return s;
}

inline void PutWord(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline std::vector<uint8_t> Build(const Stream& s) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutWord(out, 320);
  PutWord(out, 200);
  out.push_back(static_cast<uint8_t>(s.screenFields >= 0 ? s.screenFields
                                                         : 0x80 | (s.colorBits - 1)));
  out.push_back(0);
  out.push_back(0);
  for (int i = 0; i < 3 << s.colorBits; ++i)
    out.push_back(s.colors.empty() ? static_cast<uint8_t>(4 * (i / 3) + i % 3) : s.colors[i]);
  out.push_back(0x2C);
  PutWord(out, s.left);
  PutWord(out, s.top);
  PutWord(out, s.width);
  PutWord(out, s.height);
  out.push_back(s.imageFields);
  if (s.imageFields & 0x80)
    for (int i = 0; i < 3 << ((s.imageFields & 7) + 1); ++i) out.push_back(static_cast<uint8_t>(i));
  out.push_back(static_cast<uint8_t>(s.minCodeSize));
  size_t pos = 0, block = 0;
  while (pos < s.data.size()) {
    const size_t size = static_cast<size_t>(s.blocks[std::min(block++, s.blocks.size() - 1)]);
    const size_t length = std::min(size, s.data.size() - pos);
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), s.data.begin() + static_cast<long>(pos),
               s.data.begin() + static_cast<long>(pos + length));
    pos += length;
  }
  out.insert(out.end(), s.tail.begin(), s.tail.end());
  return out;
}

// A private directory under the system's temporary directory, removed with
// its files at the end of the test (links in it are removed, not followed).
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/loader-test-XXXXXX";
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string file = path_ + "/" + name;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    return file;
  }
  // The other kinds of name a careless user hands a program.
  std::string Fifo(const std::string& name) const {
    const std::string file = path_ + "/" + name;
    mkfifo(file.c_str(), 0600);
    return file;
  }
  std::string Folder(const std::string& name) const {
    const std::string file = path_ + "/" + name;
    mkdir(file.c_str(), 0700);
    return file;
  }
  std::string Link(const std::string& name, const std::string& target) const {
    const std::string file = path_ + "/" + name;
    if (symlink(target.c_str(), file.c_str()) != 0) return "";
    return file;
  }

 private:
  std::string path_;
};

// The whole of a file, or nothing when it cannot be read.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return bytes;
  uint8_t chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(in);
  return bytes;
}

inline constexpr uint8_t kUntouched = 0xEE;

// The bytes as a file, decoded into a Screen of kUntouched.
inline std::vector<uint8_t> Decode(const std::vector<uint8_t>& file, int32_t offset = 0,
                                   int16_t xOffset = 0, int16_t yOffset = 0,
                                   uint8_t setPalette = 1) {
  static const TempDir dir;
  const std::string path = dir.Write("picture.dat", file);
  std::vector<uint8_t> screen(64000, kUntouched);
  LoadImageFile(path.c_str(), offset, screen.data(), xOffset, yOffset, setPalette);
  return screen;
}

inline void FillDac(uint8_t value) {
  for (int i = 0; i < 256; ++i) hw::DacWrite(static_cast<uint8_t>(i), value, value, value);
}

inline std::vector<uint8_t> ReadDac() {
  std::vector<uint8_t> dac(768);
  for (int i = 0; i < 256; ++i)
    hw::DacRead(static_cast<uint8_t>(i), &dac[3 * i], &dac[3 * i + 1], &dac[3 * i + 2]);
  return dac;
}

}  // namespace fixtures
