/*
 * Turns RGB or palette pixels into PNG bytes with libpng, and reads palette PNGs back into one
 * index per byte. Pictures headed for a path go through WritePng, which hands EncodePng to the
 * output rule as a callback. Pictures for memory go to EncodePng or, with the settings for
 * captured frames, to EncodeFrame, and AppendToMemory gathers their bytes. Any libpng error jumps
 * back to the setjmp of the running function, which frees the libpng structures and returns false.
 */
#include "files/png_frame.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "files/output_file.h"
#include "files/png_pixels.h"
#include "files/program.h"
#include "files/regular_file.h"

namespace pngframe {

namespace {

// Where an encoder's bytes go: a file, or a growing block of memory.
struct Output {
  // EncodePng looks at this first and uses memory only when it is null, so callers set exactly one
  // of the two.
  std::FILE* file = nullptr;
  std::vector<uint8_t>* memory = nullptr;
};

// Called by libpng for each piece of output, with the vector as its io pointer. A bad_alloc is
// turned into a libpng error here, since an exception must not travel through libpng's C frames;
// the encoder then returns false.
void AppendToMemory(png_structp png, png_bytep data, size_t length) {
  auto* memory = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    memory->insert(memory->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

// Memory has nothing to flush, but a function must still be given: with a null one libpng falls
// back to its default flush, which takes the io pointer for a FILE*.
void FlushNothing(png_structp) {}

// libpng's errors and warnings come here rather than to standard error: a
// failed encode or decode is reported once, by the caller (with the reason
// a failed write left in errno, or what the decode was at). An error ends
// the work (libpng's jump back).
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

png_structp CreateWriter() {
  return png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
}

// Encodes height rows of rowBytes each as a PNG of the given colour type;
// palette pictures carry their table and are compressed hardest, since they
// are source files that stay in the repository. The bytes do not depend on
// where they go.
bool EncodePng(const Output& output, int width, int height, int colorType,
               const png_color* table, int colours, const uint8_t* rows, size_t rowBytes) {
  png_structp png = CreateWriter();
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp runs only when both structures exist, and returns 0 that first time. A later png_error
  // lands here again with 1, so one block cleans up after a failed creation and a failed encode
  // alike.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (output.file)
    png_init_io(png, output.file);
  else
    png_set_write_fn(png, output.memory, AppendToMemory, FlushNothing);
  // The depth is 8 even for a palette of few colours, so each index is a whole byte and rows go to
  // libpng unpacked.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (table) {
    png_set_PLTE(png, info, table, colours);
    png_set_compression_level(png, 9);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rows + static_cast<size_t>(y) * rowBytes));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// A captured frame, palette (with its table) or RGB, compressed as
// kFrameLevel etc. say (png_pixels.h). The bytes depend only on the
// picture.
bool EncodeFrame(const Output& output, int width, int height, const png_color* table, int colours,
                 const uint8_t* rows) {
  // The filter is passed below as libpng's flag PNG_FILTER_UP, not as the type number 2 that
  // kFrameFilter holds. The assertion stops the build if the constant changes without that call.
  static_assert(kFrameStrategy == Z_RLE && kFrameFilter == 2);
  png_structp png = CreateWriter();
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // Frames only go to memory: output.file is not looked at, and both callers leave it null.
  png_set_write_fn(png, output.memory, AppendToMemory, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               table ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (table) png_set_PLTE(png, info, table, colours);
  // Up subtracts the byte above, so a row equal to the one before becomes all zeros. Z_RLE, which
  // only matches at distance one, then packs such runs quickly. Both settings must be in place
  // before the first row is written.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, kFrameLevel);
  png_set_compression_strategy(png, kFrameStrategy);
  png_write_info(png, info);
  const size_t rowBytes = static_cast<size_t>(width) * (table ? 1 : 3);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rows + static_cast<size_t>(y) * rowBytes));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The PNG goes to path by the one output rule (see output_file.h).
bool WritePng(const std::string& path, int width, int height, int colorType,
              const png_color* table, int colours, const uint8_t* rows, size_t rowBytes,
              std::string* error) {
  // Collected locally because error may be null.
  std::string why;
  const bool ok = outfile::WriteOutput(
      path,
      [&](std::FILE* file) {
        return EncodePng({file, nullptr}, width, height, colorType, table, colours, rows,
                         rowBytes);
      },
      &why);
  if (!ok && error) *error = why;
  return ok;
}

}  // namespace

bool WriteRgb24Png(const std::string& path, int width, int height, const uint8_t* rgb,
                   std::string* error) {
  return WritePng(path, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0, rgb,
                  static_cast<size_t>(width) * 3, error);
}

bool EncodeRgb24Png(int width, int height, const uint8_t* rgb, std::vector<uint8_t>* png) {
  // AppendToMemory only appends, so old contents would end up in front of the signature. For the
  // same reason rgb must not point into *png. After a failure the vector may hold the start of a
  // picture.
  png->clear();
  return EncodePng({nullptr, png}, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0, rgb,
                   static_cast<size_t>(width) * 3);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* pixels,
                 const uint8_t* palette6, int scaleX, int scaleY, std::string* error) {
  const std::vector<uint8_t> rgb = ExpandRgb(width, height, pixels, palette6, scaleX, scaleY);
  return WriteRgb24Png(path, width * scaleX, height * scaleY, rgb.data(), error);
}

bool EncodeRgbPng(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                  int scaleX, int scaleY, std::vector<uint8_t>* png) {
  const std::vector<uint8_t> rgb = ExpandRgb(width, height, pixels, palette6, scaleX, scaleY);
  png->clear();
  // The row length counts scaled pixels: width 320 at scaleX 2 gives 640 pixels, or 1920 bytes.
  return EncodePng({nullptr, png}, width * scaleX, height * scaleY, PNG_COLOR_TYPE_RGB, nullptr,
                   0, rgb.data(), static_cast<size_t>(width) * scaleX * 3);
}

// The table written has 256 entries however few of them the picture uses.
bool EncodePalettePng(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                      int scaleX, int scaleY, std::vector<uint8_t>* png) {
  uint8_t expanded[3 * 256];
  ExpandPalette(palette6, expanded);
  return EncodeIndexedFramePng(width, height, pixels, expanded, 256, scaleX, scaleY, png);
}

bool EncodeIndexedFramePng(int width, int height, const uint8_t* pixels, const uint8_t* table,
                           int colours, int scaleX, int scaleY, std::vector<uint8_t>* png) {
  // Checked before the copy, as entries has room for 256 and no more.
  if (colours < 1 || colours > 256) return false;
  png_color entries[256];
  for (int i = 0; i < colours; ++i) entries[i] = {table[3 * i], table[3 * i + 1], table[3 * i + 2]};
  const int outW = width * scaleX, outH = height * scaleY;
  std::vector<uint8_t> scaled;
  // Unscaled pictures are encoded straight from the caller's pixels without a copy. The vector
  // scaled is declared outside the if because rows may point into it until EncodeFrame returns.
  const uint8_t* rows = pixels;
  if (scaleX != 1 || scaleY != 1) {
    scaled = ScaleIndices(width, height, pixels, scaleX, scaleY);
    rows = scaled.data();
  }
  png->clear();
  // Only a starting size, a quarter byte per pixel (640 x 400 reserves 64000 bytes); the vector
  // grows if the picture needs more.
  png->reserve(static_cast<size_t>(outW) * outH / 4);
  return EncodeFrame({nullptr, png}, outW, outH, entries, colours, rows);
}

bool EncodeRgbFramePng(int width, int height, const uint8_t* rgb, std::vector<uint8_t>* png) {
  png->clear();
  png->reserve(static_cast<size_t>(width) * height);
  return EncodeFrame({nullptr, png}, width, height, nullptr, 0, rgb);
}

}  // namespace pngframe

namespace pngframe {

// Checks the header first and touches picture only once type and size are accepted. Damage found
// while decoding leaves it with a new size and partly filled pixels but its old palette, so use it
// only after true.
bool ReadIndexedPng(const std::string& path, IndexedPicture* picture, std::string* error) {
  std::string why;
  std::FILE* file = OpenRegularFile(path.c_str(), &why);
  if (!file) {
    if (error) *error = "cannot read " + program::Quoted(path) + ": " + why;
    return false;
  }
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Everything the error path touches lives outside the setjmp frame.
  static thread_local std::string reason;
  // OnPngError drops libpng's own text, so this is what the caller is told; it is set anew before
  // each stage that can fail. The string outlives the call, hence the reset here.
  reason = "not a PNG file";
  // Declared before setjmp, so the jump back does not skip its destructor.
  std::vector<png_bytep> rows;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (error) *error = program::Quoted(path) + ": " + reason;
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // Will point at the palette held by libpng's structures, so the entries are copied out before
  // those are destroyed.
  png_colorp colours = nullptr;
  int count = 0;
  if (colourType != PNG_COLOR_TYPE_PALETTE ||
      !png_get_PLTE(png, info, &colours, &count) || count < 1 || count > 256) {
    reason = "not an indexed (palette) PNG";
    png_error(png, "indexed");
  }
  // Refused before anything is allocated from the header's numbers; the largest picture let
  // through takes 4096 x 4096 bytes, 16 MiB.
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    reason = "picture size out of range";
    png_error(png, "size");
  }
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  // Spreads 1, 2 and 4 bit indices to a byte each without scaling them: ten 4-bit pixels take 5
  // bytes in the file and 10 here, and index 15 stays 15. This and the interlace request must come
  // before png_read_update_info, which settles the row layout.
  if (depth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  picture->width = static_cast<int>(width);
  picture->height = static_cast<int>(height);
  picture->pixels.assign(static_cast<size_t>(width) * height, 0);
  rows.resize(height);
  // These pointers lead into picture->pixels, which must not be resized until the image is read.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = &picture->pixels[static_cast<size_t>(y) * width];
  reason = "damaged PNG data";
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so a file cut off after its last row fails too.
  png_read_end(png, nullptr);
  picture->palette.resize(static_cast<size_t>(count) * 3);
  for (int i = 0; i < count; ++i) {
    picture->palette[i * 3] = colours[i].red;
    picture->palette[i * 3 + 1] = colours[i].green;
    picture->palette[i * 3 + 2] = colours[i].blue;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

bool WriteIndexedPng(const std::string& path, const IndexedPicture& picture, std::string* error) {
  const size_t colours = picture.palette.size() / 3;
  // The pixel count must match exactly, since the encoder reads width bytes for each row without
  // knowing where the vector ends: 320 x 200 needs 64000. The colour limit keeps the copy below
  // inside table.
  if (picture.width < 1 || picture.height < 1 || colours < 1 || colours > 256 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    if (error) *error = "cannot write " + program::Quoted(path) + ": not a valid indexed picture";
    return false;
  }
  png_color table[256];
  for (size_t i = 0; i < colours; ++i)
    table[i] = {picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
  return WritePng(path, picture.width, picture.height, PNG_COLOR_TYPE_PALETTE, table,
                  static_cast<int>(colours), picture.pixels.data(),
                  static_cast<size_t>(picture.width), error);
}

}  // namespace pngframe
