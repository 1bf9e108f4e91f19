// imagetool check: each fault the show would suffer from is reported for the
// picture that has it, and the pictures as drawn pass.
#include "check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "build.h"

namespace imagetool {
namespace {

using ::testing::HasSubstr;
using Pictures = std::vector<pngframe::IndexedPicture>;

// The source pictures and their layout, as the build reads them.
struct Sources {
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
    s.pictures.emplace_back();
    EXPECT_TRUE(pngframe::ReadIndexedPng(std::string(PICTURES_DIR) + "/" + e.file,
                                         &s.pictures.back(), &error))
        << error;
  }
  return s;
}

void SetPixel(pngframe::IndexedPicture& p, int x, int y, uint8_t colour) {
  p.pixels[static_cast<size_t>(y) * p.width + x] = colour;
}

// Builds a file from the pictures, alters its bytes, checks it, and returns
// the failures of one picture.
std::vector<std::string> FailuresOf(const Pictures& pictures, const Sources& s, int picture,
                                    const std::function<void(std::vector<uint8_t>&)>& alter) {
  std::vector<std::vector<uint8_t>> streams(kPictureCount);
  std::string error;
  for (int i = 0; i < kPictureCount; ++i)
    EXPECT_TRUE(EncodeGif(pictures[i], s.layout[i].left, s.layout[i].top, &streams[i], &error))
        << error;
  std::vector<uint8_t> file;
  EXPECT_TRUE(PlaceStreams(streams, &file, &error)) << error;
  if (alter) alter(file);
  // One file per test, since ctest may run the tests side by side.
  const std::string path =
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".dat";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  std::vector<PictureReport> reports;
  EXPECT_TRUE(CheckImagesFile(path, &reports, &error)) << error;
  std::remove(path.c_str());
  if (reports.size() != kPictureCount) return {"no report"};
  for (int i = 0; i < kPictureCount; ++i) {
    if (i == picture) continue;
    EXPECT_TRUE(reports[i].failures.empty()) << FormatReport(reports);
  }
  return reports[picture].failures;
}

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

TEST(CheckImages, ReportsEachFaultForThePictureThatHasIt) {
  const Sources s = ReadSources();
  struct Case {
    const char* what;
    int picture;
    std::function<void(Pictures&)> redraw;
    std::function<void(std::vector<uint8_t>&)> alter;
    const char* failure;
  } cases[] = {
      {"mask colour on the back wall", kBackdrop,
       [](Pictures& p) { SetPixel(p[kBackdrop], 10, 10, 129); }, nullptr,
       "1 MaskColor pixels outside rows 134 ... 155, columns 50 ... 305, the first at (10, 10)"},
      {"no aisle for the legs", kBackdrop,
       [](Pictures& p) {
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
         for (int y = 0; y < p[kWalkerSheet].height; ++y)
           for (int left : {0, 69, 130})
             for (int x = left; x < left + 10; ++x) SetPixel(p[kWalkerSheet], x, y, 173);
       },
       nullptr, "the crosshair misses the walker in"},
      {"right actor missing", kFigureSheet,
       [](Pictures& p) {
         for (int y = 60; y < 131; ++y)
           for (int x = 69; x < 115; ++x) SetPixel(p[kFigureSheet], x, y, 173);
       },
       nullptr, "right actor: region is empty"},
      {"victim figure reaching past its region", kFigureSheet,
       [](Pictures& p) { SetPixel(p[kFigureSheet], 20, 55, 1); }, nullptr,
       "1 pixels outside the figures' regions are not TransparentColor, the first at (21, 58)"},
      {"opening picture one row short", kOpening,
       [](Pictures& p) {
         p[kOpening].height = 199;
         p[kOpening].pixels.resize(320 * 199);
       },
       nullptr, "not full-screen: 320x199 at (0, 0)"},
      {"extension block before the backdrop's image", kBackdrop, nullptr,
       [](std::vector<uint8_t>& f) { f[9691 + 781] = '!'; },
       "an extension block precedes the image"},
      {"backdrop descriptor one column narrow", kBackdrop, nullptr,
       [](std::vector<uint8_t>& f) { f[9691 + 786] = 0x3F; }, "64000 pixels for a 319x200 picture"},
      {"shot picture's data cut off", kShot, nullptr,
       [](std::vector<uint8_t>& f) { std::fill(f.begin() + 16488 + 900, f.begin() + 20671, 0); },
       "no end code"},
  };
  for (const Case& c : cases) {
    Pictures pictures = s.pictures;
    if (c.redraw) c.redraw(pictures);
    EXPECT_THAT(Joined(FailuresOf(pictures, s, c.picture, c.alter)), HasSubstr(c.failure))
        << c.what;
  }
}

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
