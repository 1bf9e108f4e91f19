/*
 * Keeps a window's pixels current by redoing only what a new picture changes. UpdateShownPicture
 * compares the picture with the stored copy, converts the rows that differ and returns them as one
 * band. UpdatePictureFrame hands that band to the scaler and UpdateTubeFrame hands it to the tube
 * drawing, while UpdateWindowFrame places the scaled picture between its bars. They share the
 * state in WindowFrame, so a frame that is not fresh must come with the state that drew it.
 */
#include "window_frame.h"

#include <cstring>

#include "geometry.h"

namespace present {

using hw::kPaletteEntries;
using hw::kScreenHeight;
using hw::kScreenWidth;
using hw::Picture;

namespace {

void MakeTable(const uint8_t* palette6, uint32_t* table) {
  for (int i = 0; i < kPaletteEntries; ++i)
    table[i] = OutputPixel(hw::ExpandComponent(palette6[3 * i] & 63),
                          hw::ExpandComponent(palette6[3 * i + 1] & 63),
                          hw::ExpandComponent(palette6[3 * i + 2] & 63));
}

// Converts pixels [from, to) of a row; true when any pixel's colour
// changed.
bool ConvertSpan(const uint8_t* indices, const uint32_t* table, uint32_t* out, int from, int to) {
  // Gathers the differing bits of old and new pixels, so one test at the end tells whether any
  // colour in the span changed.
  uint32_t differs = 0;
  for (int x = from; x < to; ++x) {
    const uint32_t pixel = table[indices[x]];
    differs |= pixel ^ out[x];
    out[x] = pixel;
  }
  return differs != 0;
}

void Fill(uint8_t* out, int pitch, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row) {
    // pitch counts bytes and x counts pixels, so the row offset is added before the cast and x
    // after it.
    auto* line = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(row) * pitch) + x;
    for (int i = 0; i < w; ++i) line[i] = kBarPixel;
  }
}

}  // namespace

RowBand UpdateShownPicture(const Picture& picture, ShownPicture* shown, RowBand* borderChanged) {
  if (borderChanged) *borderChanged = {};
  // The caller may pass the stored picture itself; leaving here also keeps the memcpy calls below
  // from copying a buffer onto itself.
  if (&picture == &shown->picture) return {};  // what is shown, shown again
  Picture& was = shown->picture;
  const bool valid = shown->valid;
  RowBand changed;
  uint32_t table[kPaletteEntries];
  int tableOf = -1;
  // Rows share palettes in long runs: the comparison of the row before is
  // kept.
  int lastNew = -1, lastOld = -1;
  bool samePalette = false;
  for (int row = 0; row < kScreenHeight; ++row) {
    const int newPalette = picture.paletteOfRow[row], oldPalette = was.paletteOfRow[row];
    // Compares palettes by content, not by number, since the same colours may sit at another index
    // in the new picture. The -1 start values match no index, so the first row is always compared.
    if (valid && (newPalette != lastNew || oldPalette != lastOld)) {
      lastNew = newPalette;
      lastOld = oldPalette;
      samePalette = std::memcmp(picture.palettes[newPalette], was.palettes[oldPalette],
                                3 * kPaletteEntries) == 0;
    }
    const uint8_t* now = picture.pixels + row * kScreenWidth;
    uint8_t* before = was.pixels + row * kScreenWidth;
    const bool palette = valid && samePalette;
    // The overscan colour comes from the row's palette, so it can differ only where the palette
    // does.
    if (!palette) {
      const uint8_t* entry = picture.palettes[newPalette] + 3 * kOverscanIndex;
      const uint32_t border =
          OutputPixel(hw::ExpandComponent(entry[0] & 63), hw::ExpandComponent(entry[1] & 63),
                      hw::ExpandComponent(entry[2] & 63));
      if (borderChanged && (!valid || border != shown->overscan[row]))
        *borderChanged = Join(*borderChanged, {row, row + 1});
      shown->overscan[row] = border;
    }
    if (palette && std::memcmp(now, before, kScreenWidth) == 0) continue;
    // The table is rebuilt only when a row to convert uses another palette than the last one
    // converted; skipped rows cost no table.
    if (newPalette != tableOf) {
      tableOf = newPalette;
      MakeTable(picture.palettes[newPalette], table);
    }
    uint32_t* out = shown->pixels + row * kScreenWidth;
    bool differs = !valid;
    if (palette) {
      // The same palette: only the groups of eight pixels whose indices
      // changed (a sprite or the scope moves across a few columns).
      for (int x = 0; x < kScreenWidth; x += 8)
        if (std::memcmp(now + x, before + x, 8) != 0)
          differs |= ConvertSpan(now, table, out, x, x + 8);
    } else {
      // Under another palette an unchanged index may mean a new colour, so the whole row is
      // converted.
      differs |= ConvertSpan(now, table, out, 0, kScreenWidth);
    }
    // The indices are stored even if no colour changed, because the next refresh is compared with
    // them.
    std::memcpy(before, now, kScreenWidth);
    if (differs) changed = Join(changed, {row, row + 1});
  }
  // The palettes are replaced only after the loop, as each row is compared with the old ones;
  // copying them earlier would hide changes.
  std::memcpy(was.paletteOfRow, picture.paletteOfRow, sizeof picture.paletteOfRow);
  was.paletteCount = picture.paletteCount;
  std::memcpy(was.palettes, picture.palettes,
              static_cast<size_t>(picture.paletteCount) * 3 * kPaletteEntries);
  shown->valid = true;
  return changed;
}

RowBand UpdateTubeFrame(const Picture& picture, int width, int height, uint32_t* out, int pitch,
                        bool fresh, WindowFrame* frame) {
  RowBand border;
  // A row whose border alone changed must be redrawn too, so both bands are joined.
  RowBand rows = Join(UpdateShownPicture(picture, &frame->shown, &border), border);
  // A fresh surface needs every row, but the update above still has to run first: the tube is
  // drawn from the stored pixels.
  if (fresh) rows = {0, kScreenHeight};
  if (IsEmpty(rows)) return {};
  const TubeSource source{reinterpret_cast<const uint8_t*>(frame->shown.pixels),
                          reinterpret_cast<const uint8_t*>(frame->shown.overscan), 4, kBarPixel};
  DrawTube(source, rows.first, rows.end, reinterpret_cast<uint8_t*>(out), pitch, width, height,
           &frame->tube);
  const RowSpan span = TubeRows(frame->tube.layout, height, rows.first, rows.end);
  return {span.top, span.bottom};
}

RowBand UpdatePictureFrame(const Picture& picture, int width, int height, uint32_t* out, int pitch,
                           bool fresh, WindowFrame* frame) {
  const RowBand changed = UpdateShownPicture(picture, &frame->shown);
  // Only raised here, never cleared, so a call without fresh cannot cancel a request already in
  // the scaling state.
  if (fresh) frame->scaling.fresh = true;
  return ScalePictureRows(frame->shown.pixels, kScreenWidth, kScreenHeight, out, pitch, width,
                          height, &frame->scaling, changed);
}

RowBand UpdateWindowFrame(const Picture& picture, int width, int height, uint32_t* out, int pitch,
                          bool fresh, WindowFrame* frame) {
  // With no area the picture is not stored either, so the next frame that has one still finds the
  // changes.
  if (width <= 0 || height <= 0) return {};
  const Rect shown = LetterboxRect(width, height);
  auto* bytes = reinterpret_cast<uint8_t*>(out);
  if (fresh)
    for (const Rect& bar : BarsAround(width, height).bar) Fill(bytes, pitch, bar.x, bar.y, bar.w, bar.h);
  auto* corner = reinterpret_cast<uint32_t*>(bytes + static_cast<ptrdiff_t>(shown.y) * pitch) +
                 shown.x;
  const RowBand rows = UpdatePictureFrame(picture, shown.w, shown.h, corner, pitch, fresh, frame);
  if (fresh) return {0, height};
  // The band counts from the letterbox's top and the caller's rows from the window's: with shown.y
  // at 60, rows 10 to 20 become 70 to 80.
  return IsEmpty(rows) ? rows : RowBand{rows.first + shown.y, rows.end + shown.y};
}

}  // namespace present
