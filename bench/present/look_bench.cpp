// The frame's cost in each look at the sizes the targets name: a whole
// frame made afresh (a palette step: every row changes), a band of ten
// picture rows (a sprite moving), and for the capture's --rgb the 24-bit
// tube beside a plain write of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "present/frame.h"
#include "present/look.h"

namespace {

std::unique_ptr<hw::Picture> TestPicture() {
  std::vector<uint8_t> pixels(hw::kDisplayBytes), palette(3 * hw::kPaletteEntries);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / 7) ^ (i / 320));
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 5 % 64);
  auto p = std::make_unique<hw::Picture>();
  hw::PictureOfScreen(pixels.data(), palette.data(), p.get());
  return p;
}

void BM_Frame(benchmark::State& state) {
  const auto look = static_cast<present::Look>(state.range(0));
  const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
  const auto picture = TestPicture();
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  for (auto _ : state) {
    present::MakeFrame(*picture, width, height, out.data(), width * 4, look);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_Frame)
    ->ArgNames({"crt", "w", "h"})
    ->Args({0, 1920, 1440})
    ->Args({1, 1920, 1440})
    ->Args({0, 2560, 1920})
    ->Args({1, 2560, 1920});

// Ten picture rows of the tube drawn again, as a window's band update.
void BM_TubeBand(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const auto picture = TestPicture();
  std::vector<uint8_t> rgb(hw::kRgbFrameBytes), border(3 * hw::kScreenHeight);
  hw::PictureToRgb(*picture, rgb.data());
  present::OverscanRgb(*picture, border.data());
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
  present::TubeState tube;
  for (auto _ : state) {
    present::DrawTube({rgb.data(), border.data(), 3, 0}, 95, 105, out.data(), width * 3, width,
                      height, &tube);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TubeBand)->ArgNames({"w", "h"})->Args({1920, 1440});

// The capture's --rgb frame in crt, every row new, against writing the
// same bytes (the floor any stream of frames of that size costs).
void BM_TubeRgb(benchmark::State& state) {
  const auto picture = TestPicture();
  std::vector<uint8_t> out(1920 * 1440 * 3);
  present::TubeState tube;
  for (auto _ : state) {
    present::TubeFrameRgb(*picture, 1920, 1440, out.data(), &tube);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_TubeRgb);

void BM_WriteSameBytes(benchmark::State& state) {
  std::vector<uint8_t> out(1920 * 1440 * 3);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(out.data(), ++value, out.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_WriteSameBytes);

}  // namespace
