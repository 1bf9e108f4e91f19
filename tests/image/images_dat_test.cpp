// The start-up check: images.dat must open and hold the show's last
// picture offset, 20671; otherwise one line on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "image/load_image.h"
#include "loader_fixtures.h"

namespace {

TEST(ImagesDat, StartUpCheck) {
  struct Case {
    const char* name;
    long size;  // -1: no file, -2: a directory
    bool ok;
    std::string message;  // after "intro: cannot read PATH: "
  };
  const Case cases[] = {
      {"missing", -1, false, "No such file or directory"},
      {"a directory", -2, false, "Is a directory"},
      {"empty", 0, false, "file is 0 bytes, the show's pictures start up to byte 20671"},
      {"too short", 12000, false, "file is 12000 bytes, the show's pictures start up to byte 20671"},
      {"ends at the last offset", 20671, false,
       "file is 20671 bytes, the show's pictures start up to byte 20671"},
      {"holds the last offset", 20672, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::TempDir dir;
    if (c.size >= 0) dir.Write("images.dat", std::vector<uint8_t>(static_cast<size_t>(c.size)));
    if (c.size == -2) mkdir((dir.path() + "/images.dat").c_str(), 0700);
    const std::string path = dir.path() + "/images.dat";
    testing::internal::CaptureStderr();
    const bool ok = CheckImagesDat("intro", path.c_str());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(printed, c.ok ? "" : "intro: cannot read " + path + ": " + c.message + "\n");
  }
}

}  // namespace
