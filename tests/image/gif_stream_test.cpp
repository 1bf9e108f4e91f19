// The stream reader: colour tables into the DAC, the image position, two
// calls in a row, images.dat in the current directory, and input that is
// cut short, misplaced or malformed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "giflib_peer.h"
#include "loader_fixtures.h"

namespace {

using fixtures::Build;
using fixtures::Decode;
using fixtures::kUntouched;
using fixtures::PackCodes;
using fixtures::Stream;

// 4 colours, pixels 1 2 3 0 on a picture 4 wide.
Stream FourPixels() {
  Stream s;
  s.width = 4;
  s.data = PackCodes(2, {4, 1, 2, 3, 0, 5});
  return s;
}

TEST(GifStream, ColourTablesIntoTheDac) {
  struct Case {
    const char* name;
    int colorBits, screenFields;
    uint8_t setPalette;
  };
  const Case cases[] = {
      {"low bits 7: 256 entries", 8, 0x87, 1},
      {"low bits 0: 2 entries", 1, 0x80, 1},
      {"flag and other bits clear: the table is read all the same", 2, 0x01, 1},
      {"all other bits set", 2, 0xF9, 1},
      {"setPalette 0: DAC untouched", 8, 0x87, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s = FourPixels();
    s.colorBits = c.colorBits;
    s.screenFields = c.screenFields;
    s.colors.assign(3u << c.colorBits, 0);
    const uint8_t components[] = {255, 4, 3, 0, 128, 7};
    for (size_t i = 0; i < s.colors.size(); ++i) s.colors[i] = components[i % 6];
    // Root codes follow the table: pixels 1 0 1 0 exist in every size.
    s.minCodeSize = c.colorBits == 8 ? 8 : 2;
    const int clear = 1 << s.minCodeSize;
    s.data = PackCodes(s.minCodeSize, {clear, 1, 0, 1, 0, clear + 1});
    fixtures::FillDac(33);
    const std::vector<uint8_t> screen = Decode(Build(s), 0, 0, 0, c.setPalette);
    const std::vector<uint8_t> dac = fixtures::ReadDac();
    const uint8_t expectedDac[] = {63, 1, 0, 0, 32, 1};
    const size_t entries = c.setPalette ? 1u << c.colorBits : 0;
    for (size_t i = 0; i < dac.size(); ++i) {
      ASSERT_EQ(dac[i], i < 3 * entries ? expectedDac[i % 6] : 33) << "component " << i;
    }
    const std::vector<uint8_t> pixels = {1, 0, 1, 0};
    EXPECT_EQ(std::vector<uint8_t>(screen.begin(), screen.begin() + 4), pixels);
  }
}

// Every source pixel lands at (left + x + xOffset, top + y + yOffset) when
// that is on the Screen, and nowhere else: no wrapping onto another row.
TEST(GifStream, PlacementAndClipping) {
  struct Case {
    const char* name;
    int left, top, width, height;
    int16_t xOffset, yOffset;
  };
  const Case cases[] = {
      {"3 wide at left 5", 5, 0, 3, 2, 0, 0},
      {"left 20 top 10 with offsets", 20, 10, 30, 12, 7, 3},
      {"over the right edge", 300, 5, 40, 6, 0, 0},
      {"over the bottom edge", 10, 190, 20, 30, 0, 0},
      {"negative offsets", 2, 3, 25, 20, -10, -8},
      {"left beyond the Screen", 65000, 0, 10, 3, 0, 0},
      {"offsets that move it off entirely", 0, 0, 50, 50, -32768, 32767},
      {"zero width", 4, 4, 0, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer::Picture p = peer::Noise(std::max(c.width, 1), c.height, 4, 3);
    Stream s;
    s.colorBits = 4;
    s.minCodeSize = 4;
    s.left = c.left;
    s.top = c.top;
    s.width = c.width;
    s.height = c.height;
    std::vector<int> codes = {16};
    for (int i = 0; i < c.width * c.height; ++i) codes.push_back(p.pixels[i]);
    codes.push_back(17);
    s.data = PackCodes(4, codes);
    const std::vector<uint8_t> screen = Decode(Build(s), 0, c.xOffset, c.yOffset);
    std::vector<uint8_t> expected(64000, kUntouched);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int sx = c.left + x + c.xOffset, sy = c.top + y + c.yOffset;
        if (sx >= 0 && sx < 320 && sy >= 0 && sy < 200) expected[sy * 320 + sx] = p.pixels[y * c.width + x];
      }
    EXPECT_EQ(screen, expected);
  }
}

// A stream cut at any byte places a prefix of the full picture's pixels, in
// placement order, and nothing else.
TEST(GifStream, TruncatedAtEveryByte) {
  peer::Picture p = peer::Noise(40, 30, 4, 8);
  p.left = 3;
  p.top = 2;
  const std::vector<uint8_t> full = peer::Reblock(peer::Encode(p), 17);
  const std::vector<uint8_t> whole = Decode(full);
  for (size_t cut = 0; cut < full.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::vector<uint8_t> screen =
        Decode(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(cut)));
    bool ended = false;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const int at = (y + 2) * 320 + x + 3;
        if (screen[at] == kUntouched) ended = true;
        ASSERT_EQ(screen[at], ended ? kUntouched : whole[at]);
      }
    for (int at = 0; at < 64000; ++at) {
      const int x = at % 320 - 3, y = at / 320 - 2;
      if (x < 0 || x >= 40 || y < 0 || y >= 30) {
        ASSERT_EQ(screen[at], kUntouched);
      }
    }
  }
}

TEST(GifStream, CodeSizesOutsideTwoToElevenDecodeNothing) {
  for (int size : {0, 1, 12, 13, 255}) {
    SCOPED_TRACE(size);
    Stream s = FourPixels();
    s.minCodeSize = size;
    fixtures::FillDac(33);
    const std::vector<uint8_t> screen = Decode(Build(s));
    EXPECT_EQ(screen, std::vector<uint8_t>(64000, kUntouched));
    EXPECT_EQ(fixtures::ReadDac()[3], 1) << "the colour table is still loaded";
  }
}

TEST(GifStream, OffsetsOutsideTheFileTouchNothing) {
  const std::vector<uint8_t> file = Build(FourPixels());
  for (int32_t offset : {-1, -32768, static_cast<int32_t>(file.size()), 1 << 30}) {
    SCOPED_TRACE(offset);
    fixtures::FillDac(33);
    EXPECT_EQ(Decode(file, offset), std::vector<uint8_t>(64000, kUntouched));
    EXPECT_EQ(fixtures::ReadDac(), std::vector<uint8_t>(768, 33));
  }
}

TEST(GifStream, TwoCallsInARowGiveTheSameResult) {
  const std::vector<uint8_t> a = peer::Encode(peer::Noise(320, 200, 8, 1));
  const std::vector<uint8_t> b = peer::Encode(peer::Gradient(100, 100, 3));
  fixtures::FillDac(0);
  const std::vector<uint8_t> first = Decode(a);
  const std::vector<uint8_t> firstDac = fixtures::ReadDac();
  Decode(b);
  fixtures::FillDac(0);
  EXPECT_EQ(Decode(a), first);
  EXPECT_EQ(fixtures::ReadDac(), firstDac);
}

// Only a regular file is read: anything else is refused without blocking
// (a FIFO with no writer would hang an ordinary open) and without a byte
// read, leaving target and DAC as they were. A link is followed to what it
// names.
TEST(GifStream, LoadImageFileReadsOnlyRegularFiles) {
  fixtures::TempDir dir;
  const std::string picture = dir.Write("picture.dat", Build(FourPixels()));
  const std::vector<uint8_t> expected = Decode(Build(FourPixels()));
  struct Case {
    const char* name;
    std::string path;
    bool decodes;
  };
  const Case cases[] = {
      {"regular file", picture, true},
      {"link to a regular file", dir.Link("link.dat", picture), true},
      {"directory", dir.Folder("folder.dat"), false},
      {"FIFO without a writer", dir.Fifo("fifo.dat"), false},
      {"device", "/dev/zero", false},
      {"link to a device", dir.Link("device.dat", "/dev/zero"), false},
      {"dangling link", dir.Link("dangling.dat", dir.path() + "/gone"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::FillDac(33);
    std::vector<uint8_t> screen(64000, kUntouched);
    LoadImageFile(c.path.c_str(), 0, screen.data(), 0, 0, 1);
    EXPECT_EQ(screen, c.decodes ? expected : std::vector<uint8_t>(64000, kUntouched));
    EXPECT_EQ(fixtures::ReadDac() == std::vector<uint8_t>(768, 33), !c.decodes);
  }
}

}  // namespace
