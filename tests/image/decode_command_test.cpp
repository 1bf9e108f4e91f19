// imagetool decode: the loader's result as 64768 bytes or a PNG; exit code
// 0 whatever the data, non-zero only for a file or offset it cannot use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "giflib_peer.h"
#include "loader_fixtures.h"

namespace {

int RunDecode(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  const int code = DecodeCommand(static_cast<int>(argv.size()), argv.data());
  testing::internal::GetCapturedStderr();
  return code;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return bytes;
  for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(in);
  return bytes;
}

TEST(DecodeCommand, WritesScreenAndPalette) {
  fixtures::TempDir dir;
  peer::Picture p = peer::Noise(40, 20, 3, 4);
  p.left = 10;
  p.top = 5;
  std::vector<uint8_t> file(300, 0xFF);
  const std::vector<uint8_t> stream = peer::Encode(p);
  file.insert(file.end(), stream.begin(), stream.end());
  const std::string in = dir.Write("pictures.dat", file), out = dir.path() + "/out.bin";

  ASSERT_EQ(RunDecode({in, "300", out}), 0);
  const std::vector<uint8_t> bytes = ReadAll(out);
  ASSERT_EQ(bytes.size(), 64768u);
  for (int at = 0; at < 64000; ++at) {
    const int x = at % 320 - 10, y = at / 320 - 5;
    const bool inside = x >= 0 && x < 40 && y >= 0 && y < 20;
    ASSERT_EQ(bytes[at], inside ? p.pixels[y * 40 + x] : 0) << at;
  }
  for (int i = 0; i < 768; ++i)
    ASSERT_EQ(bytes[64000 + i], i < 24 ? p.colors[i] >> 2 : 0) << "palette byte " << i;

  ASSERT_EQ(RunDecode({in, "0x12c", dir.path() + "/out.png"}), 0);
  const std::vector<uint8_t> png = ReadAll(dir.path() + "/out.png");
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 4), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
}

TEST(DecodeCommand, ExitCodes) {
  fixtures::TempDir dir;
  const std::string in = dir.Write("garbage.dat", std::vector<uint8_t>(100, 0x2C));
  const std::string out = dir.path() + "/out.bin";
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  const Case cases[] = {
      {{in, "0", out}, true},    // garbage decodes to something
      {{in, "99", out}, true},   // the last byte
      {{in, "100", out}, false}, // just past the end
      {{in, "-1", out}, false},
      {{in, "ten", out}, false},
      {{dir.path() + "/missing.dat", "0", out}, false},
      {{in, "0", dir.path() + "/no/such/dir/out.bin"}, false},
      {{in, "0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : "too few");
    const int code = RunDecode(c.args);
    EXPECT_EQ(code == 0, c.ok);
    if (c.ok) {
      EXPECT_EQ(ReadAll(out).size(), 64768u);
    }
  }
}

}  // namespace
