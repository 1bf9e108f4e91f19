// Cost of the per-pixel routines that the slide, the lens and the sprites
// call millions of times, on the host machine (no cost charged, only the
// clock's add and compare) and on the Pentium (refreshes falling among the
// pixels, handed to no backend).
#include <benchmark/benchmark.h>

#include "hw/hw.h"
#include "video/screens.h"

namespace {

const char* const kMachines[] = {"host", "pentium"};

void StartMachine(const benchmark::State& state) {
  const char* machine = kMachines[state.range(0)];
  hw::SelectMachine(machine);
  SetGraphicsMode();
}

void BM_PutPixel(benchmark::State& state) {
  AllocScreens();
  StartMachine(state);
  int16_t x = 0, y = 0;
  uint8_t colour = 0;
  for (auto _ : state) {
    PutPixel(x, y, colour++, WorkScreen);
    if (++x == kScreenWidth) {
      x = 0;
      if (++y == kScreenHeight) y = 0;
    }
  }
  benchmark::DoNotOptimize(WorkScreen[123]);
  SetTextMode();
  FreeScreens();
}
BENCHMARK(BM_PutPixel)->ArgName("pentium")->Arg(0)->Arg(1);

// A whole screen through PutPixel, as one step of the slide writes it.
void BM_PutPixelFullScreen(benchmark::State& state) {
  AllocScreens();
  StartMachine(state);
  for (auto _ : state) {
    for (int16_t y = 0; y < kScreenHeight; ++y)
      for (int16_t x = 0; x < kScreenWidth; ++x)
        PutPixel(x, y, static_cast<uint8_t>(x ^ y), Display);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kScreenBytes);
  SetTextMode();
  FreeScreens();
}
BENCHMARK(BM_PutPixelFullScreen)->ArgName("pentium")->Arg(0)->Arg(1);

void BM_CopyScreen(benchmark::State& state) {
  AllocScreens();
  for (auto _ : state) {
    CopyScreen(BackgroundScreen, WorkScreen);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
  FreeScreens();
}
BENCHMARK(BM_CopyScreen);

}  // namespace
