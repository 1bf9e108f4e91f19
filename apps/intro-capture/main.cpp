// intro-capture: the show rendered headlessly, refresh by refresh.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "backends/headless/headless.h"
#include "cli/command_line.h"
#include "cli/files.h"
#include "files/output_file.h"
#include "files/program.h"
#include "hw/hw.h"
#include "image/load_image.h"
#include "show/show.h"
#include "sinks.h"

namespace {

using Options = cli::CaptureOptions;

// The program's name at the head of its lines.
const char* Name() { return program::Name().data(); }

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", Name(), message.c_str());
  std::exit(1);
}

// Writes text to standard output; 0 when it got there, else 1 with a line.
int Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output\n", Name());
  return 1;
}

// Parses the command line; a bad one ends the run with status 2.
Options ParseOptions(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  Options options;
  const std::string problem =
      cli::ParseCapture(args, std::getenv("INTRO_MACHINE"), &options, std::getenv("INTRO_LOOK"));
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s; %s\n", Name(), problem.c_str(), cli::CaptureUsage(Name()).c_str());
    std::exit(2);
  }
  if (options.help) std::exit(Print(cli::CaptureHelp(Name())));
  if (options.version) std::exit(Print(cli::VersionLine(Name()) + "\n"));
  if (!hw::SelectMachine(options.machine)) Fail("no machine " + options.machine);
  return options;
}

// Finds images.dat and checks it and every output the options name before
// anything is written: an output that is an input or another output (by
// what the names lead to, not how they are spelt) ends the run with status
// 2, one that cannot be written with status 1. Returns whether standard
// output takes one of the streams (the credit line then goes to standard
// error).
bool PrepareRun(const Options& options) {
  std::string error;
  const std::string data = cli::FindDataFile(options.data, &error);
  if (data.empty()) Fail(error);
  std::vector<std::string> outputs;
  for (const std::string* output : {&options.raw, &options.rgb, &options.png, &options.sheet})
    if (!output->empty()) outputs.push_back(*output);
  if (const std::string clash = outfile::FindClash({data}, outputs); !clash.empty()) {
    std::fprintf(stderr, "%s: %s\n", Name(), clash.c_str());
    std::exit(2);
  }
  if (!ReadImagesDat(Name(), data.c_str())) std::exit(1);
  bool streamOnStandardOutput = false;
  for (const std::string* file : {&options.raw, &options.rgb, &options.sheet}) {
    outfile::Target target;
    if (file->empty()) continue;
    if (!outfile::CheckOutput(*file, true, &target, &error)) Fail(error);
    if (target == outfile::Target::kStandardOutput) streamOnStandardOutput = true;
  }
  if (!options.png.empty() &&
      !outfile::CheckOutputFolder(options.png, "frame-", ".png", &error))
    Fail(error);
  // A file output that would be one of the frames.
  const outfile::Identity folder = outfile::IdentityOf(options.png);
  for (const std::string* file : {&options.raw, &options.rgb, &options.sheet}) {
    const outfile::Identity id = outfile::IdentityOf(*file);
    if (!options.png.empty() && !file->empty() && folder.known && folder.name.empty() &&
        id.known && id.device == folder.device && id.inode == folder.inode &&
        id.name.starts_with("frame-") && id.name.ends_with(".png")) {
      std::fprintf(stderr, "%s: %s would be one of the frames of --png %s\n", Name(),
                   program::Quoted(*file).c_str(), program::Quoted(options.png).c_str());
      std::exit(2);
    }
  }
  // The credit line on standard output is an output too.
  if (!streamOnStandardOutput) {
    outputs.push_back("-");
    if (const std::string clash = outfile::FindClash({data}, outputs); !clash.empty()) {
      std::fprintf(stderr, "%s: %s\n", Name(), clash.c_str());
      std::exit(2);
    }
  }
  return streamOnStandardOutput;
}

double Percentile(std::vector<int64_t> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return static_cast<double>(values[index]);
}

}  // namespace

int main(int argc, char** argv) {
  program::Start(argc, argv, "intro-capture");
  const Options options = ParseOptions(argc, argv);
  const bool streamOnStandardOutput = PrepareRun(options);
#ifdef _WIN32
  // A stream on standard output goes out byte for byte, not as text.
  if (streamOnStandardOutput) _setmode(_fileno(stdout), _O_BINARY);
#endif

  capture::OpenSinks({options.raw, options.rgb, options.png,
                       static_cast<uint64_t>(options.every), options.aspect, options.sheet,
                       options.width, options.height, options.look});
  if (streamOnStandardOutput) hw::headless::SetConsole(stderr);
  hw::headless::Install();
  hw::headless::SetRealtime(options.realtime);
  hw::headless::SetRefreshSink(
      capture::WriteRefresh,
      {!options.raw.empty(), !options.rgb.empty() || !options.png.empty() || !options.sheet.empty()});
  // The streams end where the show waits for its key.
  hw::headless::SetKeyWaitHook(capture::EndStreams);

  const int code = RunProgram();
  capture::FinishSinks();

  const uint64_t count = hw::RefreshesTaken();
  if (options.realtime) {
    const auto& late = hw::headless::RetraceLateness();
    std::fprintf(stderr,
                 "%s: machine %s, %llu refreshes in %.3f s at 70 Hz pacing; refresh "
                 "lateness median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                 Name(), std::string(hw::SelectedMachine().name).c_str(),
                 static_cast<unsigned long long>(count),
                 static_cast<double>(hw::headless::RealtimeDuration()) / 1e9,
                 Percentile(late, 0.5) / 1e6, Percentile(late, 0.99) / 1e6,
                 Percentile(late, 1.0) / 1e6);
  } else {
    std::fprintf(stderr, "%s: machine %s, %llu refreshes\n", Name(),
                 std::string(hw::SelectedMachine().name).c_str(),
                 static_cast<unsigned long long>(count));
  }
  // The credit line is the program's own output: a run that lost it failed.
  std::string error;
  if (!streamOnStandardOutput && !outfile::CloseStandardOutput(&error)) {
    std::fprintf(stderr, "%s: the credit line was lost: %s\n", Name(), error.c_str());
    return 1;
  }
  return code;
}
