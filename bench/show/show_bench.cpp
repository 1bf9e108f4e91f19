// The whole show headless, as intro-capture runs it without sinks: how many
// times faster than real time the refresh stream is computed on each
// machine. Reads images.dat from the working directory (run it in build/).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "backends/headless/headless.h"
#include "hw/hw.h"
#include "show/show.h"

namespace {

const char* const kMachines[] = {"host", "pentium", "486", "386"};

void BM_WholeShow(benchmark::State& state) {
  hw::headless::Reset();
  hw::headless::SetConsole(std::tmpfile());
  hw::SelectMachine(kMachines[state.range(0)]);
  uint64_t refreshes = 0;
  for (auto _ : state) {
    RunProgram();
    refreshes += hw::RefreshesTaken();
  }
  // Show seconds (refreshes / 70) per second of computing.
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(refreshes) / hw::kRetracesPerSecond, benchmark::Counter::kIsRate);
  state.counters["refreshes"] =
      static_cast<double>(refreshes) / static_cast<double>(state.iterations());
  state.SetLabel(kMachines[state.range(0)]);
}
BENCHMARK(BM_WholeShow)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
