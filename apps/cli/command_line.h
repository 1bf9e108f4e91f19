// The command lines of intro and intro-capture: pure parsing into option
// structs. Nothing here prints or exits; a parse yields the options or one
// line naming the problem, and the program prints it with its usage line
// and exits with status 2.
//
// Conventions of both programs, decided here:
// - Long options only (and -h for --help); a value follows as the next
//   argument or after '=' (--scale 3, --scale=3). A repeated option: the
//   last one counts.
// - --help and --version end the parse where they stand: the rest of the
//   line is not looked at.
// - Numbers are plain decimal digits, no sign, no blanks, within the range
//   the option names; anything else is an error, never a clamp.
// - Empty values (a file name of "") are errors.
// - The machine comes from --machine, else INTRO_MACHINE (empty counts as
//   unset), else the default; an unknown name from either is an error that
//   names the choices.
// - intro-capture: --every and --aspect modify the --png sink and are errors
//   without it; only one stream may go to standard output ("-"), and two
//   outputs may not name the same file.
// - The look comes from --look, else INTRO_LOOK (empty counts as unset),
//   else flat. In intro-capture it applies to the --size frames of --png and
//   --rgb (--look without --size is an error; INTRO_LOOK then changes
//   nothing), and a --size too small for the crt look's scan lines is an
//   error; --aspect is --size 1600x1200 in the flat look, whatever the look.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "present/geometry.h"
#include "present/look.h"
#include "present/present_mode.h"

namespace cli {

struct IntroOptions {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  int windowWidth = 0;  // 0: the window's default size; --scale N gives 320N x 240N
  int windowHeight = 0;
  std::string data;     // --data FILE; empty: search for images.dat
  std::string machine;  // always a known machine name after a good parse
  present::PresentMode presentMode = present::PresentMode::kAuto;  // --present
  present::Look look = present::Look::kFlat;
};

struct CaptureOptions {
  bool help = false;
  bool version = false;
  std::string raw, rgb, png, sheet;  // empty: sink not chosen; "-" (raw, rgb): standard output
  long every = 1;                    // with --png: every Nth refresh
  bool aspect = false;               // with --png: 1600x1200 frames
  int width = 0, height = 0;         // --size: --png and --rgb frames of that size; 0: 320x200
  present::Look look = present::Look::kFlat;  // of the --size frames
  bool realtime = false;
  std::string data;
  std::string machine;
};

// Parses the arguments after the program name. machineEnv is INTRO_MACHINE,
// lookEnv INTRO_LOOK (null when unset). Returns "" on success, otherwise the
// problem in one line.
std::string ParseIntro(std::span<const std::string_view> args, const char* machineEnv,
                       IntroOptions* options, const char* lookEnv = nullptr);
std::string ParseCapture(std::span<const std::string_view> args, const char* machineEnv,
                         CaptureOptions* options, const char* lookEnv = nullptr);

// The one-line synopsis ("usage: PROGRAM [--help] ...") and the --help text
// of each program, as run under the name program.
std::string IntroUsage(std::string_view program);
std::string IntroHelp(std::string_view program);
std::string CaptureUsage(std::string_view program);
std::string CaptureHelp(std::string_view program);

// "PROGRAM VERSION" with the project's version.
std::string VersionLine(std::string_view program);

// The --every bounds, and the window size bounds of --window and --scale.
inline constexpr long kMaxEvery = 1'000'000;
inline constexpr int kMinWindowWidth = present::kWindowUnitWidth;
inline constexpr int kMinWindowHeight = present::kWindowUnitHeight;
inline constexpr int kMaxWindowSide = 16384;
inline constexpr int kMaxScale = 16;

}  // namespace cli
