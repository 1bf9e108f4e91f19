// Placeholder window backend: runs the show without presenting it.
#include "window.h"

#include <cstdio>

#include "hw/hw.h"

namespace hw {

void SetVideoMode(uint8_t mode) {
  if (mode == kModeGraphics) {
    for (auto& byte : DisplayMemory) byte = 0;
    LoadDefaultPalette();
  }
}
void WaitForRetrace() {}
uint8_t ReadKeyWithEcho() { return 0; }
void ConsoleWrite(const char* text, size_t length) { std::fwrite(text, 1, length, stdout); }

namespace window {
int RunWithWindow(const char*, int (*show)()) { return show(); }
}  // namespace window

}  // namespace hw
