// The machine presets: the speed of the period PCs the clock can model.
//
// The figures are the product's definition of each machine, not
// measurements. The CPU figures (putPixel, getPixel, the decoder's per-code,
// per-bit and per-pixel work, the fader's per-component arithmetic, the
// 32-bit moves) are estimates from published instruction timings of the
// processors named. The bus figures (displayByte, displayDword and the DAC's
// data port) follow the per-card wait-state tables that PC emulators use: a
// 16-bit ISA card at 8.33 MHz takes about 360 ns for a byte, a local-bus or
// PCI card about 100 ns. `host` charges nothing: the clock moves only in
// the retrace waits, one refresh per wait.
#include <string>
#include <string_view>

#include "hw.h"

namespace hw {
namespace {

//                                      put  get  dByte cpyD dispD lzwC lzwB lzwP dac  fade
constexpr MachinePreset kPresets[] = {
    {"host", "the host computer: drawing takes no time", kRetracesPerSecond,
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"pentium", "Pentium 90 with a PCI card", 90'000'000,
     {35, 33, 8, 3, 11, 40, 12, 8, 40, 10}},
    {"486", "486DX2-66 with a local-bus card", 66'666'667,
     {75, 72, 8, 5, 8, 80, 25, 20, 30, 30}},
    {"386", "386DX-33 with a 16-bit ISA card", 33'333'333,
     {100, 95, 12, 8, 24, 200, 60, 40, 30, 150}},
};

constexpr const MachinePreset* PresetNamed(std::string_view name) {
  for (const MachinePreset& preset : kPresets)
    if (preset.name == name) return &preset;
  return nullptr;
}
static_assert(PresetNamed(kDefaultMachine) != nullptr, "the default machine is one of the presets");

const MachinePreset* Selected = PresetNamed(kDefaultMachine);

std::string JoinNames() {
  std::string names;
  for (const MachinePreset& preset : kPresets) {
    if (!names.empty()) names += '|';
    names += preset.name;
  }
  return names;
}

}  // namespace

std::span<const MachinePreset> MachinePresets() { return kPresets; }

std::string_view MachineChoices() {
  static const std::string names = JoinNames();
  return names;
}

bool SelectMachine(std::string_view name) {
  const MachinePreset* preset = PresetNamed(name);
  if (preset) Selected = preset;
  return preset != nullptr;
}

const MachinePreset& SelectedMachine() { return *Selected; }

}  // namespace hw
