// intro: the show in a window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/files.h"
#include "files/output_file.h"
#include "hw/hw.h"
#include "present/window.h"
#include "image/load_image.h"
#include "files/png_frame.h"
#include "files/program.h"
#include "show/show.h"

namespace {

// Writes text to standard output; 0 when it got there, else 1 with a line.
int Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output\n", program::Name().data());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  program::Start(argc, argv, "intro");
  hw::window::CatchQuitSignals();  // first: a signal from now on ends the run as 128+N
  const char* name = program::Name().data();
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  cli::IntroOptions options;
  const std::string problem =
      cli::ParseIntro(args, std::getenv("INTRO_MACHINE"), &options, std::getenv("INTRO_LOOK"));
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s; %s\n", name, problem.c_str(), cli::IntroUsage(name).c_str());
    return 2;
  }
  if (options.help) return Print(cli::IntroHelp(name));
  if (options.version) return Print(cli::VersionLine(name) + "\n");
  if (!hw::SelectMachine(options.machine)) {
    std::fprintf(stderr, "%s: no machine %s\n", name, options.machine.c_str());
    return 2;
  }

  std::string error;
  const std::string data = cli::FindDataFile(options.data, &error);
  if (data.empty()) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 1;
  }
  if (!ReadImagesDat(name, data.c_str())) return 1;

  hw::window::WindowOptions window;
  window.fullscreen = options.fullscreen;
  window.width = options.windowWidth;
  window.height = options.windowHeight;
  window.presentMode = options.presentMode;
  window.look = options.look;
  hw::window::SetPictureEncoder(pngframe::EncodeRgb24Png);  // F12's screenshots
  const int code = hw::window::RunWithWindow(name, RunProgram, window);
  // The credit line is the program's own output: a run that lost it failed.
  if (!outfile::CloseStandardOutput(&error)) {
    std::fprintf(stderr, "%s: the credit line was lost: %s\n", name, error.c_str());
    return 1;
  }
  return code;
}
