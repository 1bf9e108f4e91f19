// What the effects cost: the unpaced split slide against the fastest way to
// produce the same 321 states, one scope frame, one sprite draw and capture, and one
// pass of the palette fade without its retrace waits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "effects/fader.h"
#include "effects/lens.h"
#include "effects/slide.h"
#include "effects/sprite.h"
#include "hw/hw.h"
#include "video/palette.h"
#include "video/screens.h"

namespace {

void FillPictures() {
  for (int i = 0; i < kScreenBytes; ++i) {
    WorkScreen[i] = static_cast<uint8_t>(i * 7);
    BackgroundScreen[i] = static_cast<uint8_t>(i * 13 + 5);
  }
}

// The lower bound: each row of each state as (at most) two row copies.
void SlideByRowCopies() {
  for (int s = kScreenWidth; s >= 0; --s) {
    for (int row = 0; row < kScreenHeight; ++row) {
      uint8_t* out = Display + row * kScreenWidth;
      const uint8_t* work = WorkScreen + row * kScreenWidth;
      const uint8_t* back = BackgroundScreen + row * kScreenWidth;
      if (row <= 99) {
        std::memcpy(out, back + s, static_cast<size_t>(kScreenWidth - s));
        std::memcpy(out + kScreenWidth - s, work, static_cast<size_t>(s));
      } else {
        std::memcpy(out, work + kScreenWidth - s, static_cast<size_t>(s));
        std::memcpy(out + s, back, static_cast<size_t>(kScreenWidth - s));
      }
    }
    benchmark::ClobberMemory();  // every state is really written
  }
}

// Both ways in each iteration; the reported time is SlideTransition's, the
// counters give the row-copy time and the ratio between the two.
void BM_SlideTransitionVsRowCopies(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  AllocScreens();
  FillPictures();
  double slide = 0, copies = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    SlideTransition();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    SlideByRowCopies();
    const auto t2 = Clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    slide += s;
    copies += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(s);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rowcopy_ms"] = copies / n * 1e3;
  state.counters["ratio"] = slide / copies;
  state.counters["pixels"] = benchmark::Counter(321.0 * kScreenBytes * n, benchmark::Counter::kIsRate);
  FreeScreens();
}
BENCHMARK(BM_SlideTransitionVsRowCopies)->UseManualTime()->Unit(benchmark::kMillisecond);

// One walk-by frame's scope, fully on the screen, and one crossing an edge.
void BM_DrawScope(benchmark::State& state) {
  AllocScreens();
  FillPictures();
  BuildLensTable(LensTable);
  const auto x = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    DrawScope(x, 100, WorkScreen);
    benchmark::ClobberMemory();
  }
  FreeScreens();
}
BENCHMARK(BM_DrawScope)->Arg(160)->Arg(5)->Unit(benchmark::kMicrosecond);

// The clock of the machine named by the benchmark's second argument: host
// (nothing charged) or pentium (refreshes falling among the pixels, handed
// to no backend).
void StartMachine(int64_t pentium) {
  hw::SelectMachine(pentium ? "pentium" : "host");
  SetGraphicsMode();
}

// One DrawSprite call as the show makes them: the walker (46 columns of 61
// rows, the lower 22 masked against a background with the mask colour in
// every other column) and an actor (46 columns of 71 rows, unmasked, with a
// transparent surround).
void BM_DrawSprite(benchmark::State& state) {
  AllocScreens();
  FillPictures();
  StartMachine(state.range(1));
  for (int i = 0; i < kScreenBytes; i += 2) BackgroundScreen[i] = MaskColor;
  static uint8_t frame[kSpriteFrameBytes];
  CaptureSprite(frame, WorkScreen, 10, 2, 55, 78);
  const bool masked = state.range(0) != 0;
  if (!masked)
    for (int k = 0; k < kSpriteColumns; ++k)
      for (int r = 0; r < kSpriteRows; ++r)
        if (k < 6 || k > 40 || r < 4) frame[k * kSpriteRows + r] = TransparentColor;
  const int16_t lastRow = masked ? 60 : 70;
  for (auto _ : state) {
    DrawSprite(frame, 140, 100, lastRow, WorkScreen, masked ? 1 : 0);
    benchmark::ClobberMemory();
  }
  state.SetLabel(masked ? "walker, masked" : "actor, unmasked");
  SetTextMode();
  FreeScreens();
}
BENCHMARK(BM_DrawSprite)
    ->ArgNames({"masked", "pentium"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kNanosecond);

// One capture of a walker frame, 46 columns of 77 rows.
void BM_CaptureSprite(benchmark::State& state) {
  AllocScreens();
  FillPictures();
  StartMachine(state.range(0));
  static uint8_t frame[kSpriteFrameBytes];
  for (auto _ : state) {
    CaptureSprite(frame, WorkScreen, 10, 2, 55, 78);
    benchmark::ClobberMemory();
  }
  SetTextMode();
  FreeScreens();
}
BENCHMARK(BM_CaptureSprite)->ArgName("pentium")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// RunFade's arithmetic: without a refresh sink the headless retrace wait
// only counts, so the time is the 255 passes' subtractions, truncations and
// palette writes.
void BM_RunFade(benchmark::State& state) {
  for (int i = 0; i < 256; ++i)
    SetPaletteEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(i % 64),
                    static_cast<uint8_t>(i / 4), static_cast<uint8_t>(63 - i % 64));
  for (auto _ : state) {
    PrepareFade(0);
    RunFade();
    benchmark::ClobberMemory();
  }
  state.counters["per_pass"] =
      benchmark::Counter(255.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunFade)->Unit(benchmark::kMicrosecond);

}  // namespace
