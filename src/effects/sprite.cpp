#include "sprite.h"

#include <algorithm>
#include <cstring>

#include "runs.h"

namespace {

using effects::GetPixelCost;
using effects::PutPixelCost;

// One frame column's pixels as DrawSprite's loop meets them, top to bottom:
// each is a PutPixel, or under the mask a GetPixel of the BackgroundScreen
// followed by a PutPixel where that found MaskColor.
struct ColumnOps {
  int count = 0;
  int32_t offset[2 * kSpriteRows];  // screen offset of each operation
  uint8_t colour[2 * kSpriteRows];  // the colour a PutPixel writes
  bool isRead[2 * kSpriteRows];     // a GetPixel of the mask, writing nothing
};

// Frame pixels src[0 ... n - 1] onto the screen column from `target` down
// (320 bytes a row), leaving out TransparentColor: n PutPixel calls' worth
// of stores, written without a branch per pixel. Returns how many were
// drawn.
int StoreColumn(uint8_t* target, const uint8_t* src, int n) {
  int drawn = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t p = src[i];
    uint8_t& t = target[i * kScreenWidth];
    const uint8_t keep = static_cast<uint8_t>(-static_cast<int>(p == TransparentColor));
    t = static_cast<uint8_t>((p & ~keep) | (t & keep));
    drawn += p != TransparentColor;
  }
  return drawn;
}

// The same under the mask: a pixel that is not transparent is first a read
// of the mask (`mask`, the BackgroundScreen at the same place) and drawn
// only where that holds MaskColor. Counts the reads and the pixels drawn.
void StoreMaskedColumn(uint8_t* target, const uint8_t* src, const uint8_t* mask, int n,
                       int* reads, int* drawn) {
  int r = 0, d = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t p = src[i];
    uint8_t& t = target[i * kScreenWidth];
    const bool opaque = p != TransparentColor;
    const bool shown = opaque & (mask[i * kScreenWidth] == MaskColor);
    const uint8_t keep = static_cast<uint8_t>(shown - 1);
    t = static_cast<uint8_t>((p & ~keep) | (t & keep));
    r += opaque;
    d += shown;
  }
  *reads += r;
  *drawn += d;
}

// ---- Whole sprites row by row ---------------------------------------------
//
// When nothing can see a draw half done (it goes to a Screen other than the
// Display, or no row latch or refresh falls within it), nothing can tell in
// which order its pixels were stored, so the draw goes row by row, sixteen
// pixels at a time, from a row-major copy of the frame.

// Sixteen bytes as one value (the compilers' generic vectors: SSE2 on
// x86-64, WebAssembly or plain code elsewhere).
using Lanes = uint8_t __attribute__((vector_size(16)));
using LaneMask = int8_t __attribute__((vector_size(16)));
constexpr int kLanes = 16;
constexpr int kRowLanes = 48;  // the 46 drawn columns and two transparent ones

Lanes Load(const uint8_t* at) {
  Lanes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void Store(uint8_t* at, Lanes v) { std::memcpy(at, &v, sizeof v); }
Lanes Fill(uint8_t c) { return Lanes{} + c; }
// A mask's lanes as bytes (0 or 255); the page's compiler has no
// std::bit_cast.
Lanes Bits(LaneMask m) {
  Lanes v;
  std::memcpy(&v, &m, sizeof v);
  return v;
}
Lanes Select(LaneMask m, Lanes a, Lanes b) {
  const Lanes bits = Bits(m);
  return (a & bits) | (b & ~bits);
}

// A frame's 46 drawn columns row by row, made from the frame bytes kept
// beside it and made again when those change.
struct RowMajorFrame {
  const uint8_t* frame = nullptr;
  uint8_t columns[kSpriteDrawnColumns * kSpriteRows];  // the bytes it was made from
  uint8_t rows[kSpriteRows][kRowLanes];
};
constexpr int kRowMajorFrames = 8;  // the show's seven slots, and one more
RowMajorFrame RowMajor[kRowMajorFrames];
int NextRowMajor = 0;

const RowMajorFrame& RowMajorOf(const uint8_t* frame) {
  constexpr size_t kBytes = sizeof RowMajorFrame::columns;
  RowMajorFrame* entry = nullptr;
  for (RowMajorFrame& f : RowMajor)
    if (f.frame == frame) entry = &f;
  if (entry && std::memcmp(entry->columns, frame, kBytes) == 0) return *entry;
  if (!entry) {
    entry = &RowMajor[NextRowMajor];
    NextRowMajor = (NextRowMajor + 1) % kRowMajorFrames;
  }
  entry->frame = frame;
  std::memcpy(entry->columns, frame, kBytes);
  for (int r = 0; r < kSpriteRows; ++r) {
    for (int k = 0; k < kSpriteDrawnColumns; ++k)
      entry->rows[r][k] = frame[k * kSpriteRows + r];
    for (int k = kSpriteDrawnColumns; k < kRowLanes; ++k) entry->rows[r][k] = TransparentColor;
  }
  return *entry;
}

// Frame rows first ... last of a sprite whose 48 columns from x lie on the
// screen, rows from maskFrom on masked; counts the mask reads and the
// pixels drawn (what the calls of the column loop would have been).
void DrawRows(const RowMajorFrame& f, int x, int y, int first, int last, int maskFrom,
              Screen screen, int* reads, int* drawn) {
  const Lanes transparent = Fill(TransparentColor), mask = Fill(MaskColor);
  Lanes opaqueCount = {}, drawnCount = {}, readCount = {};
  for (int r = first; r <= last; ++r) {
    const int32_t offset = (y + r) * kScreenWidth + x;
    uint8_t* to = screen + offset;
    for (int c = 0; c < kRowLanes; c += kLanes) {
      const Lanes p = Load(f.rows[r] + c);
      LaneMask shown = p != transparent;
      if (r >= maskFrom) {
        readCount -= Bits(shown);
        shown &= Load(BackgroundScreen + offset + c) == mask;
        drawnCount -= Bits(shown);
      } else {
        opaqueCount -= Bits(shown);
      }
      Store(to + c, Select(shown, p, Load(to + c)));
    }
  }
  // At most 77 rows of three pieces: no lane has counted past 231.
  for (int i = 0; i < kLanes; ++i) {
    *reads += readCount[i];
    *drawn += opaqueCount[i] + drawnCount[i];
  }
}

}  // namespace

void CaptureSprite(SpriteFrame frame, Screen screen, int16_t x0, int16_t y0, int16_t x1,
                   int16_t y1) {
  // A rectangle larger than the frame is cut to the frame's 60 x 77 pixels,
  // so a capture never writes past its 4620 bytes.
  const int lastX = std::min<int>(x1, x0 + kSpriteColumns - 1);
  const int lastY = std::min<int>(y1, y0 + kSpriteRows - 1);
  const int rows = lastY - y0 + 1;
  if (rows <= 0) return;
  const uint64_t cost = GetPixelCost(screen);
  for (int x = x0; x <= lastX; ++x) {
    uint8_t* column = frame + (x - x0) * kSpriteRows;
    const int32_t first = int32_t{y0} * kScreenWidth + x;
    const int32_t last = int32_t{lastY} * kScreenWidth + x;
    if (first < 0 || last >= kScreenBytes) {
      // A column reaching outside the Screen (which no caller asks for):
      // GetPixel's own rule for each pixel.
      for (int y = y0; y <= lastY; ++y)
        column[y - y0] = GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), screen);
      continue;
    }
    // The column's GetPixel calls, top to bottom, as one run. Reads change
    // nothing a row latch or a refresh shows, so the column is read first
    // and the run charged after it.
    const uint8_t* source = screen + first;
    for (int r = 0; r < rows; ++r) column[r] = source[r * kScreenWidth];
    RunInPieces(rows, cost, [](int64_t, int64_t) {});
  }
}

void DrawSprite(const uint8_t* frame, int16_t x, int16_t y, int16_t lastRow, Screen screen,
                uint8_t masked) {
  // Frame rows past the last of its 77 do not exist: never read past the frame.
  const int rows = std::min<int>(lastRow, kSpriteRows - 1);
  // The pixels that can be drawn: columns 1 ... 319 (column 0 and left of it
  // are never drawn) and rows 0 ... 199. The others make no PutPixel or
  // GetPixel call and cost nothing.
  const int firstCol = std::max<int>(x, 1);
  const int endCol = std::min<int>(x + kSpriteDrawnColumns, kScreenWidth);
  const int firstFrameRow = std::max<int>(0, -y);
  const int lastFrameRow = std::min<int>(rows, kScreenHeight - 1 - y);
  if (firstCol >= endCol || firstFrameRow > lastFrameRow) return;
  // Frame rows from maskFrom on are drawn only over MaskColor pixels of
  // the BackgroundScreen.
  const int maskFrom = masked ? std::max(firstFrameRow, kSpriteMaskRow) : lastFrameRow + 1;
  const uint64_t put = PutPixelCost(screen);
  const uint64_t get = masked ? GetPixelCost(BackgroundScreen) : 0;

  const int columnRows = lastFrameRow - firstFrameRow + 1;
  const int plainRows = std::min(maskFrom, lastFrameRow + 1) - firstFrameRow;
  const int maskedRows = columnRows - plainRows;
  // The most one column can cost: every pixel drawn, and read first under
  // the mask.
  const uint64_t columnBound = columnRows * put + maskedRows * get;

  // Only stores onto the Display can be seen by the row latches and the
  // refreshes; a draw onto another Screen, or one that no latch or refresh
  // can fall within, shows the same to every one of them whatever the
  // order of its stores and however its cost is split.
  const bool seen = screen == Display;
  if (x >= 1 && x + kRowLanes <= kScreenWidth &&
      (!seen || kSpriteDrawnColumns * columnBound < CyclesToNextEvent())) {
    // All of it row by row, charged as one run.
    int reads = 0, drawn = 0;
    DrawRows(RowMajorOf(frame), x, y, firstFrameRow, lastFrameRow, maskFrom, screen, &reads,
             &drawn);
    if (seen)
      hw::NoteDisplayWrite((y + firstFrameRow) * kScreenWidth + x,
                           (lastFrameRow - firstFrameRow) * kScreenWidth + kRowLanes);
    ChargeCycles(static_cast<uint64_t>(drawn) * put + static_cast<uint64_t>(reads) * get);
    return;
  }

  for (int col = firstCol; col < endCol; ++col) {
    const uint8_t* column = frame + (col - x) * kSpriteRows;
    const int32_t top = int32_t{y} * kScreenWidth + col;  // offset of frame row 0
    if (!seen || columnBound < CyclesToNextEvent()) {
      // Nothing can see this column half drawn: its pixels are stored
      // straight away and the column is charged as one.
      const int32_t first = top + firstFrameRow * kScreenWidth;
      int drawn = StoreColumn(screen + first, column + firstFrameRow, plainRows);
      int reads = 0;
      if (maskedRows > 0) {
        const int32_t below = first + plainRows * kScreenWidth;
        StoreMaskedColumn(screen + below, column + firstFrameRow + plainRows,
                          BackgroundScreen + below, maskedRows, &reads, &drawn);
      }
      if (seen) hw::NoteDisplayWrite(first, (columnRows - 1) * kScreenWidth + 1);
      ChargeCycles(static_cast<uint64_t>(drawn) * put + static_cast<uint64_t>(reads) * get);
      continue;
    }
    // A row latch or a refresh falls due within this column of the
    // Display: its calls one after another, in runs of equal cost, so that
    // each event sees exactly the pixels before it.
    // The tests in this order: a transparent pixel is left out, and the
    // BackgroundScreen is read only for pixels that are not transparent
    // (all pixels here lie on the screen). Drawing never changes the
    // BackgroundScreen's pixel of a later row, so the mask can be read
    // before the column is stored.
    ColumnOps ops;
    for (int r = firstFrameRow; r <= lastFrameRow; ++r) {
      const uint8_t p = column[r];
      if (p == TransparentColor) continue;
      const int32_t offset = top + r * kScreenWidth;
      if (r >= maskFrom) {
        ops.offset[ops.count] = offset;
        ops.isRead[ops.count++] = true;
        if (BackgroundScreen[offset] != MaskColor) continue;
      }
      ops.offset[ops.count] = offset;
      ops.colour[ops.count] = p;
      ops.isRead[ops.count++] = false;
    }
    for (int i = 0; i < ops.count;) {
      const uint64_t cost = ops.isRead[i] ? get : put;
      int end = i + 1;
      while (end < ops.count && (ops.isRead[end] ? get : put) == cost) ++end;
      RunInPieces(end - i, cost, [&](int64_t first, int64_t n) {
        for (int64_t k = i + first; k < i + first + n; ++k)
          if (!ops.isRead[k]) {
            screen[ops.offset[k]] = ops.colour[k];
            hw::NoteDisplayWrite(ops.offset[k], 1);  // this path is the Display's alone
          }
      });
      i = end;
    }
  }
}
