// The look of the glass: the picture as the window, the page and the sized
// captures draw it at an output size.
//
// `flat` is square-cornered pixels in a 4:3 letterbox (the scaler's rule).
// `crt` is the picture as a period VGA monitor drew mode 13h: 400 scan
// lines, each Display row on two of them, inside the border the adapter
// paints in its overscan colour, black beyond.
//
// The crt geometry, at an output of W x H pixels:
// - each scan line is h output rows, h the largest whole number for which
//   the active picture and its border fit the output (414h rows high and
//   round(40h/3) + round(1600h/3) columns wide); below 2 there are no scan
//   lines and the look cannot be drawn (TubeRowsPerLine gives 0);
// - the active picture is 400h rows by round(1600h/3) columns (4:3), its
//   320 pixels repeated across that width by the scaler's rule (AxisTaps: 5
//   columns a pixel at h = 3); Display row r lies on scan lines 2r and
//   2r + 1, both drawn from row r of the picture;
// - the border is where the adapter's CRT controller shows the overscan
//   colour rather than blanking the beam (kTiming below): 16 dots left of
//   the 640 active dots, none right, 8 lines above the 400 active lines and
//   6 below; the whole (active picture and border) is centred in the output;
// - row j (0 ... h-1) of every scan line, border lines included, is the
//   beam's colour times BeamFactor(h, j) / 256 in each 8-bit channel,
//   rounded to nearest (c * f + 128) >> 8.
//
// The overscan colour is DAC entry kOverscanIndex as the beam met it: beside
// Display row r, that entry of row r's latched palette; above the picture,
// row 0's; below it, row 199's. So the border turns white with the screen in
// a white fade, a row at a time like the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "hw/picture.h"
#include "present/scaler.h"

namespace present {

enum class Look { kFlat, kCrt };

// "flat" or "crt"; false for anything else.
bool ParseLook(std::string_view name, Look* look);
std::string_view LookName(Look look);

// Mode 13h's CRT controller timing, as the mode set programs it (25.175 MHz
// dot clock, 8-dot character clocks, each of the 320 pixels two dots wide,
// each Display row two scan lines by the maximum scan line register 09h =
// 0x41):
//   horizontal total      00h = 0x5F  -> 0x5F + 5 = 100 characters a line
//   horizontal display    01h = 0x4F  -> characters 0 ... 79 (640 dots)
//   horizontal blank start 02h = 0x50 -> blanking from character 80
//   horizontal blank end  03h = 0x82, bit 5 in 05h = 0x80 bit 7 -> 0x22:
//                         blanking ends where the character count's low
//                         6 bits are 0x22, at character 98
//   vertical total        06h = 0xBF, bits 8/9 in overflow 07h = 0x1F
//                         -> 0x1BF + 2 = 449 lines a frame
//   vertical display end  12h = 0x8F, bit 8 in 07h -> 0x18F: lines 0 ... 399
//   vertical blank start  15h = 0x96, bit 8 in 07h, bit 9 in 09h -> 0x196:
//                         blanking from line 406
//   vertical blank end    16h = 0xB9: blanking ends where the line count's
//                         low 8 bits are 0xB9, at line 441
//   overscan colour       attribute controller 11h = 0x00 -> DAC entry 0
// The border is the overscan shown between display end and blank start and
// between blank end and the next display start:
//   right  80 - 80 = 0 characters,   left 100 - 98 = 2 characters (16 dots),
//   bottom 406 - 400 = 6 lines,      top  449 - 441 = 8 lines.
struct CrtcTiming {
  int horizontalTotal, horizontalDisplayEnd, horizontalBlankStart, horizontalBlankEnd;
  int verticalTotal, verticalDisplayEnd, verticalBlankStart, verticalBlankEnd;
};
inline constexpr CrtcTiming kTiming{0x5F, 0x4F, 0x50, 0x22, 0x1BF, 0x18F, 0x196, 0xB9};
inline constexpr int kDotsPerCharacter = 8;
inline constexpr int kOverscanIndex = 0;

// The timing's counts, worked out from the registers once.
inline constexpr int kLineCharacters = kTiming.horizontalTotal + 5;            // 100
inline constexpr int kActiveCharacters = kTiming.horizontalDisplayEnd + 1;     // 80
inline constexpr int kFrameLines = kTiming.verticalTotal + 2;                  // 449
inline constexpr int kActiveLines = kTiming.verticalDisplayEnd + 1;            // 400
// Blank end compares the low 6 (8) bits of the count, counting on from blank start.
inline constexpr int kBlankEndCharacter =
    kTiming.horizontalBlankStart + ((kTiming.horizontalBlankEnd - kTiming.horizontalBlankStart) & 63);
inline constexpr int kBlankEndLine =
    kTiming.verticalBlankStart + ((kTiming.verticalBlankEnd - kTiming.verticalBlankStart) & 255);
inline constexpr int kActiveDots = kActiveCharacters * kDotsPerCharacter;  // 640
inline constexpr int kBorderLeftDots = (kLineCharacters - kBlankEndCharacter) * kDotsPerCharacter;
inline constexpr int kBorderRightDots =
    (kTiming.horizontalBlankStart - kActiveCharacters) * kDotsPerCharacter;
inline constexpr int kBorderTopLines = kFrameLines - kBlankEndLine;
inline constexpr int kBorderBottomLines = kTiming.verticalBlankStart - kActiveLines;
static_assert(kActiveLines == 2 * hw::kScreenHeight && kActiveDots == 2 * hw::kScreenWidth);
static_assert(kBorderLeftDots == 16 && kBorderRightDots == 0 && kBorderTopLines == 8 &&
              kBorderBottomLines == 6);

// The fewest output rows a scan line may have for the look to be drawn.
inline constexpr int kMinRowsPerLine = 2;

// Where the crt look lies in an output of width x height.
struct TubeLayout {
  int rowsPerLine = 0;             // h; 0 when the look does not fit (h < 2)
  int x = 0, y = 0;                // the border's top left corner
  int width = 0, height = 0;       // the border's outer size
  int activeX = 0, activeY = 0;    // the active picture's top left corner
  int activeWidth = 0, activeHeight = 0;
};
TubeLayout LayoutTube(int width, int height);
inline int TubeRowsPerLine(int width, int height) { return LayoutTube(width, height).rowsPerLine; }
// The smallest output the look is drawn in (h = 2: 1094x828).
TubeLayout SmallestTube();
// The size of a screenshot in the look: the tube at h = 3 and nothing
// beyond it (1640x1242).
TubeLayout ScreenshotTube();

// The smallest output height at which the crt look is drawn with h rows a
// scan line (the width it then needs is LayoutTube's width).
constexpr int TubeHeight(int h) { return (kActiveLines + kBorderTopLines + kBorderBottomLines) * h; }

// The brightness of row j (0 ... h-1) of a scan line of h rows, in 256ths:
// the beam's spot, full at the line's first row and falling off below it,
// 256 cos^2(90 deg j / h) rounded to nearest. As a table (up to h = 8,
// every output up to 3312 rows; larger h are worked out by the formula):
//   h = 2: 256 128
//   h = 3: 256 192  64
//   h = 4: 256 219 128  37
//   h = 5: 256 232 168  88  24
//   h = 6: 256 239 192 128  64  17
//   h = 7: 256 243 208 156 100  48  13
//   h = 8: 256 246 219 177 128  79  37  10
int BeamFactor(int h, int j);

// What drawing the look at one output size keeps between frames.
struct TubeState {
  int width = 0, height = 0;
  TubeLayout layout;
  // The scaler's taps across the active width, as runs of columns.
  struct Run {
    uint16_t first, weight, count;
  };
  std::vector<Run> across;
  std::vector<uint8_t> row;  // one picture row scaled across
};

// The output rows [top, bottom) that picture rows [first, end) are drawn on:
// their scan lines, and with row 0 everything above them, with row 199
// everything below, so that rows [0, 200) are the whole output.
struct RowSpan {
  int top = 0, bottom = 0;
};
RowSpan TubeRows(const TubeLayout& layout, int height, int first, int end);

// The pixels the look is made of, in one format of 3 bytes (r, g, b) or 4
// bytes (any channel order) a pixel: the picture's 320 x 200 pixels, the
// overscan colour of each of its rows, and for 4-byte pixels the bits set
// in every pixel drawn (an alpha channel; black is these alone).
struct TubeSource {
  const uint8_t* pixels = nullptr;
  const uint8_t* border = nullptr;
  int bytesPerPixel = 3;
  uint32_t opaque = 0;
};

// Draws the crt look of picture rows [first, end) (TubeRows gives the rows
// written) into out, width x height pixels of the source's format, pitch
// bytes apart. Draws nothing when the look does not fit the size.
void DrawTube(const TubeSource& source, int first, int end, uint8_t* out, ptrdiff_t pitch,
              int width, int height, TubeState* state);

// The overscan colour of each picture row as 3 bytes r, g, b (the picture
// rule's expansion of DAC entry kOverscanIndex of the row's palette).
void OverscanRgb(const hw::Picture& picture, uint8_t* rgb);

// The whole crt look of a picture as width x height RGB24 pixels (rgb holds
// width * height * 3 bytes). Nothing is drawn when the look does not fit.
void TubeFrameRgb(const hw::Picture& picture, int width, int height, uint8_t* rgb,
                  TubeState* state);

// A picture in a look as width x height RGB24 pixels, for the sized outputs
// of the capture: flat is the window's letterbox and scaler, crt the tube.
// What a frame before left in rgb and in the state is kept: only the output
// rows of picture rows that changed since (pixels, palette or overscan
// colour) are drawn again, so that a still picture costs one comparison.
// The crt look needs a size it fits (TubeRowsPerLine > 0).
struct LookFrame {
  Look look = Look::kFlat;
  int width = 0, height = 0;
  bool drawn = false;              // rgb holds the frame of shown
  std::unique_ptr<hw::Picture> shown;
  std::vector<uint8_t> source;     // shown's 320x200 RGB
  std::vector<uint8_t> border;     // its rows' overscan colours
  TubeState tube;
  std::vector<uint32_t> frame;  // flat: the frame before it becomes RGB
};
void DrawLookRgb(const hw::Picture& picture, uint8_t* rgb, LookFrame* frame);

}  // namespace present
