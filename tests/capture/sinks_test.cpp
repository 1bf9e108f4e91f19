// The capture's sinks against the plain one-refresh-at-a-time conversions:
// the RGB stream converts only what changed and the PNG pictures are
// encoded in parallel in palette form, yet every byte of a stream and every
// pixel of a picture must be what a fresh conversion of each record gives,
// and PNG files must reach the disk in refresh order.
#include <gtest/gtest.h>
#include <png.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hw/backend.h"
#include "files/png_frame.h"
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

// The 8-bit RGB of one record, pixel by pixel.
std::vector<uint8_t> PlainRgb(const Record& record) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < hw::kDisplayBytes; ++i)
    for (int c = 0; c < 3; ++c)
      rgb.push_back(pngframe::Expand6To8(record[hw::kDisplayBytes + record[i] * 3 + c]));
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
    capture::TakeRefresh(record.data(), *picture);
  }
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

// The encoders share the pictures out by who is free: the files must be
// the same bytes whatever the number of processors.
TEST(CaptureSinks, PngBytesDoNotDependOnTheProcessorCount) {
  const std::vector<Record> refreshes = Refreshes();
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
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
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_TRUE(runs[0] == runs[1]);
  EXPECT_TRUE(runs[0] == runs[2]);
  EXPECT_FALSE(runs[0].front().empty());
}

// A file that cannot be written ends the run there: the frames before it
// are on disk, none after it, and a link in the way is not written through.
// (The death tests fork: no encoder runs in this process between tests.)
TEST(CaptureSinksDeathTest, StopsAtTheFirstFrameThatCannotBeWritten) {
  const std::vector<Record> refreshes = Refreshes();
  struct Case {
    const char* what;
    bool link;
  };
  for (const Case c : {Case{"a directory in the way", false}, Case{"a link", true}}) {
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
    EXPECT_EXIT(Capture(choice, refreshes), testing::ExitedWithCode(1),
                "^[a-z-]+: cannot write '.*/frame-00004\\.png': [^\n]+\n$");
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
