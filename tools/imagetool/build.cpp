/*
 * Turns a folder of indexed PNGs into one file of GIF streams at fixed offsets. BuildCommand
 * settles the arguments and the output name, then BuildImagesDat reads the layout, encodes the
 * pictures one by one and has PlaceStreams join them. The output is written only once its whole
 * content stands in memory, so a bad picture leaves the old file alone. The steps stop at the
 * first problem and return false with the reason in error.
 */
#include "build.h"
#include "files/program.h"

#include <gif_lib.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "commands.h"
#include "files/output_file.h"
#include "files/regular_file.h"
#include "hw/picture.h"
#include "picture_slots.h"

namespace imagetool {
namespace {

constexpr int kScreenWidth = hw::kScreenWidth;
constexpr int kScreenHeight = hw::kScreenHeight;

// The write callback of giflib: UserData is the vector that EncodeGif gave to EGifOpen. giflib
// takes any other return value than the count it asked for as a write error.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

// The layout file is a few lines; anything longer is not one.
constexpr size_t kMaxLayoutBytes = 64 * 1024;

bool ReadText(const std::string& path, std::string* text, std::string* error) {
  std::string why;
  std::FILE* in = OpenRegularFile(path.c_str(), &why);
  if (!in) {
    *error = "cannot read " + program::Quoted(path) + ": " + why;
    return false;
  }
  // One byte more than the limit is asked for, so that an overlong file shows itself: 65536 bytes
  // pass, while a longer file fills all 65537 and is refused below.
  text->assign(kMaxLayoutBytes + 1, '\0');
  text->resize(std::fread(text->data(), 1, text->size(), in));
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) *error = "cannot read " + program::Quoted(path) + ": read error";
  if (!failed && text->size() > kMaxLayoutBytes) *error = program::Quoted(path) + " is too long for a layout file";
  return !failed && text->size() <= kMaxLayoutBytes;
}

}  // namespace

// Fields are split at whitespace and a fifth one is an error, so a file name can hold neither
// spaces nor '#'. After a failure entries may still hold the lines parsed so far.
bool ParseLayout(const std::string& text, std::vector<LayoutEntry>* entries, std::string* error) {
  entries->clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    LayoutEntry entry;
    // A missing first number is fine only on a line with nothing left after the comment is cut: "
    // # note" is skipped, while "x 0 0 a.png" falls through to the error.
    if (!(fields >> entry.offset)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    } else if (fields >> entry.left >> entry.top >> entry.file) {
      std::string extra;
      if (!(fields >> extra)) {
        entries->push_back(entry);
        continue;
      }
    }
    *error = "layout line " + std::to_string(number) + ": expected 'offset left top file'";
    return false;
  }
  if (entries->size() != kPictureCount) {
    *error = "layout lists " + std::to_string(entries->size()) + " pictures, not " +
             std::to_string(kPictureCount);
    return false;
  }
  // BuildImagesDat pairs layout entries with slots by index alone, so two swapped lines would put
  // pictures into each other's slots; comparing the offsets catches that.
  for (int i = 0; i < kPictureCount; ++i) {
    if ((*entries)[i].offset != kSlots[i].offset) {
      *error = "layout: picture " + std::to_string(i + 1) + " (" + kSlots[i].name +
               ") must be at offset " + std::to_string(kSlots[i].offset) + ", not " +
               std::to_string((*entries)[i].offset);
      return false;
    }
  }
  return true;
}

bool EncodeGif(const pngframe::IndexedPicture& picture, int left, int top,
               std::vector<uint8_t>* stream, std::string* error) {
  // The show's loader places pixels without clipping, so a picture must lie
  // wholly on the screen.
  if (left < 0 || top < 0 || picture.width < 1 || picture.height < 1 ||
      left + picture.width > kScreenWidth || top + picture.height > kScreenHeight) {
    *error = std::to_string(picture.width) + "x" + std::to_string(picture.height) + " at (" +
             std::to_string(left) + ", " + std::to_string(top) +
             ") does not fit the 320x200 screen";
    return false;
  }
  // A palette of 48 bytes has 16 colours, so index 15 passes and index 16 is refused.
  const size_t colours = picture.palette.size() / 3;
  for (uint8_t index : picture.pixels) {
    if (index >= colours) {
      *error = "pixel of colour " + std::to_string(index) + " beyond the colour table";
      return false;
    }
  }
  GifColorType table[256] = {};
  for (size_t i = 0; i < colours && i < 256; ++i)
    table[i] = {picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
  // The map has 256 entries however few the picture uses. That fixes the table at 768 bytes after
  // the 13 of header and screen descriptor, so the image separator is expected at byte 781, where
  // the last check looks.
  ColorMapObject* map = GifMakeMapObject(256, table);
  stream->clear();
  int status = 0;
  GifFileType* gif = EGifOpen(stream, AppendBytes, &status);
  bool ok = gif && map;
  if (ok) ok = EGifPutScreenDesc(gif, kScreenWidth, kScreenHeight, 8, 0, map) == GIF_OK;
  if (ok)
    ok = EGifPutImageDesc(gif, left, top, picture.width, picture.height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(static_cast<size_t>(picture.width));
  for (int y = 0; ok && y < picture.height; ++y) {
    const uint8_t* from = &picture.pixels[static_cast<size_t>(y) * picture.width];
    row.assign(from, from + picture.width);
    ok = EGifPutLine(gif, row.data(), picture.width) == GIF_OK;
  }
  if (gif) {
    // The error code is taken before EGifCloseFile releases gif. A failure to close counts only if
    // all went well until then, so the first error is the one reported.
    if (!ok) status = gif->Error;
    int closeStatus = 0;
    if (EGifCloseFile(gif, &closeStatus) != GIF_OK && ok) {
      ok = false;
      status = closeStatus;
    }
  }
  GifFreeMapObject(map);
  if (!ok) {
    const char* message = GifErrorString(status);
    *error = std::string("GIF encoder: ") + (message ? message : "failed");
    return false;
  }
  // The loader takes the byte after the colour table as the image separator.
  if (stream->size() < 782 || (*stream)[13 + 768] != ',') {
    *error = "GIF encoder wrote a block between the colour table and the image";
    return false;
  }
  return true;
}

bool PlaceStreams(const std::vector<std::vector<uint8_t>>& streams, std::vector<uint8_t>* file,
                  std::string* error) {
  if (streams.size() != kPictureCount) {
    *error = "expected " + std::to_string(kPictureCount) + " streams";
    return false;
  }
  file->clear();
  for (int i = 0; i < kPictureCount; ++i) {
    const int64_t size = static_cast<int64_t>(streams[i].size());
    const int32_t slot = SlotSize(i);
    if (slot >= 0 && size > slot) {
      *error = std::string(kSlots[i].name) + " is " + std::to_string(size) + " bytes, " +
               std::to_string(size - slot) + " bytes over its slot of " + std::to_string(slot);
      return false;
    }
    // The resize pads with zeros up to this slot: with offsets 0 and 1000, a first stream of 900
    // bytes is followed by 100 zeros. It would cut off data if an earlier stream reached past this
    // offset, which is why sizes are checked first and the offsets must ascend.
    file->resize(static_cast<size_t>(kSlots[i].offset), 0);
    file->insert(file->end(), streams[i].begin(), streams[i].end());
  }
  return true;
}

bool BuildImagesDat(const std::string& assetsDir, std::vector<uint8_t>* file, std::string* error) {
  std::string text;
  std::vector<LayoutEntry> layout;
  if (!ReadText(assetsDir + "/layout", &text, error) || !ParseLayout(text, &layout, error))
    return false;
  std::vector<std::vector<uint8_t>> streams(kPictureCount);
  std::vector<uint8_t> master;
  for (int i = 0; i < kPictureCount; ++i) {
    const std::string path = assetsDir + "/" + layout[i].file;
    pngframe::IndexedPicture picture;
    if (!pngframe::ReadIndexedPng(path, &picture, error)) return false;
    // One master palette: the show sees every picture through the second
    // picture's colours, so a picture drawn with other colours would show wrong.
    picture.palette.resize(256 * 3, 0);
    // Palettes are compared after padding, so a 16-colour table equals a 256-colour one that
    // starts with the same 16 colours and is black from there on.
    if (i == 0) master = picture.palette;
    if (picture.palette != master) {
      *error = program::Quoted(path) + ": colour table differs from the master palette of " +
               program::Quoted(layout[0].file);
      return false;
    }
    std::string why;
    if (!EncodeGif(picture, layout[i].left, layout[i].top, &streams[i], &why)) {
      *error = program::Quoted(path) + ": " + why;
      return false;
    }
  }
  return PlaceStreams(streams, file, error);
}

}  // namespace imagetool

int BuildCommand(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s build ASSETS_DIR OUT\n", program::Name().data());
    return 2;
  }
  if (!Given("build", "ASSETS_DIR", argv[0]) || !Given("build", "OUT", argv[1])) return 2;
  const std::string out = argv[1];
  // Every file of the assets folder is an input.
  std::vector<std::string> inputs = {argv[0]};
  // With an error_code, a folder that cannot be opened gives an empty listing instead of an
  // exception; a missing folder then fails when its layout file is read.
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(argv[0], failed))
    inputs.push_back(entry.path().string());
  // Writing over a source picture or the layout would destroy it, so the output is compared with
  // the inputs before any work.
  if (!NoClash("build", inputs, {out})) return 2;
  std::string error;
  if (!outfile::CheckOutput(out, &error)) {
    std::fprintf(stderr, "%s: %s\n", Who("build").c_str(), error.c_str());
    return 1;
  }
  std::vector<uint8_t> file;
  if (!imagetool::BuildImagesDat(argv[0], &file, &error)) {
    std::fprintf(stderr, "%s: %s\n", Who("build").c_str(), error.c_str());
    return 1;
  }
  // Written whole under a fresh name and renamed, so a failed write never
  // leaves a half file that a later build step would take as current.
  if (!outfile::WriteOutput(out, file.data(), file.size(), &error)) {
    std::fprintf(stderr, "%s: %s\n", Who("build").c_str(), error.c_str());
    return 1;
  }
  return 0;
}
