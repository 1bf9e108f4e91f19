// A window's frame kept up to date refresh by refresh: each refresh costs
// only the rows whose colours changed since the frame on screen.
//
// The picture on screen is kept twice over: as it came (its palette
// indices and palettes) and as the output pixels of frame.h. A new refresh is compared row by row
// with it, and only a row whose indices or palette differ is converted;
// a row converted to the colours it already had (a palette entry no pixel
// uses changed) is no change. The changed picture rows map to a run of
// window rows through the scaler (scaler.h), which is all a backend has
// to draw and send to the screen; no change, nothing to present.
#pragma once

#include <cstdint>

#include "frame.h"
#include "hw/picture.h"
#include "row_band.h"
#include "scaler.h"

namespace present {

struct ShownPicture {
  bool valid = false;  // false: nothing shown yet
  hw::Picture picture;
  uint32_t pixels[hw::kScreenWidth * hw::kScreenHeight];
  uint32_t overscan[hw::kScreenHeight];  // each row's overscan colour (look.h)
};

// Brings shown to picture and returns the picture rows whose pixels
// changed: every row when nothing was shown. With borderChanged, also the
// rows whose overscan colour changed.
RowBand UpdateShownPicture(const hw::Picture& picture, ShownPicture* shown,
                           RowBand* borderChanged = nullptr);

// What a window keeps between its frames.
struct WindowFrame {
  ShownPicture shown;
  ScaleState scaling;
  TubeState tube;
};

// Brings a width x height frame at out (rows pitch bytes apart) to
// picture: the picture in its letterbox (geometry.h), black bars around.
// Unless fresh, out holds the frame this state made last, at the same
// size; then only the rows that show a change are written. Fresh (a new
// or resized window surface), the whole frame is. Returns the frame's
// rows written.
RowBand UpdateWindowFrame(const hw::Picture& picture, int width, int height, uint32_t* out, int pitch,
                          bool fresh, WindowFrame* frame);

// The same in the crt look (look.h): the tube, black beyond, where the
// size has room for it (DrawsTube); the rows a refresh changes are those
// of the picture rows whose pixels or overscan colour changed.
RowBand UpdateTubeFrame(const hw::Picture& picture, int width, int height, uint32_t* out, int pitch,
                        bool fresh, WindowFrame* frame);

// The same for the picture alone scaled to width x height, no bars (a
// texture of the letterbox's size).
RowBand UpdatePictureFrame(const hw::Picture& picture, int width, int height, uint32_t* out, int pitch,
                           bool fresh, WindowFrame* frame);

}  // namespace present
