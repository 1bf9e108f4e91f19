#include "contact_sheet.h"

#include <iterator>

#include "hw/hw.h"
#include "pngframe/png_frame.h"
#include "show/timeline.h"

namespace {

constexpr int kSheetColumns = 5;
constexpr int kLabelHeight = 20;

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

bool WriteContactSheet(const std::string& path, const std::vector<std::vector<uint8_t>>& shots,
                       std::string* error) {
  const int count = static_cast<int>(std::size(ShowTimeline));
  const int rows = (count + kSheetColumns - 1) / kSheetColumns;
  const int width = kSheetColumns * 320, cell = 200 + kLabelHeight, height = rows * cell;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 40);
  int last = -1;
  for (int i = 0; i < count; ++i) {
    last += ShowTimeline[i].refreshes;
    const int left = (i % kSheetColumns) * 320, top = (i / kSheetColumns) * cell;
    const std::vector<uint8_t>& record = shots[i];
    if (record.empty()) continue;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        for (int c = 0; c < 3; ++c)
          rgb[(static_cast<size_t>(top + y) * width + left + x) * 3 + c] =
              pngframe::Expand6To8(record[64000 + record[y * 320 + x] * 3 + c]);
    DrawLabel(rgb, width, left + 2, top + 200,
              std::to_string(last) + " " + std::string(ShowTimeline[i].step));
  }
  return pngframe::WriteRgb24Png(path, width, height, rgb.data(), error);
}


std::vector<uint64_t> ContactSheetRefreshes() {
  std::vector<uint64_t> refreshes;
  for (uint64_t end = 0; const TimelineStretch& stretch : ShowTimeline)
    refreshes.push_back((end += stretch.refreshes) - 1);
  return refreshes;
}
