// A small indexed drawing surface for the show's source art: flat fills,
// clean outlines and block lettering, which is what the GIF slots reward.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace art {

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

struct Point {
  int x;
  int y;
};

Canvas MakeCanvas(int width, int height, uint8_t colour);
void Plot(Canvas& c, int x, int y, uint8_t colour);
uint8_t At(const Canvas& c, int x, int y);
// Inclusive corners.
void FillRect(Canvas& c, int x0, int y0, int x1, int y1, uint8_t colour);
void FrameRect(Canvas& c, int x0, int y0, int x1, int y1, uint8_t colour);
void Line(Canvas& c, int x0, int y0, int x1, int y1, uint8_t colour);
void ThickLine(Canvas& c, int x0, int y0, int x1, int y1, int radius, uint8_t colour);
void FillEllipse(Canvas& c, int cx, int cy, int rx, int ry, uint8_t colour);
// Filled ellipse with a ring of outline colour `width` pixels thick.
void OutlinedEllipse(Canvas& c, int cx, int cy, int rx, int ry, uint8_t fill, uint8_t outline,
                     int width = 1);
// A box with corners rounded to radius r: few distinct rows, so it costs
// little in a GIF slot where an ellipse would cost a new row every row.
void FillRoundBox(Canvas& c, int x0, int y0, int x1, int y1, int r, uint8_t colour);
void FillPolygon(Canvas& c, const std::vector<Point>& points, uint8_t colour);
// Every pixel of colour `inside` next to one of another colour (outside the
// shape) becomes `edge`; gives cartoon outlines to shapes drawn in a temporary
// colour. Only pixels whose neighbour is `against` count as the shape's edge.
void OutlineAgainst(Canvas& c, uint8_t inside, uint8_t against, uint8_t edge);
// Replaces every pixel of colour from with to.
void Recolour(Canvas& c, uint8_t from, uint8_t to);
// Copies src onto dst at (x, y), leaving out pixels of colour skip.
void Blit(Canvas& dst, const Canvas& src, int x, int y, int skip = -1);
Canvas MirrorX(const Canvas& src);

// Block lettering from a 5x7 font of our own; each font pixel becomes a
// scaleX x scaleY block, letters `gap` font pixels apart.
int TextWidth(const std::string& text, int scaleX, int gap = 1);
void DrawText(Canvas& c, int x, int y, const std::string& text, int scaleX, int scaleY,
              uint8_t colour, int gap = 1);
// Text with a solid outline of `border` pixels and an optional drop shadow.
void DrawOutlinedText(Canvas& c, int x, int y, const std::string& text, int scaleX, int scaleY,
                      uint8_t colour, uint8_t outline, int border, int shadow = 0, int gap = 1);

}  // namespace art
