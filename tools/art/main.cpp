// drawpictures OUT_DIR: redraws the six source pictures of the show as
// indexed PNGs with the master palette, plus their layout file.
#include <cstdio>
#include <string>

#include "palette.h"
#include "pictures.h"
#include "pngframe/png_frame.h"

namespace {

bool Save(const std::string& dir, const char* name, const art::Canvas& canvas) {
  pngframe::IndexedPicture picture{canvas.width, canvas.height, canvas.pixels,
                                   art::MasterPalette()};
  std::string error;
  if (!pngframe::WriteIndexedPng(dir + "/" + name, picture, &error)) {
    std::fprintf(stderr, "drawpictures: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: drawpictures OUT_DIR\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = Save(dir, "1-opening.png", art::DrawOpening());
  ok = Save(dir, "2-second.png", art::DrawSecond()) && ok;
  ok = Save(dir, "3-backdrop.png", art::DrawBackdrop()) && ok;
  ok = Save(dir, "4-walker-sheet.png", art::DrawWalkerSheet()) && ok;
  ok = Save(dir, "5-shot.png", art::DrawShot()) && ok;
  ok = Save(dir, "6-figure-sheet.png", art::DrawFigureSheet()) && ok;
  std::FILE* layout = std::fopen((dir + "/layout").c_str(), "w");
  if (!layout) return 1;
  std::fprintf(layout,
               "# Where each picture goes: byte offset in images.dat, then the screen\n"
               "# position of its top-left pixel, then its file.\n"
               "# offset  left  top  file\n"
               "0         0     0    1-opening.png\n"
               "4725      0     0    2-second.png\n"
               "9691      0     0    3-backdrop.png\n"
               "14325     10    2    4-walker-sheet.png\n"
               "16488     %-5d %-4d 5-shot.png\n"
               "20671     1     3    6-figure-sheet.png\n",
               art::kShotLeft, art::kShotTop);
  ok = std::fclose(layout) == 0 && ok;
  return ok ? 0 : 1;
}
