// The start-up check: images.dat must be a regular file, hold the show's
// last picture offset, 20671, and the start of a GIF stream at each of the
// six offsets; otherwise one line on standard error, naming the file, the
// directory it was looked for in and, for a damaged file, the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "image/load_image.h"
#include "loader_fixtures.h"

namespace {

constexpr int32_t kOffsets[6] = {0, 4725, 9691, 14325, 16488, 20671};

// Six small pictures at the show's offsets, zeros between them; change()
// may alter any of them first.
std::vector<uint8_t> SixPictures(const std::function<void(int, fixtures::Stream&)>& change = {}) {
  std::vector<uint8_t> file;
  for (int i = 0; i < 6; ++i) {
    fixtures::Stream s;
    s.data = fixtures::PackCodes(2, {4, 1, 2, 3, 0, 1, 2, 3, 0, 5});
    if (change) change(i, s);
    file.resize(static_cast<size_t>(kOffsets[i]), 0);
    const std::vector<uint8_t> stream = fixtures::Build(s);
    file.insert(file.end(), stream.begin(), stream.end());
  }
  return file;
}

std::vector<uint8_t> Filled(size_t size, uint8_t value) {
  return std::vector<uint8_t>(size, value);
}

std::vector<uint8_t> Noise(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 12345;
  for (uint8_t& b : bytes) b = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 24);
  return bytes;
}

TEST(ImagesDat, StartUpCheck) {
  struct Case {
    const char* name;
    // Makes images.dat in dir (or leaves it missing).
    std::function<void(const fixtures::TempDir&)> make;
    bool ok;
    std::string message;  // "cannot read|use: why" for "intro: cannot read|use PATH: why"
  };
  const Case cases[] = {
      {"six pictures", [](const auto& d) { d.Write("images.dat", SixPictures()); }, true, ""},
      {"pictures of other sizes, local tables, interlaced",
       [](const auto& d) {
         d.Write("images.dat", SixPictures([](int i, fixtures::Stream& s) {
                   s.width = 4 + i;
                   s.imageFields = static_cast<uint8_t>(i % 2 ? 0x40 : 0x81);
                 }));
       },
       true, ""},
      {"a link to six pictures",
       [](const auto& d) { d.Link("images.dat", d.Write("real.dat", SixPictures())); }, true, ""},
      {"missing", [](const auto&) {}, false, "cannot read: No such file or directory"},
      {"a directory", [](const auto& d) { d.Folder("images.dat"); }, false,
       "cannot read: Is a directory"},
      {"a FIFO without a writer", [](const auto& d) { d.Fifo("images.dat"); }, false,
       "cannot read: Not a regular file (a FIFO)"},
      {"a link to a device", [](const auto& d) { d.Link("images.dat", "/dev/null"); }, false,
       "cannot read: Not a regular file (a character device)"},
      {"a dangling link", [](const auto& d) { d.Link("images.dat", d.path() + "/gone"); }, false,
       "cannot read: No such file or directory"},
      {"empty", [](const auto& d) { d.Write("images.dat", {}); }, false,
       "cannot use: file is 0 bytes, the show's pictures start up to byte 20671"},
      {"too short", [](const auto& d) { d.Write("images.dat", Filled(12000, 0)); }, false,
       "cannot use: file is 12000 bytes, the show's pictures start up to byte 20671"},
      {"ends at the last offset",
       [](const auto& d) {
         std::vector<uint8_t> f = SixPictures();
         f.resize(20671);
         d.Write("images.dat", f);
       },
       false, "cannot use: file is 20671 bytes, the show's pictures start up to byte 20671"},
      {"ends inside the last screen descriptor",
       [](const auto& d) {
         std::vector<uint8_t> f = SixPictures();
         f.resize(20671 + 12);
         d.Write("images.dat", f);
       },
       false,
       "cannot use: no figure sheet at byte 20671: the file ends inside its screen descriptor"},
      {"all zeros", [](const auto& d) { d.Write("images.dat", Filled(25000, 0)); }, false,
       "cannot use: no opening picture at byte 0: no GIF signature"},
      {"0xFF fill", [](const auto& d) { d.Write("images.dat", Filled(25000, 0xFF)); }, false,
       "cannot use: no opening picture at byte 0: no GIF signature"},
      {"random bytes", [](const auto& d) { d.Write("images.dat", Noise(25000)); }, false,
       "cannot use: no opening picture at byte 0: no GIF signature"},
      {"the backdrop overwritten",
       [](const auto& d) {
         std::vector<uint8_t> f = SixPictures();
         std::fill(f.begin() + 9691, f.begin() + 9700, 0);
         d.Write("images.dat", f);
       },
       false, "cannot use: no backdrop at byte 9691: no GIF signature"},
      {"a picture one byte late",
       [](const auto& d) {
         std::vector<uint8_t> f = SixPictures();
         f.insert(f.begin() + 16488, 0);
         d.Write("images.dat", f);
       },
       false, "cannot use: no shot picture at byte 16488: no GIF signature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::TempDir dir;
    c.make(dir);
    const std::string path = dir.path() + "/images.dat";
    testing::internal::CaptureStderr();
    const bool ok = CheckImagesDat("intro", path.c_str());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(printed, "");
      continue;
    }
    const size_t colon = c.message.find(':');
    EXPECT_EQ(printed,
              "intro: " + c.message.substr(0, colon) + " " + path + c.message.substr(colon) + "\n");
  }
}

// A name without a directory is reported with the directory it was looked
// for in.
TEST(ImagesDat, ARelativeNameSaysWhereItWasLookedFor) {
  fixtures::TempDir dir;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CheckImagesDat("intro", "images.dat"));
  const std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(printed, "intro: cannot read images.dat in " + std::string(here) +
                         ": No such file or directory\n");
}

TEST(ImagesDat, AFileNamedByPathIsNamedAsGiven) {
  fixtures::TempDir dir;
  const std::string good = dir.Write("pictures.dat", SixPictures());
  const std::string bad = dir.Write("zeros.dat", Filled(25000, 0));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(CheckImagesDat("imagetool sheet", good.c_str()));
  EXPECT_FALSE(CheckImagesDat("imagetool sheet", bad.c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "imagetool sheet: cannot use " + bad +
                ": no opening picture at byte 0: no GIF signature\n");
}

}  // namespace
