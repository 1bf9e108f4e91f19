// The output pixels of a frame made from a picture: the one place where a
// refresh's picture becomes what a window, the page, a screenshot or a
// capture of a given size shows. Every platform and every sized output
// calls it, so that a change to how the picture looks is made here once.
//
// A frame is width x height 32-bit pixels 0xAARRGGBB with AA = 0xff (SDL's
// ARGB8888; the bytes b, g, r, a of a Win32 DIB on a little-endian
// machine). The picture fills the letterbox (the largest centred 4:3
// rectangle, geometry.h), scaled to it by the window's scaler (scaler.h):
// every picture pixel a block of whole output pixels, blended with its
// neighbour only in the one column or row where a block boundary falls
// inside an output pixel, none at a whole multiple (1600x1200: each pixel
// 5 x 6). The bars around it are black.
//
// The picture brings everything a look may need: its rows, each row's
// palette, and so the overscan colour (DAC entry 0) of every row. In the
// crt look (look.h) the frame is the tube instead: scan lines, the border
// in the overscan colour, black beyond; where the size has no room for its
// scan lines (TubeRowsPerLine is 0) the frame is flat.
//
// Safe to call from several threads at once (each keeps its own scaling
// state).
#pragma once

#include <cstdint>

#include "hw/picture.h"
#include "look.h"

namespace present {

// The bars' colour: black, opaque.
inline constexpr uint32_t kBarPixel = 0xff000000u;

// An opaque output pixel of 8-bit r, g, b.
constexpr uint32_t OutputPixel(uint8_t r, uint8_t g, uint8_t b) {
  return 0xff000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | uint32_t{b};
}

// Makes the frame: width x height pixels at out, rows pitch bytes apart
// (pitch >= 4 * width), the picture in its letterbox, black bars around;
// or in the crt look, the tube.
void MakeFrame(const hw::Picture& picture, int width, int height, uint32_t* out, int pitch,
               Look look = Look::kFlat);

// Whether a frame of that size in that look is drawn as the tube (crt with
// room for its scan lines) rather than flat.
inline bool DrawsTube(Look look, int width, int height) {
  return look == Look::kCrt && TubeRowsPerLine(width, height) > 0;
}

// The picture alone scaled to width x height (no letterbox, no bars): for
// an output that places the letterbox itself (a texture of the letterbox's
// size drawn into a window). MakeFrame fills its letterbox with these
// pixels.
void MakePicturePixels(const hw::Picture& picture, int width, int height, uint32_t* out,
                       int pitch);

// A frame as 8-bit r, g, b bytes (width * height * 3): what a PNG of the
// frame holds.
void FrameToRgb(const uint32_t* frame, int width, int height, uint8_t* rgb);

}  // namespace present
