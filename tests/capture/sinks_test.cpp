// The capture's sinks against the plain one-refresh-at-a-time conversions:
// the RGB stream converts only what changed and the PNG pictures are
// encoded in parallel in palette form, yet every byte of a stream and every
// pixel of a picture must be what a fresh conversion of each record gives,
// and PNG files must reach the disk in refresh order.
#include <gtest/gtest.h>
#include <png.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/headless/headless.h"
#include "files/png_frame.h"
#include "hw/backend.h"
#include "hw/picture.h"
#include "show/show.h"
#include "sinks.h"

namespace {

using Record = std::vector<uint8_t>;
namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = testing::TempDir() + "sinks-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return bytes;
  for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(in);
  return bytes;
}

// A run of refreshes as the show makes them: still stretches, a fade (the
// palette alone), a few pixels moving (at the edges of the 8-pixel groups
// the RGB stream compares, and the very last pixel), a scene change.
std::vector<Record> Refreshes() {
  std::mt19937 random(7);
  Record record(hw::kRecordBytes);
  for (uint8_t& byte : record) byte = static_cast<uint8_t>(random());
  for (int i = hw::kDisplayBytes; i < hw::kRecordBytes; ++i) record[i] &= 63;
  std::vector<Record> out = {record, record, record};
  for (int step = 0; step < 3; ++step) {  // fade
    for (int i = hw::kDisplayBytes; i < hw::kRecordBytes; ++i)
      if (record[i] > 0) --record[i];
    out.push_back(record);
  }
  for (int at : {0, 7, 8, 12345, 63992, 63999}) {  // pixels, palette unchanged
    record[at] = static_cast<uint8_t>(record[at] + 1 + at % 5);
    out.push_back(record);
    out.push_back(record);
  }
  record[100] ^= 1;  // pixel and palette together
  record[hw::kDisplayBytes + 300] ^= 1;
  out.push_back(record);
  for (uint8_t& byte : record) byte = static_cast<uint8_t>(random() & 63);  // new scene
  out.push_back(record);
  out.push_back(record);
  return out;
}

// Pictures drawn through several palettes, as the monitor shows a palette
// change in the middle of a frame: two palettes and at most 256 colours
// (the lower rows a fade step of the upper), the same twice, 200 palettes
// of a colour cycle showing 200 colours, and two palettes of more than 256
// colours; each followed by its repeat.
std::vector<std::unique_ptr<hw::Picture>> SeveralPalettes() {
  std::mt19937 random(11);
  std::vector<std::unique_ptr<hw::Picture>> out;
  auto add = [&](int palettes, int entries, bool fade) {
    auto p = std::make_unique<hw::Picture>();
    p->paletteCount = palettes;
    for (uint8_t& c : p->palettes[0]) c = static_cast<uint8_t>(random() & 63);
    for (int i = 1; i < palettes; ++i)
      for (int k = 0; k < 768; ++k)
        p->palettes[i][k] = fade ? static_cast<uint8_t>(p->palettes[0][k] / 2)
                                 : static_cast<uint8_t>(random() & 63);
    for (int row = 0; row < 200; ++row) {
      p->paletteOfRow[row] = static_cast<uint8_t>(row * palettes / 200);
      for (int x = 0; x < 320; ++x)
        p->pixels[row * 320 + x] = static_cast<uint8_t>(
            entries == 1 ? 0 : random() % static_cast<unsigned>(entries));
    }
    out.push_back(std::move(p));
    auto repeat = std::make_unique<hw::Picture>();
    hw::CopyPicture(*out.back(), repeat.get());
    out.push_back(std::move(repeat));
  };
  add(2, 128, true);
  add(200, 1, false);  // entry 0 throughout
  add(2, 256, false);
  return out;
}

// The 8-bit RGB of a picture, pixel by pixel: each row through its palette.
std::vector<uint8_t> PlainRgb(const hw::Picture& p) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < hw::kDisplayBytes; ++i)
    for (int c = 0; c < 3; ++c)
      rgb.push_back(hw::ExpandComponent(p.palettes[p.paletteOfRow[i / 320]][p.pixels[i] * 3 + c]));
  return rgb;
}

// The colours a picture shows.
size_t ColourCount(const std::vector<uint8_t>& rgb) {
  std::set<uint32_t> colours;
  for (size_t i = 0; i < rgb.size(); i += 3)
    colours.insert(static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
  return colours.size();
}

// The 8-bit RGB of one record, pixel by pixel.
std::vector<uint8_t> PlainRgb(const Record& record) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < hw::kDisplayBytes; ++i)
    for (int c = 0; c < 3; ++c)
      rgb.push_back(hw::ExpandComponent(record[hw::kDisplayBytes + record[i] * 3 + c]));
  return rgb;
}

// The pixels of a PNG file as 8-bit RGB, with its size.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool operator==(const Decoded&) const = default;
};
Decoded DecodePng(const std::vector<uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded out;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return Decoded{};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

// The PNG file the one-at-a-time RGB writer makes of a record.
std::vector<uint8_t> PlainPng(const TempDir& dir, const Record& record, bool aspect) {
  const std::string path = dir.path() + "/plain.png";
  std::string error;
  EXPECT_TRUE(pngframe::WriteRgbPng(path, 320, 200, record.data(), record.data() + 64000,
                                    aspect ? 5 : 1, aspect ? 6 : 1, &error))
      << error;
  std::vector<uint8_t> bytes = ReadAll(path);
  fs::remove(path);
  return bytes;
}

void Capture(const capture::SinkChoice& choice, const std::vector<Record>& refreshes) {
  capture::OpenSinks(choice);
  auto picture = std::make_unique<hw::Picture>();
  for (const Record& record : refreshes) {
    hw::PictureOfScreen(record.data(), record.data() + hw::kDisplayBytes, picture.get());
    capture::WriteRefresh(record.data(), *picture);
  }
  capture::EndStreams();
  capture::FinishSinks();
}

// The same for pictures of their own (with records of nothing in
// particular).
void Capture(const capture::SinkChoice& choice,
             const std::vector<std::unique_ptr<hw::Picture>>& pictures) {
  capture::OpenSinks(choice);
  const Record record(hw::kRecordBytes, 0);
  for (const auto& picture : pictures) capture::WriteRefresh(record.data(), *picture);
  capture::EndStreams();
  capture::FinishSinks();
}

std::string FrameName(size_t refresh) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05zu.png", refresh);
  return name;
}

TEST(CaptureSinks, StreamsAreEveryRecordConvertedAfresh) {
  TempDir dir;
  const std::vector<Record> refreshes = Refreshes();
  capture::SinkChoice choice;
  choice.raw = dir.path() + "/show.raw";
  choice.rgb = dir.path() + "/show.rgb";
  Capture(choice, refreshes);

  std::vector<uint8_t> raw, rgb;
  for (const Record& record : refreshes) {
    raw.insert(raw.end(), record.begin(), record.end());
    const std::vector<uint8_t> frame = PlainRgb(record);
    rgb.insert(rgb.end(), frame.begin(), frame.end());
  }
  EXPECT_TRUE(ReadAll(dir.path() + "/show.raw") == raw);
  const std::vector<uint8_t> written = ReadAll(dir.path() + "/show.rgb");
  ASSERT_EQ(written.size(), rgb.size());
  for (size_t frame = 0; frame < refreshes.size(); ++frame)
    EXPECT_TRUE(std::equal(rgb.begin() + frame * 192000, rgb.begin() + (frame + 1) * 192000,
                           written.begin() + frame * 192000))
        << "refresh " << frame;
}

TEST(CaptureSinks, PngFilesHoldTheOneAtATimeWritersPixels) {
  const std::vector<Record> refreshes = Refreshes();
  struct Case {
    uint64_t every;
    bool aspect;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE("every " + std::to_string(c.every) + (c.aspect ? ", aspect" : ""));
    TempDir dir;
    const std::string frames = dir.path() + "/frames";  // created by the sink
    capture::SinkChoice choice;
    choice.png = frames;
    choice.every = c.every;
    choice.aspect = c.aspect;
    Capture(choice, refreshes);

    std::vector<std::string> expected, names;
    for (size_t i = 0; i < refreshes.size(); i += c.every) {
      expected.push_back(FrameName(i));
      const Decoded plain = DecodePng(PlainPng(dir, refreshes[i], c.aspect));
      ASSERT_EQ(plain.width, c.aspect ? 1600 : 320);
      EXPECT_TRUE(DecodePng(ReadAll(frames + "/" + FrameName(i))) == plain) << FrameName(i);
    }
    for (const auto& entry : fs::directory_iterator(frames))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
  }
}

// Sized frames: each refresh's picture in its look at the size, as a fresh
// drawing of that picture alone makes it, however little changed since the
// frame before; in --rgb frames of the size and in --png files alike.
TEST(CaptureSinks, SizedFramesAreEachPictureInItsLookAfresh) {
  const std::vector<Record> refreshes = Refreshes();
  struct Case {
    present::Look look;
    int width, height;
  };
  for (const Case c : {Case{present::Look::kCrt, 1100, 830}, Case{present::Look::kFlat, 1000, 700}}) {
    SCOPED_TRACE(std::string(present::LookName(c.look)) + " " + std::to_string(c.width));
    TempDir dir;
    capture::SinkChoice choice;
    choice.rgb = dir.path() + "/show.rgb";
    choice.png = dir.path() + "/frames";
    choice.every = 3;
    choice.width = c.width;
    choice.height = c.height;
    choice.look = c.look;
    Capture(choice, refreshes);

    const size_t bytes = static_cast<size_t>(c.width) * c.height * 3;
    const std::vector<uint8_t> written = ReadAll(choice.rgb);
    ASSERT_EQ(written.size(), bytes * refreshes.size());
    auto picture = std::make_unique<hw::Picture>();
    for (size_t i = 0; i < refreshes.size(); ++i) {
      hw::PictureOfScreen(refreshes[i].data(), refreshes[i].data() + hw::kDisplayBytes,
                          picture.get());
      present::LookFrame fresh;
      fresh.look = c.look;
      fresh.width = c.width;
      fresh.height = c.height;
      std::vector<uint8_t> expected(bytes);
      present::DrawLookRgb(*picture, expected.data(), &fresh);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin() + i * bytes))
          << "refresh " << i;
      if (i % 3) continue;
      const Decoded png = DecodePng(ReadAll(choice.png + "/" + FrameName(i)));
      EXPECT_EQ(png.width, c.width);
      EXPECT_TRUE(png.rgb == expected) << FrameName(i);
    }
  }
}

// A picture of several palettes is a palette PNG when it shows at most 256
// colours, else RGB; either way its pixels are the picture's.
TEST(CaptureSinks, PicturesOfSeveralPalettesKeepTheirColours) {
  const std::vector<std::unique_ptr<hw::Picture>> pictures = SeveralPalettes();
  for (const bool aspect : {false, true}) {
    SCOPED_TRACE(aspect ? "aspect" : "320x200");
    TempDir dir;
    capture::SinkChoice choice;
    choice.png = dir.path() + "/frames";
    choice.aspect = aspect;
    Capture(choice, pictures);
    for (size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE(FrameName(i));
      const std::vector<uint8_t> rgb = PlainRgb(*pictures[i]);
      Decoded expected{320, 200, rgb};
      if (aspect) {
        expected = {1600, 1200, {}};
        for (int y = 0; y < 1200; ++y)
          for (int x = 0; x < 1600; ++x)
            expected.rgb.insert(expected.rgb.end(), rgb.begin() + (y / 6 * 320 + x / 5) * 3,
                                rgb.begin() + (y / 6 * 320 + x / 5) * 3 + 3);
      }
      const std::vector<uint8_t> file = ReadAll(choice.png + "/" + FrameName(i));
      ASSERT_GT(file.size(), 26u);
      EXPECT_EQ(file[25], ColourCount(rgb) <= 256 ? 3 : 2);  // IHDR's colour type
      EXPECT_TRUE(DecodePng(file) == expected);
    }
  }
}

// The first processor of those the test may run on, alone.
cpu_set_t OneProcessor(const cpu_set_t& all) {
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  return one;
}

// The whole show on 386, where pictures drawn through several palettes are
// most common, to --rgb and --png at once: every PNG file holds the RGB
// stream's frame of its refresh, and since no picture of the show has more
// than 256 colours, every file is a palette PNG. The stream goes through a
// FIFO to a thread that keeps a hash of each frame.
TEST(CaptureSinks, TheShowsPngFilesHoldItsRgbFrames) {
  TempDir dir;
  const std::string fifo = dir.path() + "/show.rgb";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<size_t> streamed;
  std::thread reader([&] {
    std::FILE* in = std::fopen(fifo.c_str(), "rb");
    if (!in) return;
    std::string frame(hw::kRgbFrameBytes, '\0');
    while (std::fread(frame.data(), 1, frame.size(), in) == frame.size())
      streamed.push_back(std::hash<std::string>{}(frame));
    std::fclose(in);
  });
  capture::SinkChoice choice;
  choice.rgb = fifo;
  choice.png = dir.path() + "/frames";
  hw::headless::Reset();
  ASSERT_TRUE(hw::SelectMachine("386"));
  std::FILE* console = std::tmpfile();
  hw::headless::SetConsole(console);
  capture::OpenSinks(choice);
  hw::headless::SetRefreshSink(capture::WriteRefresh, {false, true});
  hw::headless::SetKeyWaitHook(capture::EndStreams);
  EXPECT_EQ(RunProgram(), 0);
  capture::FinishSinks();
  reader.join();
  std::fclose(console);
  hw::headless::Reset();
  hw::SelectMachine(hw::kDefaultMachine);

  ASSERT_GT(streamed.size(), 10000u);
  std::vector<uint8_t> before;
  size_t decodedHash = 0;
  for (size_t i = 0; i < streamed.size(); ++i) {
    const std::vector<uint8_t> file = ReadAll(choice.png + "/" + FrameName(i));
    ASSERT_GT(file.size(), 26u) << FrameName(i);
    ASSERT_EQ(file[25], 3) << FrameName(i);  // IHDR's colour type: palette
    if (file != before) {  // a still picture's files are alike: decoded once
      const Decoded decoded = DecodePng(file);
      ASSERT_EQ(decoded.width, 320) << FrameName(i);
      decodedHash = std::hash<std::string_view>{}(std::string_view(
          reinterpret_cast<const char*>(decoded.rgb.data()), decoded.rgb.size()));
      before = file;
    }
    ASSERT_EQ(decodedHash, streamed[i]) << FrameName(i);
  }
}

// The encoders share the pictures out by who is free: the files must be
// the same bytes whatever the number of processors.
TEST(CaptureSinks, PngBytesDoNotDependOnTheProcessorCount) {
  const std::vector<Record> refreshes = Refreshes();
  const std::vector<std::unique_ptr<hw::Picture>> pictures = SeveralPalettes();
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one = OneProcessor(all);
  TempDir dir;
  std::vector<std::vector<std::vector<uint8_t>>> runs;
  for (const cpu_set_t* set : {&all, &one, &all}) {
    ASSERT_EQ(sched_setaffinity(0, sizeof *set, set), 0);
    capture::SinkChoice choice;
    choice.png = dir.path() + "/run" + std::to_string(runs.size());
    Capture(choice, refreshes);
    runs.emplace_back();
    for (size_t i = 0; i < refreshes.size(); ++i)
      runs.back().push_back(ReadAll(choice.png + "/" + FrameName(i)));
    choice.png += "-palettes";
    Capture(choice, pictures);
    for (size_t i = 0; i < pictures.size(); ++i)
      runs.back().push_back(ReadAll(choice.png + "/" + FrameName(i)));
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_TRUE(runs[0] == runs[1]);
  EXPECT_TRUE(runs[0] == runs[2]);
  EXPECT_FALSE(runs[0].front().empty());
}

// On several processors the frames are encoded and written out of order,
// yet the folder shows them in order: at every moment frames 0 ... n-1,
// each of them whole (a reader that lists the folder during the run never
// finds a gap or a half file).
// Pictures of noise (slow to encode), each shown a few times.
std::vector<Record> NoiseRefreshes() {
  std::mt19937 random(5);
  std::vector<Record> refreshes;
  for (int picture = 0; picture < 60; ++picture) {
    Record record(hw::kRecordBytes);
    for (uint8_t& byte : record) byte = static_cast<uint8_t>(random() & 63);
    for (int shown = 0; shown <= picture % 4; ++shown) refreshes.push_back(record);
  }
  return refreshes;
}

TEST(CaptureSinks, FramesAppearInOrderAndWhole) {
  const std::vector<Record> refreshes = NoiseRefreshes();
  TempDir dir;
  capture::SinkChoice choice;
  choice.png = dir.path() + "/frames";
  fs::create_directory(choice.png);
  std::atomic<bool> done{false};
  std::vector<std::string> faults;
  size_t looks = 0;
  std::thread reader([&] {
    std::set<std::string> whole;
    for (bool last = false; !last; ++looks) {
      last = done;
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(choice.png))
        names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != FrameName(i)) {
          faults.push_back("frame " + std::to_string(i) + " is " + names[i]);
          break;
        }
        if (whole.contains(names[i])) continue;
        const std::vector<uint8_t> file = ReadAll(choice.png + "/" + names[i]);
        static constexpr uint8_t kEnd[] = {'I', 'E', 'N', 'D', 0xae, 'B', '`', 0x82};
        if (file.size() < 8 || !std::equal(std::begin(kEnd), std::end(kEnd), file.end() - 8))
          faults.push_back(names[i] + " was seen half written");
        whole.insert(names[i]);
      }
    }
  });
  Capture(choice, refreshes);
  done = true;
  reader.join();
  EXPECT_TRUE(faults.empty()) << faults.front() << " (of " << faults.size() << " faults)";
  EXPECT_GT(looks, 2u);
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(choice.png),
                                              fs::directory_iterator())),
            refreshes.size());
}

// Frames written ahead hold descriptors until they are named: a process
// allowed few descriptors still writes every frame, the same bytes.
TEST(CaptureSinksDeathTest, FewDescriptorsStillWriteEveryFrame) {
  const std::vector<Record> refreshes = NoiseRefreshes();
  TempDir dir;
  capture::SinkChoice choice;
  choice.png = dir.path() + "/plenty";
  Capture(choice, refreshes);
  choice.png = dir.path() + "/few";
  EXPECT_EXIT(
      {
        struct rlimit files {};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = 24;
        setrlimit(RLIMIT_NOFILE, &files);
        Capture(choice, refreshes);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  for (size_t i = 0; i < refreshes.size(); ++i)
    EXPECT_TRUE(ReadAll(dir.path() + "/few/" + FrameName(i)) ==
                ReadAll(dir.path() + "/plenty/" + FrameName(i)))
        << FrameName(i);
}

// A file that cannot be written ends the run there: the frames before it
// are on disk, none after it, and a link in the way is not written through.
// (The death tests fork: no encoder runs in this process between tests.)
TEST(CaptureSinksDeathTest, StopsAtTheFirstFrameThatCannotBeWritten) {
  const std::vector<Record> refreshes = Refreshes();
  struct Case {
    const char* what;
    bool link;
    bool oneProcessor;
  };
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const cpu_set_t one = OneProcessor(all);
  for (const Case c : {Case{"a directory in the way", false, false}, Case{"a link", true, false},
                       Case{"a link, one processor", true, true}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string frames = dir.path() + "/frames", outside = dir.path() + "/outside";
    fs::create_directory(frames);
    std::FILE* file = std::fopen(outside.c_str(), "wb");
    std::fputs("keep", file);
    std::fclose(file);
    if (c.link)
      fs::create_symlink(outside, frames + "/" + FrameName(4));
    else
      fs::create_directory(frames + "/" + FrameName(4));

    capture::SinkChoice choice;
    choice.png = frames;
    EXPECT_EXIT(
        {
          if (c.oneProcessor) sched_setaffinity(0, sizeof one, &one);
          Capture(choice, refreshes);
        },
        testing::ExitedWithCode(1), "^[a-z-]+: cannot write '.*/frame-00004\\.png': [^\n]+\n$");
    for (size_t i = 0; i < refreshes.size(); ++i) {
      const bool exists = fs::exists(fs::symlink_status(frames + "/" + FrameName(i)));
      EXPECT_EQ(exists, i <= 4) << FrameName(i);
      if (i < 4) {
        EXPECT_TRUE(DecodePng(ReadAll(frames + "/" + FrameName(i))) ==
                    DecodePng(PlainPng(dir, refreshes[i], false)));
      }
    }
    EXPECT_EQ(ReadAll(outside), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  }
}

}  // namespace
