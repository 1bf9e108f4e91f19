// intro-capture: the show rendered headlessly, refresh by refresh.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/files.h"
#include "hw/headless/headless.h"
#include "hw/hw.h"
#include "image/load_image.h"
#include "show/show.h"
#include "sinks.h"

namespace {

using Options = cli::CaptureOptions;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "intro-capture: %s\n", message.c_str());
  std::exit(1);
}

// Writes text to standard output; 0 when it got there, else 1 with a line.
int Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "intro-capture: cannot write to standard output\n");
  return 1;
}

// Parses the command line; a bad one ends the run with status 2.
Options ParseOptions(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  Options options;
  const std::string problem = cli::ParseCapture(args, std::getenv("INTRO_MACHINE"), &options);
  if (!problem.empty()) {
    std::fprintf(stderr, "intro-capture: %s; %s\n", problem.c_str(), cli::CaptureUsage().data());
    std::exit(2);
  }
  if (options.help) std::exit(Print(cli::CaptureHelp()));
  if (options.version) std::exit(Print(cli::VersionLine("intro-capture") + "\n"));
  if (!hw::SelectMachine(options.machine)) Fail("no machine " + options.machine);
  return options;
}

// Finds and checks images.dat, then every output the options name, before
// anything is written: a run that cannot finish its outputs does not start.
void PrepareRun(const Options& options) {
  std::string error;
  const std::string data = cli::FindDataFile(options.data, &error);
  if (data.empty()) Fail(error);
  if (!ReadImagesDat("intro-capture", data.c_str())) std::exit(1);
  for (const std::string* file : {&options.raw, &options.rgb, &options.sheet})
    if (!file->empty() && *file != "-")
      if (std::string problem = cli::CheckOutputFile(*file); !problem.empty()) Fail(problem);
  if (!options.png.empty())
    if (std::string problem = cli::CheckOutputDirectory(options.png); !problem.empty())
      Fail(problem);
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
  PrepareRun(options);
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
