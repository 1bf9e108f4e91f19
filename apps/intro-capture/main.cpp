// intro-capture: the show rendered headlessly, refresh by refresh.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "cli/command_line.h"
#include "cli/files.h"
#include "hw/headless/headless.h"
#include "hw/hw.h"
#include "image/load_image.h"
#include "pngframe/png_frame.h"
#include "show/show.h"
#include "contact_sheet.h"

namespace {

using Options = cli::CaptureOptions;

std::FILE* RawOut = nullptr;
std::FILE* RgbOut = nullptr;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "intro-capture: %s\n", message.c_str());
  std::exit(1);
}

std::FILE* OpenStream(const std::string& path) {
  if (path == "-") return stdout;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Fail("cannot write " + path + ": " + std::strerror(errno));
  return file;
}

void WriteOrFail(std::FILE* out, const void* data, size_t bytes, const std::string& name) {
  if (std::fwrite(data, 1, bytes, out) != bytes)
    Fail("cannot write " + name + ": " + std::strerror(errno));
}

void CloseStream(std::FILE* out, const std::string& name) {
  if (!out) return;
  if (out == stdout ? std::fflush(out) != 0 : std::fclose(out) != 0)
    Fail("cannot write " + name + ": " + std::strerror(errno));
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
  if (!CheckImagesDat("intro-capture", data.c_str())) std::exit(1);
  SetImagesDatPath(data.c_str());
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

  if (!options.png.empty()) {
    struct stat st;
    if (stat(options.png.c_str(), &st) != 0 && mkdir(options.png.c_str(), 0777) != 0)
      Fail("cannot create " + options.png + ": " + std::strerror(errno));
  }
  if (!options.raw.empty()) RawOut = OpenStream(options.raw);
  if (!options.rgb.empty()) RgbOut = OpenStream(options.rgb);
  if (options.raw == "-" || options.rgb == "-") hw::headless::SetConsole(stderr);
  hw::headless::Install();
  hw::headless::SetRealtime(options.realtime);

  uint64_t refresh = 0;
  std::vector<uint8_t> rgb(64000 * 3);
  hw::headless::SetRefreshSink([&](const uint8_t* record) {
    const uint8_t* palette = record + 64000;
    if (RawOut) WriteOrFail(RawOut, record, hw::headless::kRecordBytes, options.raw);
    if (RgbOut) {
      for (int i = 0; i < 64000; ++i)
        for (int c = 0; c < 3; ++c)
          rgb[i * 3 + c] = pngframe::Expand6To8(palette[record[i] * 3 + c]);
      WriteOrFail(RgbOut, rgb.data(), rgb.size(), options.rgb);
    }
    if (!options.png.empty() && refresh % static_cast<uint64_t>(options.every) == 0) {
      char name[64];
      std::snprintf(name, sizeof name, "/frame-%05llu.png", static_cast<unsigned long long>(refresh));
      std::string error;
      const int sx = options.aspect ? 5 : 1, sy = options.aspect ? 6 : 1;
      if (!pngframe::WriteRgbPng(options.png + name, 320, 200, record, palette, sx, sy, &error))
        Fail(error);
    }
    if (!options.sheet.empty()) ContactSheetRefresh(refresh, hw::RetraceWaits(), record);
    ++refresh;
  });
  // The streams end where the show waits for its key.
  hw::headless::SetKeyWaitHook([&] {
    CloseStream(RawOut, options.raw);
    CloseStream(RgbOut, options.rgb);
    RawOut = RgbOut = nullptr;
  });

  const int code = RunProgram();
  std::string error;
  if (!options.sheet.empty() && !WriteContactSheet(options.sheet, &error)) Fail(error);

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
