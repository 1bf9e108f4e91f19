// A Screen with guard bytes on both sides, to catch writes outside its
// 64000 bytes, and helpers to fill and compare pictures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "video/screens.h"

struct TestScreen {
  static constexpr int kGuard = 4096;
  static constexpr uint8_t kGuardByte = 0xEE;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kGuard + kScreenBytes + kGuard, kGuardByte);

  TestScreen() { Fill(0); }
  Screen screen() { return bytes.data() + kGuard; }
  uint8_t& at(int x, int y) { return bytes[kGuard + y * kScreenWidth + x]; }
  void Fill(uint8_t colour) { std::fill_n(screen(), kScreenBytes, colour); }
  // Every pixel a colour that names its place (x and y mixed).
  void FillPattern() {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) at(x, y) = static_cast<uint8_t>(x * 7 + y * 31);
  }
  bool GuardsIntact() const {
    return std::all_of(bytes.begin(), bytes.begin() + kGuard,
                       [](uint8_t b) { return b == kGuardByte; }) &&
           std::all_of(bytes.end() - kGuard, bytes.end(),
                       [](uint8_t b) { return b == kGuardByte; });
  }
};
