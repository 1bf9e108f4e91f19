/*
 * Turns a screen picture into a frame of 32-bit pixels at a requested size, either scaled with
 * bars around it or drawn with the tube look. MakeFrame picks the way; both convert the picture to
 * RGB bytes, pack those into output pixels and write the result into the caller's buffer. The
 * buffers in between and the scaling state are kept per thread and reused from frame to frame.
 * FrameToRgb unpacks a finished frame into bytes.
 */
#include "frame.h"

#include <memory>

#include "geometry.h"
#include "look.h"
#include "scaler.h"

namespace present {
namespace {

// The picture as 32-bit pixels, and the scaling of the last size asked
// for; one of each per thread that makes frames (the capture encodes on
// several), made at its first frame.
struct FrameWork {
  uint8_t rgb[hw::kRgbFrameBytes];
  uint32_t packed[hw::kScreenWidth * hw::kScreenHeight];
  ScaleState scaling;
  uint32_t border[hw::kScreenHeight];  // each row's overscan colour, as output pixels
  TubeState tube;
};

// The reference belongs to the calling thread, and its next frame overwrites the pixels held
// there.
FrameWork& Work() {
  thread_local std::unique_ptr<FrameWork> work;
  if (!work) work = std::make_unique<FrameWork>();
  return *work;
}

void FillRect(uint32_t* out, int pitch, int x, int y, int w, int h, uint32_t pixel) {
  for (int row = y; row < y + h; ++row) {
    // The pitch counts bytes, so the row step is taken on a byte pointer and x is added in pixels:
    // with pitch 1280, row 2 and x 3 give byte 2560 + 12.
    uint32_t* line = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                                 static_cast<size_t>(row) * pitch) + x;
    for (int i = 0; i < w; ++i) line[i] = pixel;
  }
}

}  // namespace

void MakePicturePixels(const hw::Picture& picture, int width, int height, uint32_t* out,
                       int pitch) {
  if (width <= 0 || height <= 0) return;
  FrameWork& work = Work();
  hw::PictureToRgb(picture, work.rgb);
  for (int i = 0; i < hw::kScreenWidth * hw::kScreenHeight; ++i)
    work.packed[i] = OutputPixel(work.rgb[3 * i], work.rgb[3 * i + 1], work.rgb[3 * i + 2]);
  ScalePicture(work.packed, hw::kScreenWidth, hw::kScreenHeight, out, pitch, width, height,
               &work.scaling);
}

// The tube at the frame's size, from the picture's pixels and each row's
// overscan colour as output pixels.
void MakeTube(const hw::Picture& picture, int width, int height, uint32_t* out, int pitch) {
  // No size check here: MakeFrame has already turned empty sizes away.
  FrameWork& work = Work();
  hw::PictureToRgb(picture, work.rgb);
  for (int i = 0; i < hw::kScreenWidth * hw::kScreenHeight; ++i)
    work.packed[i] = OutputPixel(work.rgb[3 * i], work.rgb[3 * i + 1], work.rgb[3 * i + 2]);
  uint8_t border[3 * hw::kScreenHeight];
  OverscanRgb(picture, border);
  for (int r = 0; r < hw::kScreenHeight; ++r)
    work.border[r] = OutputPixel(border[3 * r], border[3 * r + 1], border[3 * r + 2]);
  DrawTube({reinterpret_cast<const uint8_t*>(work.packed),
            reinterpret_cast<const uint8_t*>(work.border), 4, kBarPixel},
           0, hw::kScreenHeight, reinterpret_cast<uint8_t*>(out), pitch, width, height, &work.tube);
}

void MakeFrame(const hw::Picture& picture, int width, int height, uint32_t* out, int pitch,
               Look look) {
  if (width <= 0 || height <= 0) return;
  if (DrawsTube(look, width, height)) {
    MakeTube(picture, width, height, out, pitch);
    return;
  }
  const Rect shown = LetterboxRect(width, height);
  for (const Rect& bar : BarsAround(width, height).bar)
    FillRect(out, pitch, bar.x, bar.y, bar.w, bar.h, kBarPixel);
  // With the whole frame's pitch, the picture is scaled straight into its place between the bars.
  uint32_t* corner = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                                 static_cast<size_t>(shown.y) * pitch) + shown.x;
  MakePicturePixels(picture, shown.w, shown.h, corner, pitch);
}

void FrameToRgb(const uint32_t* frame, int width, int height, uint8_t* rgb) {
  // Rows must follow each other without padding, as no pitch is taken; rgb needs three bytes per
  // pixel.
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; ++i) {
    // The top byte is dropped: 0xFF123456 becomes 0x12, 0x34, 0x56.
    rgb[3 * i] = static_cast<uint8_t>(frame[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(frame[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(frame[i]);
  }
}

}  // namespace present
