// The stand-in's own state: video memory, the DAC, the machine clock, the
// scan-out that latches each refresh's picture row by row and the refreshes
// it takes, and the installed backend.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "backend.h"
#include "hw.h"
#include "picture.h"

namespace hw {

namespace {
// The Display and the DAC, back to back as a record holds them.
struct alignas(64) AdapterMemory {
  uint8_t display[kDisplayBytes];
  uint8_t dac[3 * kPaletteEntries];  // written by WriteEntry alone
};
static_assert(sizeof(AdapterMemory) == kRecordBytes && offsetof(AdapterMemory, dac) == kDisplayBytes);
AdapterMemory Adapter;
uint8_t (&Dac)[3 * kPaletteEntries] = Adapter.dac;
}  // namespace
uint8_t (&DisplayMemory)[kDisplayBytes] = Adapter.display;
const uint8_t (&DacMemory)[3 * kPaletteEntries] = Adapter.dac;

namespace {
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
}  // namespace

uint8_t DisplayWriteState::rowWritten[kScreenHeight];

// The scan-out's side of the rows written: it takes each mark as it
// latches the row.
struct DisplayWriteOwner {
  // Whether the row was written since it was last taken.
  static bool Take(int row) {
    if (DisplayWriteState::rowWritten[row] == 0) return false;
    DisplayWriteState::rowWritten[row] = 0;
    return true;
  }
  // The first row from `from` on written since it was last taken, or
  // kScreenHeight.
  static int NextWritten(int from) {
    return NextMarked(DisplayWriteState::rowWritten, from, kScreenHeight);
  }
};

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
// What the backend looks at (SetRefreshContents); a picture is latched for
// the refresh being taken only when it was wanted as that refresh began.
// The record is the adapter's memory itself, which costs nothing to hand
// over.
bool WantPicture = true;

// Scan-out: the picture of the refresh being taken (refresh Taken + 1), its
// rows 0 ... NextRow - 1 latched so far.
Picture Drawn;
int NextRow = 0;
// The DAC's change count (every entry written counts), the count at the
// last row latched, and the palette of Drawn that row was given.
uint64_t DacChanges = 0;
uint64_t DacChangesLatched = 0;
int LatchedPalette = 0;

// Retrace k (k = 1, 2, ...) begins at cycle floor(k * f / 70).
uint64_t RetraceStart(uint64_t k) { return k * ClockHz / kRetracesPerSecond; }

// Scan line n (counted from graphics mode) begins at floor(n * f / (70 * 449)).
uint64_t LineStart(uint64_t n) {
  return n * ClockHz / (uint64_t{kRetracesPerSecond} * kLinesPerFrame);
}

// The first cycle at which a row of refresh Taken + 1 may be latched: just
// after retrace Taken (set with each picture begun).
uint64_t RowsFrom = 0;

// When row r of refresh k = Taken + 1 is latched: when the beam reaches
// its first line, and never before retrace k - 1 has been taken (on
// `host`, whose clock has no cycles to speak of, that puts every row at the
// wait that takes refresh k).
uint64_t RowDue(int row) {
  const uint64_t line = kLinesPerFrame * (Taken + 1) - kVisibleLinesBeforeRetrace +
                        static_cast<uint64_t>(kLinesPerRow * row);
  const uint64_t reached = LineStart(line);
  return reached > RowsFrom ? reached : RowsFrom;
}

// The next event: the next row to latch, or the retrace once all 200 are.
uint64_t NextEventTime() {
  return NextRow < kScreenHeight ? RowDue(NextRow) : RetraceStart(Taken + 1);
}

// The palette the next row is drawn through: the DAC as it is now. A DAC
// that has not changed since the row before keeps that row's palette;
// otherwise the picture's palettes are searched by content (the last one
// first), so that rows alike share one. Row 0 always has palette 0, which
// holds the previous picture's last palette until the DAC differs from it:
// a palette is copied only when the DAC has changed.
int LatchChangedPalette();

int LatchPalette() {
  if (DacChanges == DacChangesLatched && NextRow != 0) return LatchedPalette;
  return LatchChangedPalette();
}

// LatchPalette for the first row or a DAC changed since the row before.
int LatchChangedPalette() {
  const bool changed = DacChanges != DacChangesLatched;
  DacChangesLatched = DacChanges;
  if (NextRow == 0) {
    if (changed && std::memcmp(Drawn.palettes[0], Dac, sizeof Dac) != 0)
      std::memcpy(Drawn.palettes[0], Dac, sizeof Dac);
    Drawn.paletteCount = 1;
    return LatchedPalette = 0;
  }
  if (!changed) return LatchedPalette;
  const int count = Drawn.paletteCount;
  if (std::memcmp(Drawn.palettes[LatchedPalette], Dac, sizeof Dac) == 0)
    return LatchedPalette;
  for (int i = 0; i < count; ++i)
    if (std::memcmp(Drawn.palettes[i], Dac, sizeof Dac) == 0) return LatchedPalette = i;
  std::memcpy(Drawn.palettes[count], Dac, sizeof Dac);
  Drawn.paletteCount = count + 1;
  return LatchedPalette = count;
}

// Latches Display row `row`: its 320 bytes, and whether they differ from
// the row of the picture before (which Drawn still holds). A row nobody
// wrote since it was last latched is that row still; a row alike is only
// read; one that changed is moved in 32-byte pieces (a string move's
// start-up would cost more than the move).
void LatchPixels(int row) {
  if (!DisplayWriteOwner::Take(row)) return;
  uint8_t* to = Drawn.pixels + row * kScreenWidth;
  const uint8_t* from = DisplayMemory + row * kScreenWidth;
  if (std::memcmp(from, to, kScreenWidth) == 0) return;
  Drawn.rowRedrawn[row] = 1;
  static_assert(kScreenWidth % 32 == 0);
  for (int at = 0; at < kScreenWidth; at += 32) {
    uint8_t piece[32];
    std::memcpy(piece, from + at, 32);
    std::memcpy(to + at, piece, 32);
  }
}

// Latches the rows from the next one to the last alike: the Display rows
// and the DAC as they are now (what a wait does for the rows it passes).
void LatchRemainingRows() {
  if (NextRow >= kScreenHeight) return;
  const int first = NextRow;
  // Only the rows written since they were last latched can differ.
  for (int row = DisplayWriteOwner::NextWritten(first); row < kScreenHeight;
       row = DisplayWriteOwner::NextWritten(row + 1))
    LatchPixels(row);
  std::memset(Drawn.paletteOfRow + first, LatchPalette(), static_cast<size_t>(kScreenHeight - first));
  NextRow = kScreenHeight;
}

// The rows of the refresh about to begin: all 200 to latch, or none when no
// one looks at the picture (its rows are then never events, and it shows
// the pixels of the one before). No row is redrawn yet.
void StartPicture() {
  NextRow = WantPicture ? 0 : kScreenHeight;
  RowsFrom = RetraceStart(Taken) + 1;
  std::memset(Drawn.rowRedrawn, 0, sizeof Drawn.rowRedrawn);
}

// Latches the next row: its 320 Display bytes and the DAC as they are now.
void LatchRow() {
  LatchPixels(NextRow);
  Drawn.paletteOfRow[NextRow] = static_cast<uint8_t>(LatchPalette());
  ++NextRow;
}

// Takes refresh Taken + 1: the record is the adapter's state now, at the
// start of its retrace (its memory, which the show does not touch during
// the call); the picture is complete. The next refresh's rows start
// afresh.
void TakeRefresh() {
  ++Drawn.serial;
  Installed.refresh(Taken++, reinterpret_cast<const uint8_t*>(&Adapter), Drawn);
  StartPicture();
  // Palette 0 of the next picture starts as this one's last palette.
  if (LatchedPalette != 0)
    std::memcpy(Drawn.palettes[0], Drawn.palettes[LatchedPalette], sizeof Dac);
  LatchedPalette = 0;
}

bool InGraphicsMode() { return MachineClockOwner::NextEvent() != kNever; }

void WriteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  ++DacChanges;
  uint8_t* entry = &Dac[3 * index];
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

void InstallBackend(const Backend& backend) {
  Installed = backend;
  SetRefreshContents(true, true);
}

void SetRefreshContents(bool, bool picture) { WantPicture = picture; }

uint32_t RecordCrc(const uint8_t* record) { return Crc32(0, record, kRecordBytes); }

// Every event the clock has reached, in order, all with the state after the
// operation that brought it there: an operation that passes several row
// times latches them alike, and one that passes a retrace takes that
// refresh and goes on with the next one's rows.
void MachineClockState::TakeDueEvents() {
  while (cycles >= nextEvent) {
    if (NextRow < kScreenHeight)
      LatchRow();
    else
      TakeRefresh();
    nextEvent = NextEventTime();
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
  const uint8_t* entry = &Dac[3 * index];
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
    NoteDisplayWrite(0, kDisplayBytes);
    LoadDefaultPalette();
    const MachinePreset& machine = SelectedMachine();
    ClockHz = machine.clockHz;
    Taken = 0;
    Waits = 0;
    StartPicture();
    LatchedPalette = 0;
    MachineClockOwner::Start(machine.costs, NextEventTime());
  } else {
    MachineClockOwner::SetNextEvent(kNever);
  }
  Installed.modeChanged(mode);
}

void WaitRetrace() {
  if (!InGraphicsMode()) return;  // no retraces outside graphics mode
  ++Waits;
  // The rows the wait passes show the state at the call.
  LatchRemainingRows();
  const uint64_t retrace = RetraceStart(Taken + 1);
  MachineClockOwner::MoveTo(retrace);
  MachineClockOwner::SetNextEvent(retrace);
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
