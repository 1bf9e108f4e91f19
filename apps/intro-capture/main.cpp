// intro-capture: the show rendered headlessly, refresh by refresh.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hw/headless/headless.h"
#include "hw/hw.h"
#include "image/load_image.h"
#include "show/show.h"
#include "sinks.h"

namespace {

constexpr char kHelp[] =
    "usage: intro-capture [OPTIONS]\n"
    "Runs the intro without a window and hands every display refresh (70 a second\n"
    "of show time, on the clock of the machine chosen) to the sinks below. The run\n"
    "reads images.dat from the current directory and ends at the show's final\n"
    "key wait, which the capture answers itself with a blank.\n"
    "\n"
    "  --raw FILE|-     one 64768-byte record per refresh: the 64000 display bytes\n"
    "                   (pixel (x, y) at y*320 + x), then 256 palette entries as\n"
    "                   768 bytes r, g, b of 6-bit values; no header\n"
    "  --rgb FILE|-     320x200 RGB24 frames (components expanded to 8 bits), e.g.\n"
    "                   --rgb - | ffmpeg -f rawvideo -pix_fmt rgb24 -s 320x200 -r 70 -i - out.mp4\n"
    "  --png DIR        write refreshes as DIR/frame-NNNNN.png (numbered from 0)\n"
    "  --every N        with --png: only every Nth refresh (default 1)\n"
    "  --aspect         with --png: scale to 1600x1200 so pixels look as on a 4:3 screen\n"
    "  --sheet OUT.png  write one contact sheet of the show: the last refresh of\n"
    "                   every stretch of the timeline, labelled with its step\n"
    "  --realtime       pace the run by the real 70 Hz clock and report the\n"
    "                   lateness of the refreshes\n"
    "  --machine NAME   the PC whose drawing speed the show runs at: host, pentium\n"
    "                   (default), 486 or 386 (also INTRO_MACHINE)\n"
    "  --help           this text\n"
    "\n"
    "With no sink the show just runs and the count of refreshes is reported.\n"
    "When a stream goes to standard output, the program's own output (the key\n"
    "echo and the credit line) goes to standard error.\n";

struct Options {
  std::string raw, rgb, png, sheet;
  long every = 1;
  bool aspect = false;
  bool realtime = false;
  std::string machine;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "intro-capture: %s\n", message.c_str());
  std::exit(1);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) Fail(std::string("option ") + name + " needs a value (see --help)");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (arg == "--raw") {
      options.raw = value("--raw");
    } else if (arg == "--rgb") {
      options.rgb = value("--rgb");
    } else if (arg == "--png") {
      options.png = value("--png");
    } else if (arg == "--sheet") {
      options.sheet = value("--sheet");
    } else if (arg == "--every") {
      const std::string text = value("--every");
      char* end = nullptr;
      options.every = std::strtol(text.c_str(), &end, 10);
      if (*end != '\0' || options.every < 1) Fail("--every needs a whole number of at least 1");
    } else if (arg == "--aspect") {
      options.aspect = true;
    } else if (arg == "--machine") {
      options.machine = value("--machine");
    } else if (arg == "--realtime") {
      options.realtime = true;
    } else {
      Fail("unknown option '" + arg + "' (see --help)");
    }
  }
  if (options.raw == "-" && options.rgb == "-") Fail("only one stream can go to standard output");
  if (options.machine.empty())
    if (const char* machine = std::getenv("INTRO_MACHINE")) options.machine = machine;
  if (!options.machine.empty() && !hw::SelectMachine(options.machine)) {
    std::fprintf(stderr, "intro-capture: unknown machine '%s' (choose %s)\n",
                 options.machine.c_str(), std::string(hw::MachineChoices()).c_str());
    std::exit(2);
  }
  return options;
}

double Percentile(std::vector<int64_t> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return static_cast<double>(values[index]);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (!CheckImagesDat("intro-capture")) return 1;
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is reported as a write error

  capture::OpenSinks({options.raw, options.rgb, options.png,
                       static_cast<uint64_t>(options.every), options.aspect, options.sheet});
  if (options.raw == "-" || options.rgb == "-") hw::headless::SetConsole(stderr);
  hw::headless::Install();
  hw::headless::SetRealtime(options.realtime);
  hw::headless::SetRefreshSink(capture::TakeRefresh);
  // The streams end where the show waits for its key.
  hw::headless::SetKeyWaitHook(capture::EndStreams);

  const int code = RunProgram();
  capture::FinishSinks();

  const uint64_t count = hw::headless::RefreshCount();
  if (options.realtime) {
    const auto& late = hw::headless::RetraceLateness();
    std::fprintf(stderr,
                 "intro-capture: machine %s, %llu refreshes in %.3f s at 70 Hz pacing; refresh "
                 "lateness median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                 std::string(hw::SelectedMachine().name).c_str(),
                 static_cast<unsigned long long>(count),
                 static_cast<double>(hw::headless::RealtimeDuration()) / 1e9,
                 Percentile(late, 0.5) / 1e6, Percentile(late, 0.99) / 1e6,
                 Percentile(late, 1.0) / 1e6);
  } else {
    std::fprintf(stderr, "intro-capture: machine %s, %llu refreshes\n",
                 std::string(hw::SelectedMachine().name).c_str(),
                 static_cast<unsigned long long>(count));
  }
  return code;
}
