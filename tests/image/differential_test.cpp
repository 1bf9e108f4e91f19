// The loader against giflib: the same stream, encoded by giflib's encoder,
// must give the pixels and colours that giflib's own DGifSlurp reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "giflib_peer.h"
#include "loader_fixtures.h"

namespace {

// Each picture is encoded once, then split into sub-blocks of several sizes; giflib and the loader
// both decode every resulting stream. The giflib result is first checked against the source
// pixels, so a later mismatch points at the loader. The whole screen is then compared, followed by
// the DAC entries the picture's colours cover.
struct Case {
  std::string name;
  peer::Picture picture;
};

// Sets all three flags on its own copy, so a false also clears whatever the picture carried
// before.
peer::Picture With(peer::Picture p, bool interlaced, bool localTable, bool extensions) {
  p.interlaced = interlaced;
  p.localTable = localTable;
  p.extensions = extensions;
  return p;
}

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"flat, 2 colours, full screen", peer::Flat(320, 200, 1, 1)},
      {"flat colour 0, 4 colours, placed", peer::At(peer::Flat(50, 40, 2, 0), 100, 80)},
      {"gradient, 16 colours, placed", peer::At(peer::Gradient(200, 120, 4), 30, 40)},
      {"gradient, 256 colours, full screen", peer::Gradient(320, 200, 8)},
      {"noise, 256 colours, full screen (12-bit codes, clears)", peer::Noise(320, 200, 8, 5)},
      {"noise, 2 colours, full screen", peer::Noise(320, 200, 1, 6)},
      {"noise, 4 colours, placed", peer::At(peer::Noise(100, 50, 2, 7), 7, 9)},
      {"noise, 32 colours, one pixel in the corner", peer::At(peer::Noise(1, 1, 5, 8), 319, 199)},
      {"noise, 128 colours, one row", peer::Noise(320, 1, 7, 9)},
      {"interlaced gradient, 64 colours", With(peer::At(peer::Gradient(90, 37, 6), 11, 13), true, false, false)},
      {"interlaced noise, 3 rows", With(peer::Noise(17, 3, 3, 10), true, false, false)},
      {"local colour table after extension blocks", With(peer::Noise(50, 50, 4, 11), false, true, true)},
      {"extension blocks before the descriptor", With(peer::Noise(64, 64, 8, 12), false, false, true)},
  };
  return cases;
}

TEST(Differential, SamePixelsAndColoursAsGiflib) {
  for (const Case& c : Cases()) {
    const std::vector<uint8_t> encoded = peer::Encode(c.picture);
    // 0 keeps the encoder's own sub-blocks. With 1, any code wider than 8 bits must be gathered
    // across sub-blocks.
    for (int blockSize : {0, 1, 7, 254}) {
      SCOPED_TRACE(c.name + ", sub-blocks " + (blockSize ? std::to_string(blockSize) : "as encoded"));
      const std::vector<uint8_t> stream = blockSize ? peer::Reblock(encoded, blockSize) : encoded;
      const peer::Decoded reference = peer::Decode(stream);
      ASSERT_TRUE(reference.ok);
      ASSERT_EQ(reference.pixels, c.picture.pixels) << "giflib disagrees with its own encoder";

      // Clears what the previous round loaded, so colours left over from it cannot pass for this
      // one's.
      fixtures::FillDac(0);
      const std::vector<uint8_t> screen = fixtures::Decode(stream);
      const std::vector<uint8_t> dac = fixtures::ReadDac();
      for (int at = 0; at < 64000; ++at) {
        // For a picture at left 30, top 40, screen byte 12830 is column 30, row 40, hence source
        // pixel (0, 0). Bytes outside the rectangle must keep the fill value.
        const int x = at % 320 - reference.left, y = at / 320 - reference.top;
        const bool inside = x >= 0 && x < reference.width && y >= 0 && y < reference.height;
        ASSERT_EQ(screen[at], inside ? reference.pixels[y * reference.width + x] : fixtures::kUntouched)
            << "at column " << at % 320 << ", row " << at / 320;
      }
      // The DAC holds 6 bits per component, so 255 is expected as 63.
      for (size_t i = 0; i < reference.colors.size(); ++i)
        ASSERT_EQ(dac[i], reference.colors[i] >> 2) << "DAC component " << i;
    }
  }
}

}  // namespace
