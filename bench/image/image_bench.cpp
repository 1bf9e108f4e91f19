// Decoding speed: the intro's loader against giflib's DGifSlurp on the same
// file, for a full-screen 256-colour picture with smooth shading and for
// full-screen noise (12-bit codes and frequent clear codes). Both read the
// file from the start each time; the loader writes into a Screen, giflib
// into its own raster. The Ratio benchmarks time both in turn and report
// giflib's time over the loader's (above 1: the loader is faster).
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "giflib_peer.h"
#include "image/load_image.h"

namespace {

peer::Picture Shaded() {
  peer::Picture p = peer::Gradient(320, 200, 8);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const double v = std::sin(x / 23.0) + std::sin(y / 17.0) + std::sin((x + y) / 41.0);
      p.pixels[y * 320 + x] = static_cast<uint8_t>(static_cast<int>((v + 3) * 42.5) & 255);
    }
  return p;
}

// The two pictures as files, written once per run.
const std::string& PicturePath(int which) {
  static const std::string paths[2] = {
      [] {
        const std::string path = "/tmp/image_bench_shaded_" + std::to_string(getpid()) + ".gif";
        const auto bytes = peer::Encode(Shaded());
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return path;
      }(),
      [] {
        const std::string path = "/tmp/image_bench_noise_" + std::to_string(getpid()) + ".gif";
        const auto bytes = peer::Encode(peer::Noise(320, 200, 8, 1));
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return path;
      }()};
  return paths[which];
}

struct Cleanup {
  ~Cleanup() {
    unlink(PicturePath(0).c_str());
    unlink(PicturePath(1).c_str());
  }
} cleanup;

std::vector<uint8_t> Screen(64000);

void RunLoader(int which) {
  LoadImageFile(PicturePath(which).c_str(), 0, Screen.data(), 0, 0, 1);
  benchmark::DoNotOptimize(Screen.data());
}

void RunGiflib(int which) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(PicturePath(which).c_str(), &error);
  DGifSlurp(gif);
  benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
  DGifCloseFile(gif, &error);
}

void BM_Loader(benchmark::State& state) {
  for (auto _ : state) RunLoader(static_cast<int>(state.range(0)));
  state.SetItemsProcessed(state.iterations() * 64000);
}

void BM_Giflib(benchmark::State& state) {
  for (auto _ : state) RunGiflib(static_cast<int>(state.range(0)));
  state.SetItemsProcessed(state.iterations() * 64000);
}

void BM_Ratio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int which = static_cast<int>(state.range(0));
  Clock::duration loader{}, giflib{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    RunLoader(which);
    const auto t1 = Clock::now();
    RunGiflib(which);
    const auto t2 = Clock::now();
    loader += t1 - t0;
    giflib += t2 - t1;
  }
  state.counters["loader_us"] = std::chrono::duration<double, std::micro>(loader).count() /
                                static_cast<double>(state.iterations());
  state.counters["giflib_us"] = std::chrono::duration<double, std::micro>(giflib).count() /
                                static_cast<double>(state.iterations());
  state.counters["giflib_over_loader"] =
      std::chrono::duration<double>(giflib).count() / std::chrono::duration<double>(loader).count();
}

// Argument 0: the shaded picture, 1: noise.
BENCHMARK(BM_Loader)->Arg(0)->Arg(1);
BENCHMARK(BM_Giflib)->Arg(0)->Arg(1);
BENCHMARK(BM_Ratio)->Arg(0)->Arg(1);

}  // namespace
