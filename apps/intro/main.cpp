// intro: the show in a window.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hw/hw.h"
#include "hw/window/window.h"
#include "image/load_image.h"
#include "show/show.h"

int main() {
  // The machine to model: INTRO_MACHINE, or the default.
  const char* machine = std::getenv("INTRO_MACHINE");
  if (machine && !hw::SelectMachine(machine)) {
    std::fprintf(stderr, "intro: unknown machine '%s' (choose %s)\n", machine,
                 std::string(hw::MachineChoices()).c_str());
    return 2;
  }
  if (!CheckImagesDat("intro")) return 1;
  return hw::window::RunWithWindow("intro", RunProgram);
}
