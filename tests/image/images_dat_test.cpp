// images.dat read once before the show and checked: it must be a regular
// file, hold the show's last picture offset, 20671, and at each of the six
// offsets a picture that decodes whole (a GIF stream whose data end with
// the end code inside the file, with exactly width x height pixels, that
// fits the Screen); otherwise one line on standard error, naming the file,
// the directory it was looked for in and, for a damaged file, the picture
// and what is wrong with it. Every LoadImage reads the copy taken then.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "image/load_image.h"
#include "image/pictures.h"
#include "loader_fixtures.h"

namespace {

using choreography::kPictures;

// Six small pictures of 8x1 pixels at the show's offsets, zeros between
// them; change() may alter any of them first.
std::vector<uint8_t> SixPictures(const std::function<void(int, fixtures::Stream&)>& change = {}) {
  std::vector<uint8_t> file;
  for (int i = 0; i < 6; ++i) {
    fixtures::Stream s;
    s.data = fixtures::PackCodes(2, {4, 1, 2, 3, 0, 1, 2, 3, 0, 5});
    if (change) change(i, s);
    file.resize(static_cast<size_t>(kPictures[i].offset), 0);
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
      {"pictures of other shapes, local tables, interlaced",
       [](const auto& d) {
         d.Write("images.dat", SixPictures([](int i, fixtures::Stream& s) {
                   s.width = 8 >> (i % 4);
                   s.height = 8 / s.width;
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
      {"the last picture cut",
       [](const auto& d) {
         std::vector<uint8_t> f = SixPictures();
         f.resize(f.size() - 4);
         d.Write("images.dat", f);
       },
       false, "cannot use: figure sheet at byte 20671: its data end without an end code"},
      {"a missing end code",
       [](const auto& d) {
         d.Write("images.dat", SixPictures([](int i, fixtures::Stream& s) {
                   if (i == 3) s.data = fixtures::PackCodes(2, {4, 1, 2, 3, 0, 1, 2, 3, 0});
                 }));
       },
       false, "cannot use: walker sheet at byte 14325: its data end without an end code"},
      {"a pixel short",
       [](const auto& d) {
         d.Write("images.dat",
                 SixPictures([](int i, fixtures::Stream& s) { s.width = i == 4 ? 9 : 8; }));
       },
       false, "cannot use: shot picture at byte 16488: 8 pixels for a 9x1 picture"},
      {"a pixel too many, the decoding stopped there",
       [](const auto& d) {
         d.Write("images.dat",
                 SixPictures([](int i, fixtures::Stream& s) { s.width = i == 5 ? 7 : 8; }));
       },
       false, "cannot use: figure sheet at byte 20671: more than 7 pixels for a 7x1 picture"},
      {"a picture too wide for its offsets",
       [](const auto& d) {
         d.Write("images.dat",
                 SixPictures([](int i, fixtures::Stream& s) { s.left = i == 2 ? 313 : 0; }));
       },
       false, "cannot use: backdrop at byte 9691: 8x1 at (313, 0) does not fit the 320x200 Screen"},
      {"a picture too tall for its offsets",
       [](const auto& d) {
         d.Write("images.dat",
                 SixPictures([](int i, fixtures::Stream& s) { s.top = i == 1 ? 200 : 0; }));
       },
       false,
       "cannot use: second picture at byte 4725: 8x1 at (0, 200) does not fit the 320x200 Screen"},
      {"a code size the loader does not decode",
       [](const auto& d) {
         d.Write("images.dat",
                 SixPictures([](int i, fixtures::Stream& s) { s.minCodeSize = i == 0 ? 12 : 2; }));
       },
       false,
       "cannot use: opening picture at byte 0: LZW minimum code size 12 (the loader decodes 2 ... 11)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::TempDir dir;
    c.make(dir);
    const std::string path = dir.path() + "/images.dat";
    testing::internal::CaptureStderr();
    const bool ok = ReadImagesDat("intro", path.c_str());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(printed, "");
      continue;
    }
    const size_t colon = c.message.find(':');
    EXPECT_EQ(printed,
              "intro: " + c.message.substr(0, colon) + " '" + path + "'" + c.message.substr(colon) + "\n");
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
  EXPECT_FALSE(ReadImagesDat("intro", "images.dat"));
  const std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(printed, "intro: cannot read 'images.dat' in '" + std::string(here) + "'" +
                         ": No such file or directory\n");
}

TEST(ImagesDat, AFileNamedByPathIsNamedAsGiven) {
  fixtures::TempDir dir;
  const std::string good = dir.Write("pictures.dat", SixPictures());
  const std::string bad = dir.Write("zeros.dat", Filled(25000, 0));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ReadImagesDat("imagetool sheet", good.c_str()));
  EXPECT_FALSE(ReadImagesDat("imagetool sheet", bad.c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "imagetool sheet: cannot use '" + bad + "'" +
                ": no opening picture at byte 0: no GIF signature\n");
}

}  // namespace

namespace {

// ReadImagesDat's message for the file at path, or "" when it passes.
std::string Refusal(const std::string& path) {
  testing::internal::CaptureStderr();
  const bool ok = ReadImagesDat("intro", path.c_str());
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ok, printed.empty()) << printed;
  return printed;
}

// The show's own images.dat, damaged as a careless copy or a bad disk
// would: each damage is found by decoding, and the line names the picture.
TEST(ImagesDat, TheShowsFileDamaged) {
  const std::vector<uint8_t> show = fixtures::ReadAll(IMAGES_DAT);
  ASSERT_GT(show.size(), 23000u);
  const fixtures::TempDir dir;
  EXPECT_EQ(Refusal(dir.Write("images.dat", show)), "");

  // The last picture cut, as `head -c 23000 images.dat` leaves it.
  const std::string cut =
      dir.Write("images.dat", std::vector<uint8_t>(show.begin(), show.begin() + 23000));
  EXPECT_EQ(Refusal(cut), "intro: cannot use '" + cut + "'" +
                              ": figure sheet at byte 20671: its data end without an end code\n");

  // Random bodies behind valid headers: each picture's data (from byte 793,
  // after its 256-colour table and descriptor) replaced up to the next one.
  for (int i = 0; i < choreography::kPictureCount; ++i) {
    SCOPED_TRACE(kPictures[i].name);
    std::vector<uint8_t> file = show;
    const size_t from = static_cast<size_t>(kPictures[i].offset) + 793;
    const size_t to = kPictures[i].slotBytes ? static_cast<size_t>(kPictures[i].offset) +
                                                   static_cast<size_t>(kPictures[i].slotBytes)
                                             : file.size();
    std::mt19937 random(static_cast<uint32_t>(i + 1));
    for (size_t at = from; at < to; ++at) file[at] = static_cast<uint8_t>(random());
    const std::string path = dir.Write("images.dat", file);
    const std::string expected = "intro: cannot use '" + path + "': " +
                                 std::string(kPictures[i].name) + " at byte " +
                                 std::to_string(kPictures[i].offset) + ": ";
    EXPECT_EQ(Refusal(path).substr(0, expected.size()), expected);
  }
}

// Every LoadImage reads the copy ReadImagesDat took: the file changed or
// deleted afterwards changes nothing, a negative offset lies before the
// file and touches nothing.
TEST(ImagesDat, LoadImageReadsTheCopyTakenBeforeTheShow) {
  const fixtures::TempDir dir;
  const std::vector<uint8_t> file = SixPictures([](int i, fixtures::Stream& s) { s.left = 10 * i; });
  const std::string path = dir.Write("images.dat", file);
  ASSERT_TRUE(ReadImagesDat("intro", path.c_str()));
  dir.Write("images.dat", std::vector<uint8_t>(file.size(), 0));
  const std::vector<uint8_t> untouched(64000, fixtures::kUntouched);
  for (bool deleted : {false, true}) {
    if (deleted) std::remove(path.c_str());
    for (const choreography::Picture& picture : kPictures) {
      SCOPED_TRACE(std::string(picture.name) + (deleted ? ", file deleted" : ", file zeroed"));
      std::vector<uint8_t> screen = untouched;
      LoadImage(screen.data(), static_cast<int16_t>(picture.offset), 0, 0, 1);
      EXPECT_EQ(screen, fixtures::Decode(file, picture.offset));
      EXPECT_NE(screen, untouched);
    }
  }
  std::vector<uint8_t> negative = untouched;
  LoadImage(negative.data(), -1, 0, 0, 1);
  EXPECT_EQ(negative, untouched);
}

// intro-capture over the images.dat at data, its raw stream hashed as it
// comes. change() runs once the first refresh has come through (the capture
// then waits on the pipe, long before its later pictures load).
struct CaptureRun {
  int status = -1;
  uint64_t hash = 0;
  uint64_t bytes = 0;
  std::string error;
};

CaptureRun Capture(const std::string& data,
                   const std::function<void(const std::string&)>& change = nullptr) {
  const fixtures::TempDir dir;
  const std::string command = std::string("exec '") + INTRO_CAPTURE_PROGRAM +
                              "' --machine host --raw - --data '" + data + "' 2>'" + dir.path() +
                              "/error'";
  CaptureRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  run.hash = 0xCBF29CE484222325ull;
  std::vector<uint8_t> chunk(1 << 16);
  for (size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) {
    const bool first = run.bytes < 64768 && run.bytes + got >= 64768;
    for (size_t i = 0; i < got; ++i) run.hash = (run.hash ^ chunk[i]) * 0x100000001B3ull;
    run.bytes += got;
    if (first && change) change(data);
  }
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::vector<uint8_t> error = fixtures::ReadAll(dir.path() + "/error");
  run.error.assign(error.begin(), error.end());
  return run;
}

TEST(ImagesDat, ChangingTheFileDuringTheShowChangesNoRefresh) {
  const fixtures::TempDir dir;
  const std::vector<uint8_t> show = fixtures::ReadAll(IMAGES_DAT);
  const CaptureRun plain = Capture(dir.Write("images.dat", show));
  ASSERT_EQ(plain.status, 0) << plain.error;
  ASSERT_EQ(plain.bytes % 64768, 0u);
  ASSERT_GT(plain.bytes / 64768, 5000u);
  const std::function<void(const std::string&)> changes[] = {
      [](const std::string& data) { std::remove(data.c_str()); },
      [](const std::string& data) {
        std::FILE* out = std::fopen(data.c_str(), "wb");
        if (!out) return;
        const std::vector<uint8_t> zeros(30000, 0);
        std::fwrite(zeros.data(), 1, zeros.size(), out);
        std::fclose(out);
      },
  };
  for (const auto& change : changes) {
    const CaptureRun changed = Capture(dir.Write("images.dat", show), change);
    EXPECT_EQ(changed.status, 0) << changed.error;
    EXPECT_EQ(changed.bytes, plain.bytes);
    EXPECT_EQ(changed.hash, plain.hash);
  }
}

// A damaged file stops the program before the show: exit status 1, one
// line naming the picture and what is wrong, nothing on the stream.
TEST(ImagesDat, TheCaptureDoesNotStartOnADamagedFile) {
  const std::vector<uint8_t> show = fixtures::ReadAll(IMAGES_DAT);
  ASSERT_GT(show.size(), 23000u);
  std::vector<uint8_t> randomBackdrop = show;
  std::mt19937 random(7);
  for (int at = 9691 + 793; at < 14325; ++at) randomBackdrop[at] = static_cast<uint8_t>(random());
  struct Damage {
    const char* name;
    std::vector<uint8_t> file;
    std::string line;  // the start of the line after "intro-capture: cannot use PATH: "
  };
  const Damage damages[] = {
      {"the last picture cut", std::vector<uint8_t>(show.begin(), show.begin() + 23000),
       "figure sheet at byte 20671: its data end without an end code\n"},
      {"random bytes behind the backdrop's header", randomBackdrop, "backdrop at byte 9691: "},
      {"a missing end code",
       SixPictures([](int i, fixtures::Stream& s) {
         if (i == 5) s.data = fixtures::PackCodes(2, {4, 1, 2, 3, 0, 1, 2, 3, 0});
       }),
       "figure sheet at byte 20671: its data end without an end code\n"},
      {"a picture too large for its offsets",
       SixPictures([](int i, fixtures::Stream& s) { s.left = i == 3 ? 313 : 0; }),
       "walker sheet at byte 14325: 8x1 at (313, 0) does not fit the 320x200 Screen\n"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const fixtures::TempDir dir;
    const std::string data = dir.Write("images.dat", d.file);
    const CaptureRun run = Capture(data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.bytes, 0u);
    const std::string expected = "intro-capture: cannot use '" + data + "': " + d.line;
    EXPECT_EQ(run.error.substr(0, expected.size()), expected);
    EXPECT_EQ(std::count(run.error.begin(), run.error.end(), '\n'), 1);
  }
}

}  // namespace
