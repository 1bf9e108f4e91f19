#include "contact_sheet.h"

#include <iterator>
#include <memory>
#include <vector>

#include "files/png_frame.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "present/scaler.h"
#include "show/timeline.h"

namespace {

constexpr int kSheetColumns = 5;
constexpr int kLabelHeight = 38;  // two lines: refresh number and scene, then the step
constexpr int kStretches = static_cast<int>(std::size(ShowTimeline));

// Cell 2i is the drawing before stretch i's first wait, cell 2i + 1 its waits.
struct Cell {
  uint64_t index = 0;
  uint64_t seen = 0;            // refreshes of the stretch so far
  std::vector<uint8_t> picture;  // the one kept, packed; empty if none
};
std::vector<Cell> Cells(2 * kStretches);
uint64_t LastWaits = 0;

// The stretch that holds wait number `wait` (1-based), the last one for
// waits past the end.
int StretchOfWait(uint64_t wait) {
  uint64_t end = 0;
  for (int i = 0; i < kStretches; ++i) {
    end += ShowTimeline[i].waits;
    if (wait <= end) return i;
  }
  return kStretches - 1;
}

uint64_t FirstWaitOf(int stretch) {
  uint64_t first = 1;
  for (int i = 0; i < stretch; ++i) first += ShowTimeline[i].waits;
  return first;
}

void DrawLabel(std::vector<uint8_t>& rgb, int width, int left, int top, const std::string& text) {
  const uint8_t* font = hw::TextFont();
  for (size_t k = 0; k < text.size() && k < 40; ++k)
    for (int r = 0; r < 16; ++r) {
      const uint8_t bits = font[static_cast<uint8_t>(text[k]) * 16 + r];
      for (int m = 0; m < 8; ++m)
        if (bits & (0x80 >> m)) {
          uint8_t* out = &rgb[(static_cast<size_t>(top + 2 + r) * width + left + k * 8 + m) * 3];
          out[0] = out[1] = out[2] = 230;
        }
    }
}

}  // namespace

void ContactSheetRefresh(uint64_t index, uint64_t waits, const hw::Picture& picture) {
  const bool waited = waits != LastWaits;
  LastWaits = waits;
  int cell;
  if (waited) {
    cell = 2 * StretchOfWait(waits) + 1;
  } else {
    const int next = StretchOfWait(waits + 1);
    const bool named = !ShowTimeline[next].drawnBefore.empty() && waits + 1 == FirstWaitOf(next);
    cell = 2 * next + (named ? 0 : 1);
  }
  // A wait stretch shows its last refresh. A drawing stretch shows one
  // well inside it (the last whose place in the stretch is a power of two,
  // so between its middle and its end), where its last would only show
  // the finished picture.
  Cell& c = Cells[cell];
  const uint64_t place = c.seen++;
  if (cell % 2 == 0 && place != 0 && (place & (place - 1)) != 0) return;
  c.index = index;
  c.picture = hw::PackPicture(picture);
}

bool WriteContactSheet(const std::string& path, std::string* error) {
  std::vector<int> shown;
  for (int i = 0; i < 2 * kStretches; ++i)
    if (!Cells[i].picture.empty()) shown.push_back(i);
  const int count = static_cast<int>(shown.size());
  const int rows = count == 0 ? 1 : (count + kSheetColumns - 1) / kSheetColumns;
  const int width = kSheetColumns * hw::kScreenWidth, cell = hw::kScreenHeight + kLabelHeight;
  const int height = rows * cell;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 40);
  auto picture = std::make_unique<hw::Picture>();
  std::vector<uint8_t> frame(hw::kRgbFrameBytes);
  for (int n = 0; n < count; ++n) {
    const Cell& c = Cells[shown[n]];
    const TimelineStretch& stretch = ShowTimeline[shown[n] / 2];
    const int left = (n % kSheetColumns) * hw::kScreenWidth, top = (n / kSheetColumns) * cell;
    hw::UnpackPicture(c.picture, picture.get());
    hw::PictureToRgb(*picture, frame.data());
    present::RepeatPixels(frame.data(), hw::kScreenWidth, hw::kScreenHeight, 3, 1, 1,
                          &rgb[(static_cast<size_t>(top) * width + left) * 3],
                          static_cast<size_t>(width) * 3);
    const std::string_view step = shown[n] % 2 == 0 ? stretch.drawnBefore : stretch.step;
    DrawLabel(rgb, width, left + 2, top + hw::kScreenHeight,
              "refresh " + std::to_string(c.index) + ", " + std::string(stretch.scene));
    DrawLabel(rgb, width, left + 2, top + hw::kScreenHeight + 18, std::string(step));
  }
  return pngframe::WriteRgb24Png(path, width, height, rgb.data(), error);
}
