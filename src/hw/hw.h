// The hardware stand-in: what the intro expects of a VGA adapter, the BIOS
// video service, the DOS console and the speed of a period PC, as a handful
// of plain routines.
//
// Everything above this header (video layer, image loader, effects, show)
// talks to the "hardware" only through these routines and never knows which
// backend shows the result (a window, a headless capture, a browser page):
// the executable installs one (backend.h).
//
// The machine clock. Drawing on a period PC took time, and the adapter
// refreshed the picture 70 times a second whatever the program was doing, so
// an unpaced stretch (the split slide, a picture decoding onto the Display)
// was seen as it went. The stand-in models that time instead of measuring
// it: every drawing routine charges the clock the modelled cost of what it
// did (in cycles of the chosen machine, f a second, counted from 0 when
// graphics mode is set), and retrace k (k = 1, 2, ...) begins at cycle
// R_k = floor(k * f / 70). The frame is exactly 70 Hz (a period adapter's
// 70.086 Hz is not modelled). The machine clock counts modelled cycles; the
// real-time pacing of refresh_pacing.h only decides when a refresh is shown.
//
// Scan-out. A frame is 449 scan lines; line n begins at cycle
// L(n) = floor(n * f / (70 * 449)), so line 449k begins retrace k. Refresh k
// is the frame that ends at retrace k: its 400 visible lines are
// 449k - 412 ... 449k - 13, and Display row r is shown on its lines 2r and
// 2r + 1. Row r of refresh k is latched at S_k(r) = L(449k - 412 + 2r): its
// 320 Display bytes and the whole DAC as they are when the clock first
// reaches or passes S_k(r). An operation takes effect, then charges its
// cost, and every row time the clock has then reached is latched with the
// state after it (one that passes several latches them all alike); a
// refresh is taken the same way when the clock reaches R_k. WaitRetrace
// latches the rows it passes with the state at the call, then moves the
// clock to R_k and takes that refresh. The rows of refresh k are latched
// only after retrace k - 1 has been taken; on `host`, which charges
// nothing, that puts every row at the wait that takes refresh k, so each
// picture is the Display through the DAC at that wait.
//
// A refresh so reaches a backend twice over (backend.h): as the record, the
// adapter's state at the start of the retrace, and as the picture
// (picture.h), what the monitor drew. Every backend shows the picture, so
// what a window shows is what a capture records. The key wait ends the
// stream: a frame not complete by then is never delivered.
//
// Everything here belongs to the show's thread; backends receive copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace hw {

inline constexpr int kDisplayBytes = 64000;
inline constexpr int kScreenWidth = 320, kScreenHeight = 200;  // mode 13h
static_assert(kScreenWidth * kScreenHeight == kDisplayBytes);
inline constexpr int kPaletteEntries = 256;
inline constexpr int kFontBytes = 4096;
inline constexpr int kRetracesPerSecond = 70;

// Scan-out (see above): scan lines a frame, the first visible line's
// distance before the retrace, and scan lines a Display row.
inline constexpr int kLinesPerFrame = 449;
inline constexpr int kVisibleLinesBeforeRetrace = 412;
inline constexpr int kLinesPerRow = 2;

// BIOS modes the intro uses.
inline constexpr uint8_t kModeGraphics = 0x13;  // 320x200, 256 colours
inline constexpr uint8_t kModeText = 0x03;      // 80x25 colour text

// Video memory at A000h in mode 13h: pixel (x, y) at y*320 + x. Aligned so
// that 32-bit moves stay whole. The Display and the DAC lie back to back,
// in the layout of a refresh's record (backend.h), so that a refresh hands
// them over as they are, without a copy. Whatever stores into it says so,
// naming the bytes stored, after the stores and before charging for them
// (NoteDisplayWrite below): the scan-out looks again only at the rows so
// noted since it last latched them, and takes the others as they were.
extern uint8_t (&DisplayMemory)[kDisplayBytes];

// The DAC as a refresh shows it: 256 entries of red, green, blue, 6 bits
// each (stored as bytes 0 ... 63). Entry i's red is DacMemory[3*i]. Read
// only: it changes through DacWrite and the mode switch alone, which count
// every change for the scan-out.
extern const uint8_t (&DacMemory)[3 * kPaletteEntries];

// ---- The machine clock ----------------------------------------------------

// Modelled costs in cycles of one machine (see machine.cpp for the figures
// and where they come from).
struct MachineCosts {
  uint32_t putPixel;       // each PutPixel call, any Screen
  uint32_t getPixel;       // each GetPixel call, any Screen
  uint32_t displayByte;    // in addition, each byte PutPixel, GetPixel or the loader moves to or from the Display
  uint32_t copyDword;      // each 32-bit unit CopyScreen moves or ClearBackground stores
  uint32_t displayDword;   // in addition, each 32-bit unit CopyScreen moves to or from the Display
  uint32_t lzwCode;        // each code the decoder reads, clear and end codes included
  uint32_t lzwBit;         // each bit of such a code
  uint32_t lzwPixel;       // each pixel the decoder stores into its target
  uint32_t dacComponent;   // each component moved through the DAC's data port, in or out
  uint32_t fadeComponent;  // each component the fader computes
};

struct MachinePreset {
  std::string_view name;       // as given to --machine
  std::string_view standsFor;  // the period PC it models
  uint64_t clockHz;            // cycles per second
  MachineCosts costs;
};

// The presets: host (drawing takes no time), pentium, 486, 386.
std::span<const MachinePreset> MachinePresets();
inline constexpr std::string_view kDefaultMachine = "pentium";
// The names joined by '|', for usage lines and errors: "host|pentium|486|386".
std::string_view MachineChoices();
// Chooses the machine the clock models; false (and no change) for a name
// that is not a preset. Takes effect at the next switch to graphics mode.
bool SelectMachine(std::string_view name);
const MachinePreset& SelectedMachine();

// The selected machine's costs (all zero outside graphics mode is not
// promised: they are those of the machine that set graphics mode last).
const MachineCosts& Costs();

// The clock: cycles since graphics mode was set.
uint64_t MachineCycles();

// Cycles from now to the next event of the clock (the next row latch or
// refresh, see above): at least 1 between operations, the largest value
// outside graphics mode.
uint64_t CyclesToNextEvent();

// Advances the clock by an operation that has just taken effect; the row
// latches and the refresh it reaches fall here.
void Charge(uint64_t cycles);

// Of `count` equal operations of `costEach` cycles, how many can take effect
// before the next event falls due: all of them when the clock stays short
// of it, otherwise up to and including the one that reaches it.
int64_t UnitsBeforeNextEvent(int64_t count, uint64_t costEach);

// Runs `count` equal units of `costEach` cycles in pieces: doUnits(first, n)
// makes units first ... first + n - 1 take effect, and each piece is charged
// after it, so that every row latch and refresh falls at the exact unit
// that reaches it. Every bulk path (copies, clears, runs of pixels, the
// decoder's runs) goes through it.
template <typename DoUnits>
void RunInPieces(int64_t count, uint64_t costEach, DoUnits&& doUnits) {
  for (int64_t done = 0; done < count;) {
    const int64_t now = UnitsBeforeNextEvent(count - done, costEach);
    doUnits(done, now);
    Charge(static_cast<uint64_t>(now) * costEach);
    done += now;
  }
}

// The seam for tests of one routine: the costs the clock charges from now
// until the next switch to graphics mode (which takes the selected
// machine's again). The clock itself is moved only by Charge and the waits.
void UseCostsForTest(const MachineCosts& costs);

// The clock's state, kept here only so that the routines above that run for
// every pixel are inline; hw_common.cpp owns it and nothing else touches it.
class MachineClockState {
  static MachineCosts costs;
  static uint64_t cycles;
  static uint64_t nextEvent;  // the next row latch or refresh not yet taken
  static void TakeDueEvents();
  friend const MachineCosts& Costs();
  friend uint64_t MachineCycles();
  friend uint64_t CyclesToNextEvent();
  friend void Charge(uint64_t cycles);
  friend struct MachineClockOwner;  // hw_common.cpp
};

inline const MachineCosts& Costs() { return MachineClockState::costs; }
inline uint64_t MachineCycles() { return MachineClockState::cycles; }
inline uint64_t CyclesToNextEvent() {
  return MachineClockState::nextEvent - MachineClockState::cycles;
}

inline void Charge(uint64_t cycles) {
  MachineClockState::cycles += cycles;
  if (MachineClockState::cycles >= MachineClockState::nextEvent) MachineClockState::TakeDueEvents();
}

inline int64_t UnitsBeforeNextEvent(int64_t count, uint64_t costEach) {
  if (costEach == 0 || count <= 0) return count;
  // The clock is always short of the next event between operations.
  const uint64_t units = (CyclesToNextEvent() - 1) / costEach + 1;
  return units < static_cast<uint64_t>(count) ? static_cast<int64_t>(units) : count;
}

// ---- Stores into the Display --------------------------------------------

// Notes that bytes offset ... offset + count - 1 of DisplayMemory were
// stored into (all within it).
void NoteDisplayWrite(int32_t offset, int32_t count);

// The rows written since the scan-out last latched them, kept here only so
// that NoteDisplayWrite, which runs for every pixel, is inline;
// hw_common.cpp owns it and, with NoteDisplayWrite, alone touches it.
class DisplayWriteState {
  static uint8_t rowWritten[kScreenHeight];
  friend void NoteDisplayWrite(int32_t offset, int32_t count);
  friend struct DisplayWriteOwner;  // hw_common.cpp
};

inline void NoteDisplayWrite(int32_t offset, int32_t count) {
  if (count <= 0) return;
  const uint32_t first = static_cast<uint32_t>(offset) / kScreenWidth;
  uint32_t last = static_cast<uint32_t>(offset + count - 1) / kScreenWidth;
  if (last >= kScreenHeight) last = kScreenHeight - 1;
  if (first > last) return;
  // Most stores fall within one row.
  DisplayWriteState::rowWritten[first] = 1;
  if (last > first)
    std::memset(DisplayWriteState::rowWritten + first + 1, 1, last - first);
}

// Refreshes taken, and WaitRetrace calls made, since graphics mode was
// set. A refresh that a wait took is seen with the wait already counted, so
// a backend can tell the paced refreshes from those taken while drawing.
uint64_t RefreshesTaken();
uint64_t RetraceWaits();

// ---- The adapter and the system services ---------------------------------

// DAC write and read through the data port: three components, each charged.
// The adapter latches red and green and changes the entry when blue arrives,
// so a refresh between the writes shows the whole old entry. Only the low 6
// bits of each component are kept.
void DacWrite(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void DacRead(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue);

// BIOS set mode (interrupt 10h, service 00h). Mode 13h clears the Display,
// loads the default palette and starts the machine clock at 0; mode 03h
// returns to text and ends the refresh stream.
void SetVideoMode(uint8_t mode);

// Moves the clock to the start of the next retrace not yet taken and takes
// that refresh: the show's only wait.
void WaitRetrace();

// DOS read character with echo (interrupt 21h, service 01h): blocks until a
// key is available, echoes it to the console and returns it. A key without
// a character yields 0 (the first half of a two-part code).
uint8_t ReadKeyWithEcho();

// Standard output of the DOS program (the credit line, the key echo).
void ConsoleWrite(const char* text, size_t length);

// The adapter's 8x16 text font as its plane 2 holds it, glyph ch at bytes
// ch*16 ... ch*16+15, bit 7 leftmost.
const uint8_t* TextFont();

}  // namespace hw
