/*
 * Checks a finished pictures file against what the show needs of it and prints a table with notes
 * and failures. CheckImagesFile takes each picture through its stream structure first; only a
 * picture without failures so far is decoded to a screen buffer for the pixel checks on masks,
 * figures and contrast. Results gather in one PictureReport per picture, mostly through Expect,
 * and FormatReport turns them into text. The contrast checks use the palette that ShowPalette
 * reads back from the DAC, which is state shared with the loader.
 */
#include "check.h"
#include "files/program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "commands.h"
#include "effects/lens.h"
#include "effects/sprite.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "image/load_image.h"
#include "files/regular_file.h"
#include "stream_walk.h"

namespace imagetool {
namespace {

constexpr int kWidth = hw::kScreenWidth;
constexpr int kHeight = hw::kScreenHeight;

struct Rect {
  int x0, y0, x1, y1;  // inclusive
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

using namespace choreography;

// What the draws of the show take from the two sheets: the captured columns
// that DrawSprite shows and the rows up to each draw's last row.
constexpr Rect Drawn(const SheetRect& captured, int lastRow) {
  // Both corners are inclusive, hence the - 1 for columns, while lastRow is already the index of a
  // row counted from the top of the capture. With 46 drawn columns, a capture at column 10 gives
  // columns 10 ... 55.
  return {captured.x0, captured.y0, captured.x0 + kSpriteDrawnColumns - 1, captured.y0 + lastRow};
}
constexpr Rect kWalkerFrames[kWalkerSlotCount] = {Drawn(kWalkerFrameRects[0], kWalkerLastRow),
                                                 Drawn(kWalkerFrameRects[1], kWalkerLastRow),
                                                 Drawn(kWalkerFrameRects[2], kWalkerLastRow)};
constexpr Rect kFigures[4] = {
    Drawn(kVictimRect, kVictimLastRow),
    Drawn(kLeftActorRect, kLeftActorLastRow),
    Drawn(kMiddleActorRect, kMiddleActorLastRow),
    Drawn(kRightActorRect, kRightActorLastRow),
};
// Runs parallel to kFigures: CheckSheet pairs region and name by index, so both must keep the same
// order.
constexpr const char* kFigureNames[4] = {"victim figure", "left actor", "middle actor",
                                         "right actor"};

// The walker's legs are masked in rows 134 ... 155 over columns 50 ... 305.
constexpr Rect kMaskBand = {kWalkerMaskBand.x0, kWalkerMaskBand.y0, kWalkerMaskBand.x1,
                            kWalkerMaskBand.y1};

// Every text the show draws over the backdrop.
constexpr TextLine kTexts[] = {
    kTitle[0],    kTitle[1],    kCards[0][0], kCards[0][1], kCards[1][0],          kCards[1][1],
    kCards[2][0], kCards[2][1], kSecondVictimName[0], kSecondVictimName[1],
    kThirdVictimName[0], kThirdVictimName[1],
};

// The weights add up to 1, so the result stays on the scale of the palette's components: with DAC
// values of 0 ... 63, white gives 63 and pure green about 37.
double Luminance(const std::vector<uint8_t>& palette, uint8_t index) {
  return 0.299 * palette[index * 3] + 0.587 * palette[index * 3 + 1] +
         0.114 * palette[index * 3 + 2];
}

std::string At(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Each call counts as one check whether it passes or not, so the number of failures can be taken
// from checks to get those passed. The failure text is built by the caller even when it is then
// dropped.
void Expect(PictureReport& r, bool ok, const std::string& failure) {
  ++r.checks;
  if (!ok) r.failures.push_back(failure);
}

// The two sheets: TransparentColor everywhere the draws do not show, and a
// figure in each region that they do.
void CheckSheet(PictureReport& r, const StreamWalk& s, const std::vector<uint8_t>& screen,
                const Rect* regions, const char* const* names, int count) {
  const Rect image = {s.left, s.top, s.left + s.width - 1, s.top + s.height - 1};
  for (int i = 0; i < count; ++i) {
    const Rect& g = regions[i];
    // Two opposite corners are enough, since a rectangle that holds both holds everything between
    // them.
    Expect(r, image.Contains(g.x0, g.y0) && image.Contains(g.x1, g.y1),
           std::string(names[i]) + ": region " + At(g.x0, g.y0) + " ... " + At(g.x1, g.y1) +
               " not wholly covered by the picture");
    // One pixel of another colour makes a figure; this catches an empty or misplaced frame, not a
    // badly drawn one.
    bool figure = false;
    for (int y = g.y0; y <= g.y1; ++y)
      for (int x = g.x0; x <= g.x1; ++x) figure |= screen[y * kWidth + x] != TransparentColor;
    Expect(r, figure, std::string(names[i]) + ": region is empty");
  }
  int stray = 0;
  std::string first;
  for (int y = image.y0; y <= image.y1; ++y)
    for (int x = image.x0; x <= image.x1; ++x) {
      // Only the picture's own area is searched, because the rest of the screen buffer still has
      // the TransparentColor it was filled with. The position is kept for the first stray pixel
      // alone, the others are just counted.
      bool shown = false;
      for (int i = 0; i < count; ++i) shown |= regions[i].Contains(x, y);
      if (!shown && screen[y * kWidth + x] != TransparentColor && stray++ == 0) first = At(x, y);
    }
  Expect(r, stray == 0,
         std::to_string(stray) + " pixels outside the figures' regions are not " +
             "TransparentColor, the first at " + first);
}

// The walker frame drawn in step 1 ... 15 of a walk-by, as a sheet region.
const Rect& WalkerFrameOfStep(int step) { return kWalkerFrames[WalkerSlot(step) - 1]; }

// The scope rides one column right of the walker's left edge and climbs a
// row per frame; whenever its centre is on his rows, its crosshair must
// land on him.
void CheckCrosshairOnWalker(PictureReport& r, const std::vector<uint8_t>& screen) {
  int misses = 0;
  std::string first;
  for (int frame = 1; frame <= kWalkFrames; ++frame) {
    // Frames and steps both count from 1. At four frames a step, frames 1 ... 4 belong to step 1
    // and frame 5 begins step 2.
    const int step = (frame - 1) / kFramesPerStep + 1;
    const int row = ScopeY(frame) - kWalkerY;  // lens centre in the walker's frame rows
    if (row < 0 || row > kWalkerLastRow) continue;
    const Rect& f = WalkerFrameOfStep(step);
    bool hit = false;
    // The arms are tested from 3 to 8 pixels off the centre, and a single pixel of the walker
    // under them is a hit. The centre rides on frame column 1, so the left arm falls at column -2
    // or beyond and the bounds test drops it; at row 0 the upper arm drops out as well.
    for (int d = 3; d <= 8; ++d) {
      const int cells[4][2] = {{1, row + d}, {1, row - d}, {1 + d, row}, {1 - d, row}};
      for (const auto& cell : cells)
        if (cell[0] >= 0 && cell[0] < kSpriteDrawnColumns && cell[1] >= 0 &&
            cell[1] <= kWalkerLastRow)
          hit |= screen[(f.y0 + cell[1]) * kWidth + f.x0 + cell[0]] != TransparentColor;
    }
    if (!hit && misses++ == 0)
      first = "frame " + std::to_string(frame) + ", walker row " + std::to_string(row);
  }
  Expect(r, misses == 0,
         "the crosshair misses the walker in " + std::to_string(misses) + " frames, the first " +
             first);
}

void CheckBackdrop(PictureReport& r, const std::vector<uint8_t>& screen,
                   const std::vector<uint8_t>& palette) {
  // MaskColor marks where the walker's legs may show, so it is needed somewhere inside the band
  // and is an error anywhere outside it. Both are counted in one pass.
  int outside = 0, inside = 0;
  std::string first;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (screen[y * kWidth + x] != MaskColor) continue;
      if (kMaskBand.Contains(x, y)) {
        ++inside;
      } else if (outside++ == 0) {
        first = At(x, y);
      }
    }
  const std::string rows =
      "rows " + std::to_string(kMaskBand.y0) + " ... " + std::to_string(kMaskBand.y1);
  Expect(r, inside > 0, "no MaskColor in " + rows + ": the walker's legs never show");
  Expect(r, outside == 0,
         std::to_string(outside) +
             " MaskColor pixels outside " + rows + ", columns " + std::to_string(kMaskBand.x0) +
             " ... " + std::to_string(kMaskBand.x1) + ", the first at " +
             first);

  const double text = Luminance(palette, kTextColor);
  // Starts above the largest possible difference, 63, so that the first pixel compared replaces it
  // and sets where.
  double worst = 99;
  std::string where;
  for (const TextLine& t : kTexts) {
    // Characters stand 17 columns apart. A text of 5 is tested over columns 1 ... 76 from its x
    // (17 * 4 + 8), the gaps between letters included, and an empty text gives no columns at all.
    // The text boxes must lie on the screen, as the index has no bounds test.
    const int n = static_cast<int>(std::string(t.text).size());
    for (int y = t.y + 3; y <= t.y + 13; ++y)
      for (int x = t.x + 1; x <= t.x + 17 * (n - 1) + 8; ++x) {
        const double d = std::fabs(Luminance(palette, screen[y * kWidth + x]) - text);
        if (d < worst) {
          worst = d;
          where = At(x, y);
        }
      }
  }
  char line[160];
  // The message is written before the outcome is known. Expect copies it into a string, so the
  // same buffer can be filled again for the note, which is kept even when the check passes.
  std::snprintf(line, sizeof line,
                "text colour %d differs from the backdrop by %.1f at %s, below %.0f", kTextColor,
                worst, where.c_str(), kMinLuminanceDifference);
  Expect(r, worst >= kMinLuminanceDifference, line);
  std::snprintf(line, sizeof line, "text colour %d: least luminance difference %.1f, at %s",
                kTextColor, worst, where.c_str());
  r.notes.push_back(line);

  // The crosshair's arms, and the pixels the lens enlarges onto them (all
  // within eight pixels of the centre along the arms), over the 60 frames.
  const double cross = Luminance(palette, CrosshairColor);
  // Begins a new search; the first cell compared overwrites where, so nothing of the text's result
  // is carried over.
  worst = 99;
  for (int frame = 1; frame <= kWalkFrames; ++frame) {
    const int step = (frame - 1) / kFramesPerStep + 1;
    const int cx = ScopeX(step), cy = ScopeY(frame);
    // Seventeen cells along each arm, the shared centre tested twice without effect on the
    // minimum. The scope's centre must stay at least eight pixels inside the screen in all walking
    // frames, since the cells index it directly.
    for (int d = -8; d <= 8; ++d) {
      const int cells[2][2] = {{cx + d, cy}, {cx, cy + d}};
      for (const auto& cell : cells) {
        const double diff =
            std::fabs(Luminance(palette, screen[cell[1] * kWidth + cell[0]]) - cross);
        if (diff < worst) {
          worst = diff;
          where = At(cell[0], cell[1]);
        }
      }
    }
  }
  std::snprintf(line, sizeof line,
                "crosshair colour %d differs from the backdrop by %.1f at %s, below %.0f",
                CrosshairColor, worst, where.c_str(), kMinLuminanceDifference);
  Expect(r, worst >= kMinLuminanceDifference, line);
  std::snprintf(line, sizeof line, "crosshair colour %d: least luminance difference %.1f, at %s",
                CrosshairColor, worst, where.c_str());
  r.notes.push_back(line);
}

}  // namespace

void DecodePicture(const std::string& path, int i, uint8_t* screen) {
  LoadImageFile(path.c_str(), kSlots[i].offset, screen, 0, 0, 0);
}

// Blackens the whole DAC first, so that entries the picture does not load read as 0 and not as
// leftovers of an earlier load. The decoded pixels go to a scratch screen and are dropped; what
// counts is the DAC, read back and taken through the given number of fades one component at a
// time. The DAC keeps the loaded colours afterwards.
std::vector<uint8_t> ShowPalette(const std::string& path, int fades) {
  for (int i = 0; i < hw::kPaletteEntries; ++i) hw::DacWrite(static_cast<uint8_t>(i), 0, 0, 0);
  std::vector<uint8_t> scratch(kWidth * kHeight, 0);
  LoadImageFile(path.c_str(), kSlots[kSecond].offset, scratch.data(), 0, 0, 1);
  std::vector<uint8_t> palette(3 * hw::kPaletteEntries);
  for (int i = 0; i < hw::kPaletteEntries; ++i)
    hw::DacRead(static_cast<uint8_t>(i), &palette[3 * i], &palette[3 * i + 1], &palette[3 * i + 2]);
  for (uint8_t& c : palette) c = AfterFades(c, fades);
  return palette;
}

bool ReadImagesFile(const std::string& path, std::vector<uint8_t>* file, std::string* error) {
  std::string why;
  if (ReadInputFile(path.c_str(), file, &why)) return true;
  // Depends on how ReadInputFile words its reason: if that text changes, an oversized file is
  // still refused, but with the general message.
  if (why.starts_with("larger than"))
    *error = program::Quoted(path) + " is " + why + ", far more than six pictures take";
  else
    *error = "cannot read " + program::Quoted(path) + ": " + why;
  return false;
}

// False means only that the file could not be read. Faults in the pictures still give true, so a
// caller has to look through the failures of every report.
bool CheckImagesFile(const std::string& path, std::vector<PictureReport>* reports,
                     std::string* error) {
  std::vector<uint8_t> file;
  if (!ReadImagesFile(path, &file, error)) return false;
  const std::vector<uint8_t> palette = ShowPalette(path, 2);
  reports->clear();
  for (int i = 0; i < kPictureCount; ++i) {
    PictureReport r;
    r.name = kSlots[i].name;
    r.slotSize = SlotSize(i);
    // A negative slot size stands for the last slot, open to the end of the file; the others end
    // at offset plus size.
    const int64_t limit = r.slotSize < 0 ? static_cast<int64_t>(file.size())
                                          : kSlots[i].offset + int64_t{r.slotSize};
    // The intro's own start-up check of this picture, in its words.
    const std::string refused = PictureProblem(file.data(), static_cast<int64_t>(file.size()),
                                               kSlots[i].name, kSlots[i].offset);
    Expect(r, refused.empty(), "the intro does not start: " + refused);
    const StreamWalk s =
        WalkStream(file.data(), static_cast<int64_t>(file.size()), kSlots[i].offset, limit);
    // Counted by hand because a stream that cannot be walked ends this picture's checks: the later
    // ones rely on the fields of the walk.
    ++r.checks;
    if (!s.error.empty()) {
      r.failures.push_back(s.error);
      reports->push_back(r);
      continue;
    }
    r.used = static_cast<int32_t>(s.end - kSlots[i].offset);
    // The first two pictures load their colours into the DAC (a local
    // table over the global one); entries they do not reach keep the
    // adapter's default colours.
    if (i == kOpening || i == kSecond) {
      // The larger of the two tables decides how many entries get loaded: 8 bits give 256, while 4
      // bits give 16 and leave entries 16 ... 255 alone.
      const int entries = 1 << std::max(s.globalBits, s.colourBits);
      Expect(r, entries == 256,
             "colour table of " + std::to_string(entries) + " entries, not 256: DAC entries " +
                 std::to_string(entries) + " ... 255 keep their default colours");
    }
    Expect(r, s.end <= limit,
           "stream ends " + std::to_string(s.end - limit) + " bytes beyond its slot");
    const bool fits =
        s.left + s.width <= kWidth && s.top + s.height <= kHeight && s.width > 0 && s.height > 0;
    Expect(r, fits,
           std::to_string(s.width) + "x" + std::to_string(s.height) + " at " + At(s.left, s.top) +
               " does not fit the screen");
    Expect(r, s.pixels == int64_t{s.width} * s.height,
           std::to_string(s.pixels) + " pixels for a " + std::to_string(s.width) + "x" +
               std::to_string(s.height) + " picture");
    if (i == kOpening || i == kSecond || i == kBackdrop)
      Expect(r, s.left == 0 && s.top == 0 && s.width == kWidth && s.height == kHeight,
             "not full-screen: " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                 " at " + At(s.left, s.top));
    // The pixel checks would index beyond the screen or judge broken data if a faulty picture went
    // on, so its report is closed here with the structural failures only.
    if (!fits || !r.failures.empty()) {
      reports->push_back(r);
      continue;
    }
    // Filled with TransparentColor, so that a sheet smaller than the screen reads as empty
    // wherever it has no pixels.
    std::vector<uint8_t> screen(kWidth * kHeight, TransparentColor);
    DecodePicture(path, i, screen.data());
    if (i == kBackdrop) CheckBackdrop(r, screen, palette);
    if (i == kWalkerSheet) {
      const char* names[3] = {"walker frame 1", "walker frame 2", "walker frame 3"};
      CheckSheet(r, s, screen, kWalkerFrames, names, 3);
      CheckCrosshairOnWalker(r, screen);
    }
    if (i == kFigureSheet) CheckSheet(r, s, screen, kFigures, kFigureNames, 4);
    reports->push_back(r);
  }
  return true;
}

// The table comes first, then the notes of all pictures, then their failures, so that the failures
// end the output.
std::string FormatReport(const std::vector<PictureReport>& reports) {
  std::ostringstream out;
  char line[160];
  std::snprintf(line, sizeof line, "%-16s %9s %10s %10s  %s\n", "picture", "slot size",
                "bytes used", "bytes free", "checks passed");
  out << line;
  for (const PictureReport& r : reports) {
    // An open slot has no size to subtract from and shows "-". A slot of 5000 with 4200 used shows
    // 800 free; an overrun shows as a negative number.
    const std::string slot = r.slotSize < 0 ? "to end" : std::to_string(r.slotSize);
    const std::string free = r.slotSize < 0 ? "-" : std::to_string(r.slotSize - r.used);
    std::snprintf(line, sizeof line, "%-16s %9s %10d %10s  %d/%d\n", r.name.c_str(), slot.c_str(),
                  r.used, free.c_str(), r.checks - static_cast<int>(r.failures.size()), r.checks);
    out << line;
  }
  for (const PictureReport& r : reports)
    for (const std::string& n : r.notes) out << r.name << ": " << n << "\n";
  for (const PictureReport& r : reports)
    for (const std::string& f : r.failures) out << "FAIL " << r.name << ": " << f << "\n";
  return out.str();
}

}  // namespace imagetool

// Returns 2 for wrong arguments, 1 for an unreadable file or any failed check, and 0 when all
// pass, so a script can rely on the status alone.
int CheckCommand(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s check FILE\n", program::Name().data());
    return 2;
  }
  if (!Given("check", "FILE", argv[0])) return 2;
  if (!NoClash("check", {argv[0]}, {"-"})) return 2;
  std::vector<imagetool::PictureReport> reports;
  std::string error;
  if (!imagetool::CheckImagesFile(argv[0], &reports, &error)) {
    std::fprintf(stderr, "%s: %s\n", Who("check").c_str(), error.c_str());
    return 1;
  }
  // The report is printed before the verdict, so a failed run still shows the full table and its
  // reasons.
  std::fputs(imagetool::FormatReport(reports).c_str(), stdout);
  for (const auto& r : reports)
    if (!r.failures.empty()) return 1;
  std::printf("all pictures pass (luminance difference at least %.0f of 63)\n",
              imagetool::kMinLuminanceDifference);
  return 0;
}
