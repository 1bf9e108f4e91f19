// intro: the show in a window.
#include "hw/window/window.h"
#include "image/load_image.h"
#include "show/show.h"

int main() {
  hw::window::CatchQuitSignals();
  if (!CheckImagesDat("intro")) return 1;
  return hw::window::RunWithWindow("intro", RunProgram);
}
