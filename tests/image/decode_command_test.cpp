// imagetool decode: the loader's result as 64768 bytes or a PNG; exit code
// 0 whatever the data after the start of a GIF stream, non-zero for an
// offset that is not a plain number or holds no GIF stream, and for a file
// or an output it cannot use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "giflib_peer.h"
#include "loader_fixtures.h"

namespace {

using fixtures::ReadAll;

int RunDecode(std::vector<std::string> args, std::string* message = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  const int code = DecodeCommand(static_cast<int>(argv.size()), argv.data());
  const std::string printed = testing::internal::GetCapturedStderr();
  if (message) *message = printed;
  return code;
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
  // A GIF signature and screen descriptor, then garbage: decodes to
  // whatever the loader makes of it.
  std::vector<uint8_t> garbage = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x2C, 0x2C, 0x2C};
  garbage.resize(100, 0x2C);
  const std::string in = dir.Write("garbage.dat", garbage);
  const std::string zeros = dir.Write("zeros.dat", std::vector<uint8_t>(100, 0));
  const std::string cut = dir.Write("cut.dat", {'G', 'I', 'F', '8', '7', 'a', 1, 0});
  const std::string out = dir.path() + "/out.bin";
  const std::string victim = dir.Write("victim", {'v'});
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;  // a part of the line on standard error
  };
  const Case cases[] = {
      {{in, "0", out}, 0, ""},
      {{in, "0x0", out}, 0, ""},
      {{in, "00", out}, 0, ""},
      // Offsets: plain decimal or 0x hexadecimal, inside the file.
      {{in, "99", out}, 1, "no GIF stream at byte 99"},  // the last byte
      {{in, "100", out}, 1, "offset 100 lies outside"},
      {{in, "99999999999999999999", out}, 1, "OFFSET must be a byte position"},
      {{in, "-1", out}, 1, "OFFSET must be a byte position"},
      {{in, "+5", out}, 1, "OFFSET must be a byte position"},
      {{in, " 5", out}, 1, "OFFSET must be a byte position"},
      {{in, "5 ", out}, 1, "OFFSET must be a byte position"},
      {{in, "0x", out}, 1, "OFFSET must be a byte position"},
      {{in, "ten", out}, 1, "OFFSET must be a byte position"},
      {{in, "", out}, 1, "OFFSET must be a byte position"},
      // No GIF stream where the offset points.
      {{zeros, "0", out}, 1, "no GIF stream at byte 0 of '" + zeros + "': no GIF signature"},
      {{cut, "0", out}, 1, "the file ends inside its screen descriptor"},
      // Inputs that are not regular files are refused without blocking.
      {{dir.path() + "/missing.dat", "0", out}, 1, "No such file or directory"},
      {{dir.Folder("folder"), "0", out}, 1, "Is a directory"},
      {{dir.Fifo("fifo"), "0", out}, 1, "Not a regular file (a FIFO)"},
      {{"/dev/zero", "0", out}, 1, "Not a regular file (a character device)"},
      {{"", "0", out}, 2, "FILE is empty"},
      // Outputs: checked before anything is decoded; never written through
      // a link (a FIFO is a stream: see the programs' output tests).
      {{in, "0", dir.path() + "/no/such/dir/out.bin"}, 1, "No such file or directory"},
      {{in, "0", dir.Link("link.bin", victim)}, 1, "a symbolic link"},
      {{in, "0", dir.Link("dangling.bin", dir.path() + "/made.bin")}, 1, "a symbolic link"},
      {{in, "0", dir.path()}, 1, "Is a directory"},
      {{in, "0", ""}, 2, "OUT is empty"},
      {{in, "0"}, 2, "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() == 3 ? "'" + c.args[0] + "' '" + c.args[1] + "' '" + c.args[2] + "'"
                                    : "too few");
    std::remove(out.c_str());
    std::string message;
    EXPECT_EQ(RunDecode(c.args, &message), c.code);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(ReadAll(out).size(), c.code == 0 ? 64768u : 0u);
  }
  EXPECT_EQ(ReadAll(victim), std::vector<uint8_t>{'v'});
  EXPECT_EQ(ReadAll(dir.path() + "/made.bin").size(), 0u);
}

}  // namespace
