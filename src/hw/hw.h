// The hardware stand-in: what the intro expects of a VGA adapter, the BIOS
// video service and the DOS console, as a handful of plain routines.
//
// Everything above this header (video layer, image loader, effects, show)
// talks to the "hardware" only through these routines and never knows which
// backend runs: the window backend (a real window, a real 70 Hz clock, the
// keyboard) or the headless backend (a virtual clock that feeds every refresh
// to capture sinks). A backend is chosen at link time.
//
// Shared memory: the Display and the DAC are read by a presenter (another
// thread in the window backend) while the show writes them, exactly as the
// adapter scans video memory while the CPU writes it. Every access therefore
// goes through relaxed atomics (see video.h's PeekScreen/PokeScreen), which
// compile to plain byte moves on the platforms we build for.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace hw {

inline constexpr int kDisplayBytes = 64000;
inline constexpr int kPaletteEntries = 256;
inline constexpr int kFontBytes = 4096;
inline constexpr int kRetracesPerSecond = 70;

// BIOS modes the intro uses.
inline constexpr uint8_t kModeGraphics = 0x13;  // 320x200, 256 colours
inline constexpr uint8_t kModeText = 0x03;      // 80x25 colour text

// Video memory at A000h in mode 13h: pixel (x, y) at y*320 + x.
// Accessed only through atomics; aligned so 32-bit moves stay whole.
alignas(64) extern uint8_t DisplayMemory[kDisplayBytes];

// The DAC: 256 entries of red, green, blue, 6 bits each (stored as bytes
// 0 ... 63). Entry i's red is DacMemory[3*i].
extern std::atomic<uint8_t> DacMemory[3 * kPaletteEntries];

// Sets a DAC entry; only the low 6 bits of each component are kept.
void DacWrite(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Reads a DAC entry as last written.
void DacRead(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue);
// Fills the DAC with the adapter's power-on palette (entry 0 black).
void LoadDefaultPalette();

// BIOS set mode (interrupt 10h, service 00h). Mode 13h clears the Display and
// loads the default palette; mode 03h returns to text (the window backend
// closes its window, so later console output shows in the terminal).
void SetVideoMode(uint8_t mode);

// Blocks until the next vertical retrace begins, strictly after the call.
void WaitForRetrace();

// DOS read character with echo (interrupt 21h, service 01h): blocks until a
// key is available, echoes it to the console and returns it. A key without
// a character yields 0 (the first half of a two-part code).
uint8_t ReadKeyWithEcho();

// Standard output of the DOS program (the credit line, the key echo).
// Capture runs that stream frames to stdout divert it to stderr.
void ConsoleWrite(const char* text, size_t length);

// The adapter's 8x16 text font as its plane 2 holds it, glyph ch at bytes
// ch*16 ... ch*16+15, bit 7 leftmost.
const uint8_t* TextFont();

}  // namespace hw
