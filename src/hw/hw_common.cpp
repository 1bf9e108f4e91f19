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

MachineCosts Cost{};
uint64_t MachineClock = 0;
uint64_t NextRetraceAt = std::numeric_limits<uint64_t>::max();

namespace {

constexpr uint64_t kNoRetrace = std::numeric_limits<uint64_t>::max();

void NoMode(uint8_t) {}
void NoRefresh(uint64_t, const uint8_t*) {}
uint8_t BlankKey() { return ' '; }
void StandardOutput(const char* text, size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

Backend Installed = {NoMode, NoRefresh, BlankKey, StandardOutput};

uint64_t ClockHz = 70;
uint64_t Taken = 0;  // refreshes taken since graphics mode
uint64_t Waits = 0;  // WaitRetrace calls since graphics mode
uint8_t Record[kRecordBytes];

// Retrace k (k = 1, 2, ...) begins at cycle floor(k * f / 70).
uint64_t RetraceStart(uint64_t k) { return k * ClockHz / kRetracesPerSecond; }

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

uint32_t RecordCrc(const uint8_t* record) {
  static const auto kTable = [] {
    struct {
      uint32_t entry[256];
    } table{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      table.entry[n] = c;
    }
    return table;
  }();
  uint32_t crc = 0xffffffffu;
  for (int i = 0; i < kRecordBytes; ++i) crc = kTable.entry[(crc ^ record[i]) & 0xff] ^ (crc >> 8);
  return crc ^ 0xffffffffu;
}

void TakeDueRefreshes() {
  std::memcpy(Record, DisplayMemory, kDisplayBytes);
  std::memcpy(Record + kDisplayBytes, DacMemory, sizeof DacMemory);
  // One operation can pass several retraces: each is a refresh of its own,
  // all with the same contents.
  while (MachineClock >= NextRetraceAt) {
    Installed.refresh(Taken++, Record);
    NextRetraceAt = RetraceStart(Taken + 1);
  }
}

uint64_t RefreshesTaken() { return Taken; }
uint64_t RetraceWaits() { return Waits; }

void DacWrite(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  Charge(Cost.dacComponent);  // red, latched
  Charge(Cost.dacComponent);  // green, latched
  WriteEntry(index, red, green, blue);
  Charge(Cost.dacComponent);  // blue: the entry changes
}

void DacRead(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue) {
  const uint8_t* entry = &DacMemory[3 * index];
  *red = entry[0];
  Charge(Cost.dacComponent);
  *green = entry[1];
  Charge(Cost.dacComponent);
  *blue = entry[2];
  Charge(Cost.dacComponent);
}

void SetVideoMode(uint8_t mode) {
  if (mode == kModeGraphics) {
    std::memset(DisplayMemory, 0, sizeof DisplayMemory);
    LoadDefaultPalette();
    const MachinePreset& machine = SelectedMachine();
    Cost = machine.costs;
    ClockHz = machine.clockHz;
    MachineClock = 0;
    Taken = 0;
    Waits = 0;
    NextRetraceAt = RetraceStart(1);
  } else {
    NextRetraceAt = kNoRetrace;
  }
  Installed.modeChanged(mode);
}

void WaitRetrace() {
  if (NextRetraceAt == kNoRetrace) return;  // no retraces outside graphics mode
  ++Waits;
  MachineClock = NextRetraceAt;
  TakeDueRefreshes();
}

uint8_t ReadKeyWithEcho() {
  NextRetraceAt = kNoRetrace;  // the key wait ends the refresh stream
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
