// png_peer RAW DIR: every 64768-byte record of a --raw stream (the 64000
// pixel bytes, then 256 palette entries of 6-bit r, g, b) written as
// DIR/frame-NNNNN.png, an 8-bit palette PNG compressed at zlib level 1
// with libpng's other settings as they come. Each record is encoded once,
// however many records before it were the same, into memory, and the file
// written with one call: the plainest quick way to turn a capture into PNG
// files, which intro-capture --png is timed against.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr size_t kPixels = kWidth * kHeight;
constexpr size_t kRecordBytes = kPixels + 768;

void Append(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

bool WriteFrame(const char* path, const unsigned char* record, std::vector<unsigned char>* out) {
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, Append, Flush);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color table[256];
  for (int i = 0; i < 256; ++i) {
    const unsigned char* c = record + kPixels + 3 * i;
    table[i] = {static_cast<png_byte>((c[0] << 2) | (c[0] >> 4)),
                static_cast<png_byte>((c[1] << 2) | (c[1] >> 4)),
                static_cast<png_byte>((c[2] << 2) | (c[2] >> 4))};
  }
  png_set_PLTE(png, info, table, 256);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(record + static_cast<size_t>(y) * kWidth));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  const bool written = write(fd, out->data(), out->size()) == static_cast<ssize_t>(out->size());
  return close(fd) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_peer RAW DIR (DIR exists)\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<unsigned char> record(kRecordBytes), png;
  unsigned long frames = 0;
  while (std::fread(record.data(), 1, kRecordBytes, in) == kRecordBytes) {
    char path[4096];
    std::snprintf(path, sizeof path, "%s/frame-%05lu.png", argv[2], frames++);
    if (!WriteFrame(path, record.data(), &png)) {
      std::fprintf(stderr, "png_peer: cannot write %s\n", path);
      return 1;
    }
  }
  std::fclose(in);
  std::fprintf(stderr, "png_peer: %lu frames\n", frames);
  return 0;
}
