// drawpictures OUT_DIR: redraws the six source pictures of the show as
// indexed PNGs with the master palette, plus their layout file.
#include <cstdio>
#include <cstring>
#include <string>

#include "files/output_file.h"
#include "files/program.h"

#include "palette.h"
#include "drawings.h"
#include "files/png_frame.h"
#include "show/choreography.h"

namespace {

using namespace choreography;

// Pairs the canvas with the master palette and writes it as one PNG. A failure is reported here on
// stderr and returned as false, so the caller only has to remember it and can go on to the next
// picture.
bool Save(const std::string& dir, const char* name, const art::Canvas& canvas) {
  pngframe::IndexedPicture picture{canvas.width, canvas.height, canvas.pixels,
                                   art::MasterPalette()};
  std::string error;
  if (!pngframe::WriteIndexedPng(dir + "/" + name, picture, &error)) {
    std::fprintf(stderr, "%s: %s\n", program::Name().data(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

// Used as a printf format with the program name as its sole argument, so the text must keep
// exactly one %s, and a literal percent sign would have to be doubled.
constexpr char kUsage[] =
    "usage: %s OUT_DIR\n"
    "Draws the six source pictures of the show into the existing folder\n"
    "OUT_DIR as indexed PNGs with the master palette, with their layout file.\n"
    "Each file is written under a fresh name and renamed into place; a name\n"
    "that holds anything but a regular file is refused, before anything is\n"
    "drawn.\n";

// The files drawpictures writes, in the order it writes them.
constexpr const char* kOutputs[] = {"1-opening.png", "2-second.png",      "3-backdrop.png",
                                    "4-walker-sheet.png", "5-shot.png", "6-figure-sheet.png",
                                    "layout"};

// Exits with 0 on success, 1 when a check or a write fails, and 2 for wrong arguments.
int main(int argc, char** argv) {
  program::Start(argc, argv, "drawpictures");
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::printf(kUsage, program::Name().data());
    std::string error;
    // The help counts as delivered only if closing standard output succeeds; otherwise the exit
    // code is 1.
    if (outfile::CloseStandardOutput(&error)) return 0;
    std::fprintf(stderr, "%s: %s\n", program::Name().data(), error.c_str());
    return 1;
  }
  // An empty OUT_DIR is refused because dir + "/" + name would then point into the root folder, as
  // in "/1-opening.png".
  if (argc != 2 || !*argv[1]) {
    std::fprintf(stderr, kUsage, program::Name().data());
    return 2;
  }
  const std::string dir = argv[1];
  // All the names, the layout's included, are checked before the first Save, so a refused one ends
  // the run with no picture replaced.
  for (const char* name : kOutputs) {
    std::string error;
    if (!outfile::CheckOutput(dir + "/" + name, &error)) {
      std::fprintf(stderr, "%s: %s\n", program::Name().data(), error.c_str());
      return 1;
    }
  }
  bool ok = Save(dir, kOutputs[0], art::DrawOpening());
  // Save stands left of && so that it still runs after an earlier failure; with ok first, the
  // short circuit would skip the remaining pictures.
  ok = Save(dir, kOutputs[1], art::DrawSecond()) && ok;
  ok = Save(dir, kOutputs[2], art::DrawBackdrop()) && ok;
  ok = Save(dir, kOutputs[3], art::DrawWalkerSheet()) && ok;
  ok = Save(dir, kOutputs[4], art::DrawShot()) && ok;
  ok = Save(dir, kOutputs[5], art::DrawFigureSheet()) && ok;
  char layout[1024];
  // The arguments go in threes, offset, left and top, in the order of the file lines; the shot's
  // line, for instance, gets 6 and 56 after its offset.
  std::snprintf(layout, sizeof layout,
                "# Where each picture goes: byte offset in images.dat, then the screen\n"
                "# position of its top-left pixel, then its file.\n"
                "# offset  left  top  file\n"
                "%-9d %-5d %-4d 1-opening.png\n"
                "%-9d %-5d %-4d 2-second.png\n"
                "%-9d %-5d %-4d 3-backdrop.png\n"
                "%-9d %-5d %-4d 4-walker-sheet.png\n"
                "%-9d %-5d %-4d 5-shot.png\n"
                "%-9d %-5d %-4d 6-figure-sheet.png\n",
                kOpeningPicture.offset, 0, 0, kSecondPicture.offset, 0, 0, kBackdrop.offset, 0, 0,
                // The sheets lie where the show cuts its first frame and figure out of them.
                kWalkerSheet.offset, kWalkerFrameRects[0].x0, kWalkerFrameRects[0].y0,
                kShotPicture.offset, art::kShotLeft, art::kShotTop, kFigureSheet.offset,
                kVictimRect.x0, kVictimRect.y0);
  std::string error;
  // The layout is written even when a picture failed, but ok stays false and the exit code still
  // tells.
  if (!outfile::WriteOutput(dir + "/" + kOutputs[6], layout, std::strlen(layout), &error)) {
    std::fprintf(stderr, "%s: %s\n", program::Name().data(), error.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}
