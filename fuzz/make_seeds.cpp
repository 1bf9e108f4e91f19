// Writes the fuzzers' seed corpora. For load_image_fuzzer (LOADER_DIR):
// small valid streams of every colour table size, with the 5-byte prefix
// that target reads (offset, x and y offsets, setPalette and the clocking). For
// images_dat_fuzzer (IMAGES_DIR): whole files of six small pictures at the
// show's offsets, plain, of every kind the loader reads, and cut short.
// Run once; the output is committed (beside it in IMAGES_DIR, "show" is a
// copy of the images.dat the build makes from assets/pictures).
#include <cstdio>
#include <string>
#include <vector>

#include "giflib_peer.h"
#include "image/pictures.h"

namespace {

void Write(const std::string& dir, const std::string& name, const std::vector<uint8_t>& stream,
           uint16_t offset = 0, int8_t x = 0, int8_t y = 0, uint8_t mode = 1) {
  std::vector<uint8_t> seed = {static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                               static_cast<uint8_t>(x), static_cast<uint8_t>(y), mode};
  seed.insert(seed.end(), stream.begin(), stream.end());
  std::FILE* file = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!file) return;
  std::fwrite(seed.data(), 1, seed.size(), file);
  std::fclose(file);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Six streams at the show's offsets, zeros between them.
std::vector<uint8_t> SixPictures(const std::vector<peer::Picture>& pictures) {
  std::vector<uint8_t> file;
  for (int i = 0; i < choreography::kPictureCount; ++i) {
    file.resize(static_cast<size_t>(choreography::kPictures[i].offset), 0);
    const std::vector<uint8_t> stream = peer::Encode(pictures[i]);
    file.insert(file.end(), stream.begin(), stream.end());
  }
  return file;
}

void WriteImagesSeeds(const std::string& dir) {
  std::vector<peer::Picture> plain;
  for (int i = 0; i < 6; ++i) {
    peer::Picture p = peer::Noise(20 + 4 * i, 12, 8, static_cast<uint32_t>(i + 1));
    p.left = 10 * i;
    p.top = 5 * i;
    plain.push_back(p);
  }
  WriteFile(dir + "/plain", SixPictures(plain));

  std::vector<peer::Picture> kinds = plain;
  kinds[1].localTable = true;
  kinds[2].interlaced = true;
  kinds[3].extensions = true;
  kinds[4] = peer::Gradient(30, 20, 4);
  kinds[5] = peer::Flat(64, 40, 1, 1);
  kinds[5].interlaced = true;
  kinds[5].localTable = true;
  WriteFile(dir + "/kinds", SixPictures(kinds));

  std::vector<uint8_t> cut = SixPictures(plain);
  cut.resize(cut.size() - 40);
  WriteFile(dir + "/cut", cut);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_fuzz_seeds LOADER_DIR IMAGES_DIR\n", stderr);
    return 2;
  }
  WriteImagesSeeds(argv[2]);
  const std::string dir = argv[1];
  for (int bits = 1; bits <= 8; ++bits) {
    Write(dir, "noise-" + std::to_string(bits), peer::Encode(peer::Noise(24, 16, bits, bits)));
    Write(dir, "gradient-" + std::to_string(bits), peer::Encode(peer::Gradient(40, 30, bits)));
  }
  Write(dir, "flat", peer::Encode(peer::Flat(64, 40, 2, 3)));
  Write(dir, "small-blocks", peer::Reblock(peer::Encode(peer::Noise(20, 10, 4, 9)), 3));
  peer::Picture placed = peer::Noise(30, 20, 3, 4);
  placed.left = 300;
  placed.top = 190;
  Write(dir, "edge", peer::Encode(placed), 0, 5, -3);
  peer::Picture interlaced = peer::Gradient(16, 21, 5);
  interlaced.interlaced = true;
  Write(dir, "interlaced", peer::Encode(interlaced));
  peer::Picture local = peer::Noise(16, 16, 6, 5);
  local.localTable = true;
  local.extensions = true;
  Write(dir, "local-table", peer::Encode(local));
  // A second picture behind the first, at a non-zero offset.
  std::vector<uint8_t> pair = peer::Encode(peer::Gradient(10, 10, 2));
  const auto second = peer::Encode(peer::Noise(12, 12, 3, 7));
  const auto offset = static_cast<uint16_t>(pair.size());
  pair.insert(pair.end(), second.begin(), second.end());
  Write(dir, "offset", pair, offset);
  // Noise large enough to refill ReadBuffer, with 12-bit codes and clears.
  Write(dir, "refill", peer::Encode(peer::Noise(160, 150, 8, 11)));
  // Under the machine clock, onto the Display and onto a Screen, with each
  // shape of costs.
  for (int shape = 0; shape < 4; ++shape) {
    const auto mode = static_cast<uint8_t>(1 | 2 | 4 | shape << 3 | shape << 5);
    Write(dir, "clocked-display-" + std::to_string(shape),
          peer::Encode(peer::Gradient(40, 30, 8)), 0, 0, 0, mode);
    Write(dir, "clocked-screen-" + std::to_string(shape),
          peer::Encode(peer::Noise(24, 16, 8, 3)), 0, -4, 2, static_cast<uint8_t>(mode & ~4));
  }
  return 0;
}
