/*
 * Does the block work on Screens (stores, clears and copies) and passes mode, key, output and font
 * calls on to hw. Block work goes through hw::RunInPieces, which cuts a run at each clock event,
 * so a refresh in the middle sees just the part already written. Writes onto the Display are also
 * reported with hw::NoteDisplayWrite, piece by piece. BackgroundScreen and WorkScreen are shared
 * handles, null until AllocScreens has run and again after FreeScreens.
 */
#include "screens.h"

#include <cstring>

#include "heap.h"

Screen BackgroundScreen = nullptr;
Screen WorkScreen = nullptr;

namespace {

// Screens are moved and cleared in 32-bit units, 16000 per Screen.
constexpr int kScreenWords = kScreenBytes / 4;

}  // namespace

void StoreRun(Screen screen, int32_t offset, const uint8_t* bytes, int32_t count,
              uint64_t costEach) {
  // Units are bytes here: first counts from the start of the run, so it moves source and target
  // together.
  hw::RunInPieces(count, costEach, [&](int64_t first, int64_t n) {
    std::memcpy(screen + offset + first, bytes + first, static_cast<size_t>(n));
    if (screen == Display)
      hw::NoteDisplayWrite(offset + static_cast<int32_t>(first), static_cast<int32_t>(n));
  });
}

void PutPixelRun(int32_t offset, const uint8_t* colours, int32_t count, Screen screen) {
  const uint64_t costEach =
      hw::Costs().putPixel + (screen == Display ? hw::Costs().displayByte : 0);
  StoreRun(screen, offset, colours, count, costEach);
}

void AllocScreens() {
  BackgroundScreen = static_cast<Screen>(HeapAlloc(kScreenBytes));
  WorkScreen = static_cast<Screen>(HeapAlloc(kScreenBytes));
  // The cleared BackgroundScreen is the source that zeroes WorkScreen, so the clear has to come
  // before the copy.
  ClearBackground();
  CopyScreen(BackgroundScreen, WorkScreen);
}

void FreeScreens() {
  HeapFree(BackgroundScreen);
  HeapFree(WorkScreen);
  BackgroundScreen = nullptr;
  WorkScreen = nullptr;
}

// 16000 stores of 32 bits from offset 0 upward.
void ClearBackground() {
  // Units are 32-bit words, hence the factor 4: word 80 is byte 320, the start of row 1.
  hw::RunInPieces(kScreenWords, hw::Costs().copyDword, [](int64_t first, int64_t n) {
    std::memset(BackgroundScreen + 4 * first, 0, 4 * static_cast<size_t>(n));
  });
}

// 16000 moves of 32 bits from offset 0 upward; a row latched or a refresh
// taken during a copy onto the Display shows the words moved so far.
void CopyScreen(Screen src, Screen dst) {
  // The Display surcharge applies whether the Display is read or written.
  const uint64_t costEach =
      hw::Costs().copyDword + (src == Display || dst == Display ? hw::Costs().displayDword : 0);
  hw::RunInPieces(kScreenWords, costEach, [&](int64_t first, int64_t n) {
    std::memcpy(dst + 4 * first, src + 4 * first, 4 * static_cast<size_t>(n));
    if (dst == Display)
      hw::NoteDisplayWrite(4 * static_cast<int32_t>(first), 4 * static_cast<int32_t>(n));
  });
}

void SetGraphicsMode() { hw::SetVideoMode(hw::kModeGraphics); }

void SetTextMode() { hw::SetVideoMode(hw::kModeText); }

void WaitKey() { hw::ReadKeyWithEcho(); }

void WriteStandardOutput(const char* text, size_t length) { hw::ConsoleWrite(text, length); }

const uint8_t* AdapterTextFont() { return hw::TextFont(); }
