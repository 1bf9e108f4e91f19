// The stand-in's own state: video memory, the DAC, the machine clock and the
// refreshes it takes, and the installed backend.
#include <cstdio>
#include <cstring>
#include <limits>

#include "backend.h"
#include "hw.h"

namespace hw {

alignas(64) uint8_t DisplayMemory[kDisplayBytes];
uint8_t DacMemory[3 * kPaletteEntries];

namespace {
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
}  // namespace

MachineCosts MachineClockState::costs{};
uint64_t MachineClockState::cycles = 0;
uint64_t MachineClockState::nextEvent = kNever;

// The writer of the clock's state: the mode switch, the waits, the test
// seam.
struct MachineClockOwner {
  static void Start(const MachineCosts& costs, uint64_t firstEvent) {
    MachineClockState::costs = costs;
    MachineClockState::cycles = 0;
    MachineClockState::nextEvent = firstEvent;
  }
  static void SetCosts(const MachineCosts& costs) { MachineClockState::costs = costs; }
  static void MoveTo(uint64_t cycle) { MachineClockState::cycles = cycle; }
  static void SetNextEvent(uint64_t cycle) { MachineClockState::nextEvent = cycle; }
  static uint64_t NextEvent() { return MachineClockState::nextEvent; }
};

namespace {

void NoMode(uint8_t) {}
void NoRefresh(uint64_t, const uint8_t*, const Picture&) {}
uint8_t BlankKey() { return ' '; }
void StandardOutput(const char* text, size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

Backend Installed = {NoMode, NoRefresh, BlankKey, StandardOutput};

uint64_t ClockHz = kRetracesPerSecond;
uint64_t Taken = 0;  // refreshes taken since graphics mode
uint64_t Waits = 0;  // WaitRetrace calls since graphics mode
uint8_t Record[kRecordBytes];
Picture Drawn;  // the picture of the refresh being taken

// Retrace k (k = 1, 2, ...) begins at cycle floor(k * f / 70).
uint64_t RetraceStart(uint64_t k) { return k * ClockHz / kRetracesPerSecond; }

bool InGraphicsMode() { return MachineClockOwner::NextEvent() != kNever; }

void WriteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t* entry = &DacMemory[3 * index];
  entry[0] = red & 63;
  entry[1] = green & 63;
  entry[2] = blue & 63;
}

// The power-on palette: the sixteen text colours, a grey ramp, then a
// 6x6x6 colour cube and a dark ramp. Only entry 0 (black) is ever seen in
// the show, since the pictures' colour tables replace the rest first. The
// BIOS loads it, so it costs the program nothing.
void LoadDefaultPalette() {
  static constexpr uint8_t kTextColours[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  int index = 0;
  for (const auto& c : kTextColours) WriteEntry(index++, c[0], c[1], c[2]);
  for (int i = 0; i < 16; ++i) {
    const uint8_t grey = static_cast<uint8_t>(i * 63 / 15);
    WriteEntry(index++, grey, grey, grey);
  }
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        WriteEntry(index++, r * 63 / 5, g * 63 / 5, b * 63 / 5);
  while (index < kPaletteEntries) {
    const uint8_t dark = static_cast<uint8_t>((index - 248) * 4);
    WriteEntry(index++, dark, dark, dark);
  }
}

}  // namespace

void InstallBackend(const Backend& backend) { Installed = backend; }

uint32_t RecordCrc(const uint8_t* record) { return Crc32(0, record, kRecordBytes); }

void MachineClockState::TakeDueEvents() {
  std::memcpy(Record, DisplayMemory, kDisplayBytes);
  std::memcpy(Record + kDisplayBytes, DacMemory, sizeof DacMemory);
  PictureOfScreen(DisplayMemory, DacMemory, &Drawn);
  // One operation can pass several retraces: each is a refresh of its own,
  // all with the same contents.
  while (cycles >= nextEvent) {
    Installed.refresh(Taken++, Record, Drawn);
    nextEvent = RetraceStart(Taken + 1);
  }
}

void UseCostsForTest(const MachineCosts& costs) { MachineClockOwner::SetCosts(costs); }

uint64_t RefreshesTaken() { return Taken; }
uint64_t RetraceWaits() { return Waits; }

void DacWrite(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  Charge(Costs().dacComponent);  // red, latched
  Charge(Costs().dacComponent);  // green, latched
  WriteEntry(index, red, green, blue);
  Charge(Costs().dacComponent);  // blue: the entry changes
}

void DacRead(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue) {
  const uint8_t* entry = &DacMemory[3 * index];
  *red = entry[0];
  Charge(Costs().dacComponent);
  *green = entry[1];
  Charge(Costs().dacComponent);
  *blue = entry[2];
  Charge(Costs().dacComponent);
}

void SetVideoMode(uint8_t mode) {
  if (mode == kModeGraphics) {
    std::memset(DisplayMemory, 0, sizeof DisplayMemory);
    LoadDefaultPalette();
    const MachinePreset& machine = SelectedMachine();
    ClockHz = machine.clockHz;
    Taken = 0;
    Waits = 0;
    MachineClockOwner::Start(machine.costs, RetraceStart(1));
  } else {
    MachineClockOwner::SetNextEvent(kNever);
  }
  Installed.modeChanged(mode);
}

void WaitRetrace() {
  if (!InGraphicsMode()) return;  // no retraces outside graphics mode
  ++Waits;
  MachineClockOwner::MoveTo(RetraceStart(Taken + 1));
  Charge(0);
}

uint8_t ReadKeyWithEcho() {
  MachineClockOwner::SetNextEvent(kNever);  // the key wait ends the refresh stream
  const uint8_t key = Installed.readKey();
  // A printable key is echoed; a control key (Enter, Backspace, Tab, Esc)
  // or one without a character echoes nothing, so that what follows (the
  // credit line) reaches the terminal as written.
  if (key >= ' ' && key < 127) {
    const char echo = static_cast<char>(key);
    ConsoleWrite(&echo, 1);
  }
  return key;
}

void ConsoleWrite(const char* text, size_t length) { Installed.consoleWrite(text, length); }

}  // namespace hw
