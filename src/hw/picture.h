// The picture of one refresh: what the monitor drew while the beam went
// down the frame that ends at that refresh's retrace.
//
// A period monitor drew the 200 Display rows one after another while the
// program went on drawing, so each row shows the Display row and the palette
// as they were when the beam reached it (hw.h gives the row times). A
// picture therefore holds the 64000 pixels as latched row by row and, for
// each row, which of the picture's palettes it was drawn through; rows drawn
// through the same palette contents share one. This is what every backend
// and sink shows a person; the adapter's state at the retrace (the record,
// backend.h) is a second, separate stream.
//
// This file is also the one home of turning a picture into 8-bit RGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hw.h"

namespace hw {

inline constexpr int kRgbFrameBytes = kScreenWidth * kScreenHeight * 3;  // 192000

struct Picture {
  uint8_t pixels[kDisplayBytes];       // row r = Display row r as latched for that row
  uint8_t paletteOfRow[kScreenHeight];  // index into palettes[] for each row
  int paletteCount;                     // distinct palettes (by content), 1 ... 200
  uint8_t palettes[kScreenHeight][3 * kPaletteEntries];  // 6-bit r, g, b; only [0, paletteCount) valid
  // The scan-out's count of the pictures it made, this one included (1, 2,
  // ...), and for each row whether its pixels differ from those of picture
  // serial - 1. A picture made or changed by anything else has serial 0,
  // and its rowRedrawn means nothing.
  uint64_t serial = 0;
  uint8_t rowRedrawn[kScreenHeight];
};

// Whether every row was drawn through the same palette contents.
bool HasOnePalette(const Picture& p);

// 6-bit DAC component to 8 bits, 63 becoming 255, as a display shows it.
constexpr uint8_t ExpandComponent(uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

// The picture as kRgbFrameBytes of 8-bit r, g, b, row-major.
void PictureToRgb(const Picture& p, uint8_t* rgb);

// The same, for an rgb that already holds PictureToRgb(*shown): converts
// only the rows whose pixels or palette differ from shown's (a still
// picture costs one comparison), and leaves *shown showing what p shows.
// Returns whether any row differed (!SamePicture(p, *shown) before).
bool UpdatePictureRgb(const Picture& p, Picture* shown, uint8_t* rgb);

// The RGB of a stream of pictures, kept up to date: the whole picture the
// first time (and after valid is cleared), then only what changed. Every
// output that follows the pictures as RGB keeps one. When the scan-out's
// pictures come one after another (serial one above the last), their
// rowRedrawn says which rows' pixels to look at; any other picture is
// compared row by row.
//
// A row whose pixels stay while its palette changes (a fade, a colour
// cycle) is recoloured through its runs: the row's stretches of one entry,
// kept grouped by entry, so that only the stretches of the entries whose
// colour changed are written and the rest of the row is never read.
struct RowRuns {
  bool valid = false;                    // made from the row of shown, unchanged since
  uint64_t used[kPaletteEntries / 64];   // the entries the row uses, as bits
  uint16_t first[kPaletteEntries + 1];   // entry e's runs are first[e] ... first[e + 1] - 1
  uint16_t start[kScreenWidth], length[kScreenWidth];  // run i's first pixel and length
};

struct ShownRgb {
  Picture shown;  // the picture rgb shows, when valid
  bool valid = false;
  uint64_t serial = 0;  // the serial of the picture shown
  uint8_t rgb[kRgbFrameBytes];
  RowRuns runs[kScreenHeight];  // of shown's rows, made when first needed
  // The colours (r | g << 8 | b << 16, 8 bits each) of the palette rows were
  // last converted through, and that palette, kept while it stays.
  bool coloursValid = false;
  uint8_t coloursOf[3 * kPaletteEntries];
  uint32_t colours[kPaletteEntries];
};

// Brings s to show p; returns false when it showed p already.
bool ShowInRgb(const Picture& p, ShownRgb* s);

// The picture as a paletted one: every pixel's index into a table of the
// colours it shows (8-bit r, g, b, as PictureToRgb makes them), in the
// order they first appear row by row. For a picture drawn through several
// palettes, whose own indices mean different colours in different rows.
// Returns the number of colours, 1 ... 256, or 0 (indices and table then
// unspecified) when it shows more than 256.
int PictureToIndexed(const Picture& p, uint8_t indices[kDisplayBytes], uint8_t table[3 * 256]);

// The CRC-32 (the polynomial of zip and PNG, as zlib.crc32 computes it) of
// the picture's RGB frame: what INTRO_DEBUG=refreshes logs, so that a log can
// be compared with a capture's --rgb frames.
uint32_t PictureCrc(const Picture& p);

// Copies a picture (its serial and rowRedrawn too); only the palettes in
// use are copied.
void CopyPicture(const Picture& from, Picture* to);

// The picture of one Display state drawn through one palette (a still
// frame: every row alike).
void PictureOfScreen(const uint8_t* pixels, const uint8_t* palette6, Picture* p);

// Whether two pictures show the same colours at every pixel (same pixels,
// same palette contents row by row).
bool SamePicture(const Picture& a, const Picture& b);

// A picture packed for keeping many of them: the pixels, the row's palette
// numbers and only the palettes in use, back to back (about 65 KB for a
// picture of one palette).
std::vector<uint8_t> PackPicture(const Picture& p);
// Unpacks what PackPicture made.
void UnpackPicture(const std::vector<uint8_t>& packed, Picture* p);

// CRC-32 of any bytes, continuing from crc (0 to start).
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count);

// The first of marks[from] ... marks[end - 1] that is not zero, or end: the
// next marked row of a table of row marks (rows redrawn, rows written).
int NextMarked(const uint8_t* marks, int from, int end);

}  // namespace hw
