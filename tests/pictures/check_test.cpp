// imagetool check: each fault the show would suffer from is reported for the
// picture that has it, and the pictures as drawn pass.
#include "check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "build.h"
#include "giflib_peer.h"
#include "loader_fixtures.h"

namespace imagetool {
namespace {

using ::testing::HasSubstr;
using Pictures = std::vector<pngframe::IndexedPicture>;

// The source pictures and their layout, as the build reads them.
struct Sources {
  // The two vectors run in parallel: pictures[i] is the file named by layout[i]. The same index
  // selects kSlots[i] and is what constants such as kBackdrop stand for in these tests.
  std::vector<LayoutEntry> layout;
  Pictures pictures;
};

Sources ReadSources() {
  Sources s;
  std::ifstream in(std::string(PICTURES_DIR) + "/layout");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  EXPECT_TRUE(ParseLayout(text.str(), &s.layout, &error)) << error;
  for (const LayoutEntry& e : s.layout) {
    // The picture is added empty and read in place through back(), so a failed read still leaves
    // an entry and the indices keep matching the layout.
    s.pictures.emplace_back();
    EXPECT_TRUE(pngframe::ReadIndexedPng(std::string(PICTURES_DIR) + "/" + e.file,
                                         &s.pictures.back(), &error))
        << error;
  }
  return s;
}

// Coordinates are those of the picture, not of the screen, and are not checked against its size.
// The checker reports screen positions: a spot at (50, 28) of the walker sheet, placed at (10, 2),
// is reported at (60, 30).
void SetPixel(pngframe::IndexedPicture& p, int x, int y, uint8_t colour) {
  p.pixels[static_cast<size_t>(y) * p.width + x] = colour;
}

using Alter = std::function<void(std::vector<uint8_t>&)>;

// Encodes the pictures into a file, picture's stream altered by restream
// before placing and the whole file by alter after.
std::vector<uint8_t> FileOf(const Pictures& pictures, const Sources& s, int picture,
                            const Alter& restream, const Alter& alter) {
  // One stream per slot, each encoded at the place its layout entry gives, so the file is laid out
  // as the build lays it out unless a hook changes it.
  std::vector<std::vector<uint8_t>> streams(kPictureCount);
  std::string error;
  for (int i = 0; i < kPictureCount; ++i)
    EXPECT_TRUE(EncodeGif(pictures[i], s.layout[i].left, s.layout[i].top, &streams[i], &error))
        << error;
  // Replacing the stream before placing leaves PlaceStreams to check the new size against the
  // slot. An alteration after placing works on absolute file offsets and bypasses that check. An
  // empty function skips its step.
  if (restream) restream(streams[picture]);
  std::vector<uint8_t> file;
  EXPECT_TRUE(PlaceStreams(streams, &file, &error)) << error;
  if (alter) alter(file);
  return file;
}

// Builds a file from the pictures as FileOf does, checks it, and returns
// the failures of one picture.
std::vector<std::string> FailuresOf(const Pictures& pictures, const Sources& s, int picture,
                                    const Alter& alter, const Alter& restream = nullptr) {
  const fixtures::TempDir dir;
  const std::string path = dir.Write("images.dat", FileOf(pictures, s, picture, restream, alter));
  std::vector<PictureReport> reports;
  std::string error;
  EXPECT_TRUE(CheckImagesFile(path, &reports, &error)) << error;
  // Guards the indexing below. The made-up failure keeps a missing report from looking like a
  // picture that passed.
  if (reports.size() != kPictureCount) return {"no report"};
  // A fault has to stay with its own picture: the other five must pass, or the whole report is
  // printed. Every caller gets this check along with the failures it asked for.
  for (int i = 0; i < kPictureCount; ++i) {
    if (i == picture) continue;
    EXPECT_TRUE(reports[i].failures.empty()) << FormatReport(reports);
  }
  return reports[picture].failures;
}

// Gives an empty string exactly when there are no failures, so comparing with "" tests for a pass
// and prints the failures otherwise.
std::string Joined(const std::vector<std::string>& failures) {
  std::string all;
  for (const std::string& f : failures) all += f + "\n";
  return all;
}

TEST(CheckImages, TheSourcePicturesPass) {
  const Sources s = ReadSources();
  for (int i = 0; i < kPictureCount; ++i)
    EXPECT_EQ(Joined(FailuresOf(s.pictures, s, i, nullptr)), "") << kSlots[i].name;
}

// redraw changes pixels before encoding, for faults in the drawing; alter changes bytes of the
// finished file, for faults the encoder would not write. Only a part of the joined failures has to
// match, so a case may raise further ones.
TEST(CheckImages, ReportsEachFaultForThePictureThatHasIt) {
  const Sources s = ReadSources();
  struct Case {
    const char* what;
    int picture;
    std::function<void(Pictures&)> redraw;
    // Offsets are the slot's plus the place within the stream. At 9691 + 786 lies the low byte of
    // the backdrop's width: 0x3F there turns 0x0140, 320, into 0x013F, 319, while the data still
    // decode to 64000 pixels.
    std::function<void(std::vector<uint8_t>&)> alter;
    const char* failure;
  } cases[] = {
      {"mask colour on the back wall", kBackdrop,
       [](Pictures& p) { SetPixel(p[kBackdrop], 10, 10, 129); }, nullptr,
       "1 MaskColor pixels outside rows 134 ... 155, columns 50 ... 305, the first at (10, 10)"},
      {"no aisle for the legs", kBackdrop,
       [](Pictures& p) {
         // Recolours every such pixel, since a single one left in the rows would keep the failure
         // from being reported.
         for (uint8_t& c : p[kBackdrop].pixels)
           if (c == 129) c = 128;
       },
       nullptr, "no MaskColor in rows 134 ... 155"},
      {"text-coloured spot under a title", kBackdrop,
       [](Pictures& p) { SetPixel(p[kBackdrop], 150, 40, 10); }, nullptr,
       "text colour 10 differs from the backdrop by 0.0 at (150, 40)"},
      {"crosshair-coloured spot on the scope's path", kBackdrop,
       [](Pictures& p) { SetPixel(p[kBackdrop], 261, 160, 180); }, nullptr,
       "crosshair colour 180 differs from the backdrop by 0.0 at (261, 160)"},
      {"paint between two walker frames", kWalkerSheet,
       [](Pictures& p) { SetPixel(p[kWalkerSheet], 50, 28, 1); }, nullptr,
       "1 pixels outside the figures' regions are not TransparentColor, the first at (60, 30)"},
      {"walker without a leading edge", kWalkerSheet,
       [](Pictures& p) {
         // Paints over the first ten columns from sheet columns 0, 69 and 130 in every row, with
         // 173, the colour the checks count as empty.
         for (int y = 0; y < p[kWalkerSheet].height; ++y)
           for (int left : {0, 69, 130})
             for (int x = left; x < left + 10; ++x) SetPixel(p[kWalkerSheet], x, y, 173);
       },
       nullptr, "the crosshair misses the walker in"},
      {"right actor missing", kFigureSheet,
       [](Pictures& p) {
         // Clears rows 60 to 130 and columns 69 to 114 of the sheet, so nothing is left of that
         // figure and its region counts as empty.
         for (int y = 60; y < 131; ++y)
           for (int x = 69; x < 115; ++x) SetPixel(p[kFigureSheet], x, y, 173);
       },
       nullptr, "right actor: region is empty"},
      {"victim figure reaching past its region", kFigureSheet,
       [](Pictures& p) { SetPixel(p[kFigureSheet], 20, 55, 1); }, nullptr,
       "1 pixels outside the figures' regions are not TransparentColor, the first at (21, 58)"},
      {"opening picture one row short", kOpening,
       [](Pictures& p) {
         // Height and pixel count have to change together, as the pixels are stored row by row
         // without gaps: 320 * 199 = 63680. The encoder accepts such a picture because it fits the
         // screen; the checker is what demands a full one.
         p[kOpening].height = 199;
         p[kOpening].pixels.resize(320 * 199);
       },
       nullptr, "not full-screen: 320x199 at (0, 0)"},
      // The loader skips an extension block there, so it reads the image
      // descriptor from the wrong bytes.
      {"extension introducer in place of the backdrop's separator", kBackdrop, nullptr,
       [](std::vector<uint8_t>& f) { f[9691 + 781] = '!'; }, "LZW minimum code size 55"},
      {"global table flag cleared", kWalkerSheet, nullptr,
       [](std::vector<uint8_t>& f) { f[14325 + 10] &= 0x7F; },
       "no global colour table (the loader reads one whatever the flag says)"},
      {"backdrop descriptor one column narrow", kBackdrop, nullptr,
       [](std::vector<uint8_t>& f) { f[9691 + 786] = 0x3F; }, "64000 pixels for a 319x200 picture"},
      {"shot picture's data cut off", kShot, nullptr,
       [](std::vector<uint8_t>& f) { std::fill(f.begin() + 16488 + 900, f.begin() + 20671, 0); },
       "no end code"},
  };
  for (const Case& c : cases) {
    // A new copy for each case, so one redrawing does not carry over into the next and s keeps the
    // pictures as drawn.
    Pictures pictures = s.pictures;
    if (c.redraw) c.redraw(pictures);
    EXPECT_THAT(Joined(FailuresOf(pictures, s, c.picture, c.alter)), HasSubstr(c.failure))
        << c.what;
  }
  // A picture that sets the palette with fewer than 256 colours.
  const Alter sixteen = [&s](std::vector<uint8_t>& stream) {
    peer::Picture q;
    q.width = 320;
    q.height = 200;
    q.colorBits = 4;
    // Keeps the low four bits so that each index stays inside the smaller table: 173 becomes 13.
    // The picture looks wrong, but only the size of its table matters here.
    for (uint8_t c : s.pictures[kOpening].pixels) q.pixels.push_back(c & 15);
    const std::vector<uint8_t>& palette = s.pictures[kOpening].palette;
    // 16 colours of three bytes make 48.
    q.colors.assign(palette.begin(), palette.begin() + 48);
    stream = peer::Encode(q);
  };
  EXPECT_THAT(Joined(FailuresOf(s.pictures, s, kOpening, nullptr, sixteen)),
              HasSubstr("colour table of 16 entries, not 256: DAC entries 16 ... 255 keep their "
                        "default colours"));
}

// Streams the loader reads as any GIF decoder does pass, and decode to the
// same pixels as the plain stream: extension blocks before the image, a
// local colour table, interlaced rows, a small dummy global table beside a
// local one.
TEST(CheckImages, PassesWhatTheLoaderReadsAsADecoderDoes) {
  const Sources s = ReadSources();
  // Returns a hook that encodes picture i anew with the chosen features. The inner lambda copies i
  // and the flags, because they are gone once reencode returns, but refers to s, which must
  // outlive every hook.
  const auto reencode = [&s](int i, bool interlaced, bool local, bool extensions) {
    return [&s, i, interlaced, local, extensions](std::vector<uint8_t>& stream) {
      const pngframe::IndexedPicture& p = s.pictures[i];
      peer::Picture q;
      q.left = s.layout[i].left;
      q.top = s.layout[i].top;
      q.width = p.width;
      q.height = p.height;
      q.pixels = p.pixels;
      q.colors = p.palette;
      // Fills the table up to 256 colours with black, as EncodeGif does, so that the variant
      // differs from the plain stream in its structure and not in its colours.
      q.colors.resize(768, 0);
      q.interlaced = interlaced;
      q.localTable = local;
      q.extensions = extensions;
      stream = peer::Encode(q);
    };
  };
  struct Case {
    const char* what;
    int picture;
    Alter restream;
  } cases[] = {
      {"shot picture interlaced with a local table", kShot, reencode(kShot, true, true, false)},
      {"figure sheet interlaced", kFigureSheet, reencode(kFigureSheet, true, false, false)},
      {"walker sheet behind a graphic control block and a comment", kWalkerSheet,
       reencode(kWalkerSheet, false, false, true)},
      {"second picture with a local table", kSecond, reencode(kSecond, false, true, false)},
  };
  // Built once, as every variant is compared with the same file. With both hooks empty the picture
  // index has no effect.
  const std::vector<uint8_t> plain = FileOf(s.pictures, s, 0, nullptr, nullptr);
  for (const Case& c : cases) {
    // Passing the check is not enough: a variant could pass and still show other pixels, so it is
    // decoded and compared as well.
    EXPECT_EQ(Joined(FailuresOf(s.pictures, s, c.picture, nullptr, c.restream)), "") << c.what;
    const fixtures::TempDir dir;
    const std::string before = dir.Write("plain.dat", plain);
    const std::string after =
        dir.Write("variant.dat", FileOf(s.pictures, s, c.picture, c.restream, nullptr));
    // Both buffers are full screens of 64000 bytes and start out equal, so pixels that a smaller
    // picture leaves alone cannot cause a difference.
    std::vector<uint8_t> expected(320 * 200, 0), decoded(320 * 200, 0);
    DecodePicture(before, c.picture, expected.data());
    DecodePicture(after, c.picture, decoded.data());
    EXPECT_EQ(decoded, expected) << c.what;
    // The pixels are only colour numbers; the picture looks the same only if the palette agrees
    // too.
    EXPECT_EQ(ShowPalette(after, 0), ShowPalette(before, 0)) << c.what;
  }
}

// What is no images.dat at all is an error, not a report: anything but a
// regular file (refused without blocking on it), and a file far larger than
// six pictures take (it is not read into memory).
TEST(CheckImages, RefusesWhatIsNoFileOfPictures) {
  const fixtures::TempDir dir;
  const std::string huge = dir.Write("huge.dat", {'G'});
  // One byte over the limit, 4194305 bytes, is the smallest size to be refused. An ASSERT, because
  // without the new size the case would test a one-byte file.
  ASSERT_EQ(truncate(huge.c_str(), kMaxImagesFileBytes + 1), 0);  // sparse: takes no room
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {dir.Folder("folder"), "cannot read '" + dir.path() + "/folder': Is a directory"},
      {dir.Fifo("fifo"), "cannot read '" + dir.path() + "/fifo': Not a regular file (a FIFO)"},
      {"/dev/zero", "cannot read '/dev/zero': Not a regular file (a character device)"},
      {huge, "'" + huge + "' is larger than 4194304 bytes, far more than six pictures take"},
  };
  // Each case expects false together with the exact message, so a file refused for another reason
  // does not pass.
  for (const Case& c : cases) {
    std::vector<PictureReport> reports;
    std::string error;
    EXPECT_FALSE(CheckImagesFile(c.path, &reports, &error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

// Each fade takes one off a component from 1 to 31 and leaves 0 and anything from 32 up alone.
// With two fades 31 goes to 30 and then 29, while 1 goes to 0 and stays there instead of wrapping
// below zero. The pair 31 and 32 pins the upper bound, and 63 is the highest value tried.
TEST(AfterFades, LowersOnlyComponentsOneToThirtyOneOncePerFade) {
  EXPECT_EQ(AfterFades(0, 2), 0);
  EXPECT_EQ(AfterFades(1, 2), 0);
  EXPECT_EQ(AfterFades(3, 2), 1);
  EXPECT_EQ(AfterFades(31, 1), 30);
  EXPECT_EQ(AfterFades(31, 2), 29);
  EXPECT_EQ(AfterFades(32, 2), 32);
  EXPECT_EQ(AfterFades(63, 2), 63);
}

}  // namespace
}  // namespace imagetool
