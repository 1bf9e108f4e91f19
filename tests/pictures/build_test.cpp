// imagetool build: layout, encoding and placing of the six streams.
#include "build.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "loader_fixtures.h"
#include "picture_slots.h"

namespace imagetool {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;

// Fills every stream with 0xAB, a byte that cannot be mistaken for the zeros that PlaceStreams
// puts into the gaps.
std::vector<std::vector<uint8_t>> StreamsOfSize(const std::vector<size_t>& sizes) {
  std::vector<std::vector<uint8_t>> streams;
  for (size_t size : sizes) streams.emplace_back(size, 0xAB);
  return streams;
}

TEST(PlaceStreams, PutsEachStreamAtItsOffsetAndZeroFillsTheGaps) {
  std::vector<uint8_t> file;
  std::string error;
  // The walker sheet fills its slot exactly, the others leave gaps.
  ASSERT_TRUE(PlaceStreams(StreamsOfSize({10, 20, 30, 2163, 40, 50}), &file, &error)) << error;
  // The last slot is not padded: the file ends with the sixth stream, 50 bytes after its offset
  // 20671.
  ASSERT_EQ(file.size(), 20671u + 50);
  // Each slot must begin with stream data, which also shows that no earlier stream or gap has
  // pushed a later one off its offset.
  for (int i = 0; i < kPictureCount; ++i) EXPECT_EQ(file[kSlots[i].offset], 0xAB) << kSlots[i].name;
  // The first stream has 10 bytes, so byte 9 is its last and byte 10 the first of the gap, which
  // runs up to byte 4724, just before the second slot at 4725. The walker sheet takes 14325 + 2163
  // = 16488 bytes of file, so byte 16487 is still stream and no gap follows it.
  EXPECT_EQ(file[9], 0xAB);
  EXPECT_EQ(file[10], 0);
  EXPECT_EQ(file[4724], 0);
  EXPECT_EQ(file[16487], 0xAB);
}

// A slot ends where the next one begins, so the shot picture at 16488 has 20671 - 16488 = 4183
// bytes, and 5000 bytes are 817 too many. The first case is a single byte over, which pins the
// limit exactly. The streams not under test have one byte each so that only one picture can be at
// fault.
TEST(PlaceStreams, APictureOverItsSlotIsAnErrorNamingItItsSizeAndTheExcess) {
  struct Case {
    std::vector<size_t> sizes;
    const char* message;
  } cases[] = {
      {{4726, 1, 1, 1, 1, 1}, "opening picture is 4726 bytes, 1 bytes over its slot of 4725"},
      {{1, 1, 1, 2200, 1, 1}, "walker sheet is 2200 bytes, 37 bytes over its slot of 2163"},
      {{1, 1, 1, 1, 5000, 1}, "shot picture is 5000 bytes, 817 bytes over its slot of 4183"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(PlaceStreams(StreamsOfSize(c.sizes), &file, &error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(EncodeGif, WritesTheHeaderTheLoaderReadsWithNoBlockBeforeTheImage) {
  // Six pixels in a table of four colours: black, red, green and blue. The table is far shorter
  // than 256 entries, so the test also sees how EncodeGif fills up the rest.
  pngframe::IndexedPicture picture{
      3, 2, {1, 2, 3, 3, 2, 1}, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}};
  std::vector<uint8_t> gif;
  std::string error;
  ASSERT_TRUE(EncodeGif(picture, 20, 10, &gif, &error)) << error;
  // An ASSERT, because the lines below index the stream up to byte 791 and would read past the end
  // of a shorter one.
  ASSERT_GT(gif.size(), 800u);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 3), "GIF");
  // Bit 7 says that a global table follows, and the low three bits hold its size as a power of two
  // less one: 7 gives 2^(7+1) = 256 entries.
  EXPECT_EQ(gif[10] & 0x87, 0x87);  // a global table of 256 entries
  // The table starts after the 6-byte signature and the 7-byte screen descriptor, at byte 13, with
  // three bytes a colour. Colour 1 is at 16; colour 4, at 25, is the first one the picture does
  // not define.
  EXPECT_EQ(gif[13 + 3], 255);      // colour 1 is red; entries past the PNG's table are black
  EXPECT_EQ(gif[13 + 3 * 4], 0);
  // 13 + 256 * 3 = 781. An extension block written before the image would move the separator and
  // every field checked after it.
  EXPECT_EQ(gif[781], ',');  // image separator straight after the table
  // Left, top, width and height follow as 16-bit values, low byte first. The shift binds tighter
  // than the OR, so no parentheses are needed.
  EXPECT_EQ(gif[782] | gif[783] << 8, 20);
  EXPECT_EQ(gif[784] | gif[785] << 8, 10);
  EXPECT_EQ(gif[786] | gif[787] << 8, 3);
  EXPECT_EQ(gif[788] | gif[789] << 8, 2);
  EXPECT_EQ(gif[790] & 0xC0, 0);  // no local table, not interlaced
  EXPECT_EQ(gif[791], 8);         // minimum code size for 256 colours
  EXPECT_EQ(gif.back(), ';');
}

TEST(EncodeGif, RefusesPicturesTheLoaderCannotPlace) {
  // Each picture breaks one rule: wide is one column more than the screen, small fits only where
  // it is placed well, and stray uses colour 5 with a table of two colours.
  pngframe::IndexedPicture wide{321, 1, std::vector<uint8_t>(321, 0), {0, 0, 0}};
  pngframe::IndexedPicture small{10, 10, std::vector<uint8_t>(100, 0), {0, 0, 0}};
  pngframe::IndexedPicture stray{2, 1, {0, 5}, {0, 0, 0, 9, 9, 9}};
  std::vector<uint8_t> gif;
  std::string error;
  EXPECT_FALSE(EncodeGif(wide, 0, 0, &gif, &error));
  // 311 + 10 = 321, one column past the right edge; left 310 would be the last that fits.
  EXPECT_FALSE(EncodeGif(small, 311, 0, &gif, &error));
  EXPECT_THAT(error, HasSubstr("does not fit the 320x200 screen"));
  EXPECT_FALSE(EncodeGif(small, 0, -1, &gif, &error));
  // The error string is shared by all four calls, so each message is checked right after the call
  // that set it.
  EXPECT_FALSE(EncodeGif(stray, 0, 0, &gif, &error));
  EXPECT_THAT(error, HasSubstr("colour 5 beyond the colour table"));
}

TEST(ParseLayout, ReadsTheSixLinesAndRejectsWrongOffsetsAndMalformedLines) {
  // The good layout holds a comment line, an empty line and a comment behind a file name, none of
  // which may count as a picture.
  const std::string good =
      "# comment\n0 0 0 a.png\n4725 0 0 b.png\n9691 0 0 c.png\n\n"
      "14325 10 2 d.png\n16488 8 60 e.png # the shot\n20671 1 3 f.png\n";
  std::vector<LayoutEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseLayout(good, &entries, &error)) << error;
  // The fifth entry is the one with the trailing comment: its name must come out without the
  // comment or the space before it.
  EXPECT_EQ(entries[4].left, 8);
  EXPECT_EQ(entries[4].top, 60);
  EXPECT_EQ(entries[4].file, "e.png");

  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"0 0 0 a.png\n", "layout lists 1 pictures, not 6"},
      {"0 0 0 a.png\n4726 0 0 b.png\n9691 0 0 c.png\n14325 10 2 d.png\n16488 8 60 e.png\n20671 1 3 "
       "f.png\n",
       "layout: picture 2 (second picture) must be at offset 4725, not 4726"},
      {"0 0 a.png\n", "layout line 1: expected 'offset left top file'"},
      {"0 0 0 a.png extra\n", "layout line 1: expected 'offset left top file'"},
  };
  // Messages are compared whole, since they must lead to the faulty line or picture. Pictures are
  // counted from 1 in them, though entries is indexed from 0.
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseLayout(c.text, &entries, &error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(BuildImagesDat, IsByteForByteReproducibleAndMatchesTheBuiltFile) {
  std::vector<uint8_t> first, second;
  std::string error;
  ASSERT_TRUE(BuildImagesDat(PICTURES_DIR, &first, &error)) << error;
  ASSERT_TRUE(BuildImagesDat(PICTURES_DIR, &second, &error)) << error;
  // Equal bytes from two runs rule out content that changes from one run to the next, without
  // which the comparison with the built file below would mean nothing.
  EXPECT_EQ(first, second);
  std::ifstream in(IMAGES_DAT, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. If the file cannot be opened, built stays empty and the comparison fails.
  const std::vector<uint8_t> built((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  EXPECT_EQ(built, first) << "the build's images.dat is not current with the source pictures";
}

// A copy of the source pictures to spoil, in a temporary folder of dir.
std::string CopyOfSources(const fixtures::TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path copy = dir.Folder("pictures");
  // Copies one level only: copy_file throws on a subdirectory, so the source folder has to stay
  // flat.
  for (const auto& entry : fs::directory_iterator(PICTURES_DIR))
    fs::copy_file(entry.path(), copy / entry.path().filename());
  return copy.string();
}

// Uses EXPECT because ASSERT needs a function returning void. After a failed read the test is
// marked as failed but goes on with whatever the picture holds.
pngframe::IndexedPicture Read(const std::string& path) {
  pngframe::IndexedPicture picture;
  std::string error;
  EXPECT_TRUE(pngframe::ReadIndexedPng(path, &picture, &error)) << error;
  return picture;
}

void Write(const std::string& path, const pngframe::IndexedPicture& picture) {
  std::string error;
  EXPECT_TRUE(pngframe::WriteIndexedPng(path, picture, &error)) << error;
}

TEST(BuildImagesDat, RefusesSourcesTheShowCouldNotUse) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> spoil;
    const char* error;  // a regular expression
  } cases[] = {
      {"walker sheet too big for its slot",
       [](const std::string& dir) {
         // Noise hardly compresses under LZW, so the sheet outgrows its slot while its size and
         // palette stay valid. The generator wraps modulo 2^32 and its top byte becomes the pixel:
         // 12345 steps to 3554416254, which gives 211. The fixed seed makes the picture the same
         // on every run.
         pngframe::IndexedPicture p = Read(dir + "/4-walker-sheet.png");
         uint32_t noise = 12345;
         for (uint8_t& c : p.pixels)
           c = static_cast<uint8_t>((noise = noise * 1103515245 + 12345) >> 24);
         Write(dir + "/4-walker-sheet.png", p);
       },
       "walker sheet is [0-9]+ bytes, [0-9]+ bytes over its slot of 2163"},
      {"a picture with its own colours",
       [](const std::string& dir) {
         pngframe::IndexedPicture p = Read(dir + "/5-shot.png");
         // Flips the red component of colour 11. XOR with 0xFF changes any value, so the case
         // holds whatever the master palette has there.
         p.palette[3 * 11] ^= 0xFF;
         Write(dir + "/5-shot.png", p);
       },
       "5-shot.png': colour table differs from the master palette of '1-opening.png'"},
      {"a picture that is not indexed",
       [](const std::string& dir) {
         // 4 * 4 pixels of three bytes. The file is a valid PNG and is refused only for its colour
         // type.
         const std::vector<uint8_t> rgb(4 * 4 * 3, 200);
         std::string error;
         EXPECT_TRUE(pngframe::WriteRgb24Png(dir + "/2-second.png", 4, 4, rgb.data(), &error));
       },
       "2-second.png': not an indexed \\(palette\\) PNG"},
      {"a missing picture",
       [](const std::string& dir) { std::filesystem::remove(dir + "/3-backdrop.png"); },
       "cannot read"},
      {"a missing layout", [](const std::string& dir) { std::filesystem::remove(dir + "/layout"); },
       "cannot read"},
      // Sources that are not regular files are refused, and never block.
      {"the layout a FIFO",
       [](const std::string& dir) {
         // The regular file has to go first, as mkfifo fails on an existing path. Nobody writes to
         // the FIFO, so a plain blocking open for reading would hang the test instead of failing
         // it.
         std::filesystem::remove(dir + "/layout");
         mkfifo((dir + "/layout").c_str(), 0600);
       },
       "cannot read '.*/layout': Not a regular file \\(a FIFO\\)"},
      {"the layout a directory",
       [](const std::string& dir) {
         std::filesystem::remove(dir + "/layout");
         std::filesystem::create_directory(dir + "/layout");
       },
       "cannot read '.*/layout': Is a directory"},
      {"a picture a FIFO",
       [](const std::string& dir) {
         std::filesystem::remove(dir + "/3-backdrop.png");
         mkfifo((dir + "/3-backdrop.png").c_str(), 0600);
       },
       "3-backdrop.png': Not a regular file \\(a FIFO\\)"},
      {"a picture a link to a device",
       [](const std::string& dir) {
         // /dev/zero never ends, so reading it whole would never finish. The expected message
         // names the device, so the link's target is what gets judged, not the link.
         std::filesystem::remove(dir + "/5-shot.png");
         std::filesystem::create_symlink("/dev/zero", dir + "/5-shot.png");
       },
       "5-shot.png': Not a regular file \\(a character device\\)"},
  };
  for (const Case& c : cases) {
    // Every case spoils a new copy, so faults do not add up and the source pictures stay
    // untouched. temp must live until the build has run, since the copy lies inside it.
    const fixtures::TempDir temp;
    const std::string dir = CopyOfSources(temp);
    c.spoil(dir);
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(BuildImagesDat(dir, &file, &error)) << c.what;
    // The pattern may match anywhere in the message, which lets the cases leave out the temporary
    // path in front of the file name.
    EXPECT_THAT(error, ContainsRegex(c.error)) << c.what;
  }
}

}  // namespace
}  // namespace imagetool
