/*
 * Draws shapes, text and copies of other canvases into a canvas of one palette index per pixel,
 * stored row by row. The shape and text routines, and the copying of one canvas onto another, end
 * in Plot, which drops whatever falls outside, so callers may draw partly off the canvas. Larger
 * shapes are built from smaller ones: thick lines from ellipses, letters from rectangles, outlined
 * text from repeated plain text. Nothing is blended, so later calls cover earlier ones and the
 * order of drawing decides what stays visible.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace art {

// The width is widened to size_t before the multiplication, so the pixel count is not computed in
// int. Neither dimension may be negative.
Canvas MakeCanvas(int width, int height, uint8_t colour) {
  return Canvas{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, colour)};
}

// Both coordinates are tested, not just the index: on a canvas 320 wide, (-1, 1) would otherwise
// give index 319 and colour the end of the row above.
void Plot(Canvas& c, int x, int y, uint8_t colour) {
  if (x >= 0 && y >= 0 && x < c.width && y < c.height)
    c.pixels[static_cast<size_t>(y) * c.width + x] = colour;
}

// Outside coordinates read the nearest border pixel, unlike Plot, which ignores them. The canvas
// must have at least one pixel, since clamp needs a range that is not empty.
uint8_t At(const Canvas& c, int x, int y) {
  x = std::clamp(x, 0, c.width - 1);
  y = std::clamp(y, 0, c.height - 1);
  return c.pixels[static_cast<size_t>(y) * c.width + x];
}

// Both corners belong to the rectangle and may come in either order: rows 0 to 12 are 13 rows.
void FillRect(Canvas& c, int x0, int y0, int x1, int y1, uint8_t colour) {
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Plot(c, x, y, colour);
}

// The corners must be in order here. With x0 greater than x1 the horizontal sides are not drawn,
// and likewise the vertical ones for y.
void FrameRect(Canvas& c, int x0, int y0, int x1, int y1, uint8_t colour) {
  for (int x = x0; x <= x1; ++x) {
    Plot(c, x, y0, colour);
    Plot(c, x, y1, colour);
  }
  for (int y = y0; y <= y1; ++y) {
    Plot(c, x0, y, colour);
    Plot(c, x1, y, colour);
  }
}

// Bresenham's algorithm for all directions, both ends included. dy is kept negative so that err
// can weigh the two axes against each other. From (0, 0) to (3, 1), err starts at 2 and the pixels
// are (0, 0), (1, 0), (2, 1) and (3, 1).
void Line(Canvas& c, int x0, int y0, int x1, int y1, uint8_t colour) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Plot(c, x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    // Taken once, before err changes, so that both tests judge the same position. When both hold,
    // the step is diagonal.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// Stamps a disc at each step along the longer axis, so neighbouring centres are at most one pixel
// apart in x and y and leave no gaps. Radius 0 stamps single pixels.
void ThickLine(Canvas& c, int x0, int y0, int x1, int y1, int radius, uint8_t colour) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; ++i) {
    // Equal end points give 0 steps; the test avoids dividing by zero and leaves one disc.
    // Multiplying before dividing makes the last step land exactly on the end point.
    const int x = steps ? x0 + (x1 - x0) * i / steps : x0;
    const int y = steps ? y0 + (y1 - y0) * i / steps : y0;
    FillEllipse(c, x, y, radius, radius, colour);
  }
}

void FillEllipse(Canvas& c, int cx, int cy, int rx, int ry, uint8_t colour) {
  if (rx <= 0 || ry <= 0) {
    // A radius of 0 or less would spoil the division below, so the ellipse shrinks to a straight
    // line or a single pixel.
    FillRect(c, cx - std::max(rx, 0), cy - std::max(ry, 0), cx + std::max(rx, 0),
             cy + std::max(ry, 0), colour);
    return;
  }
  for (int dy = -ry; dy <= ry; ++dy) {
    for (int dx = -rx; dx <= rx; ++dx) {
      // Inside when (dx/rx)^2 + (dy/ry)^2 <= 1, with a half-pixel allowance
      // so small circles come out round.
      const double fx = (std::abs(dx) - 0.3) / (rx + 0.2), fy = (std::abs(dy) - 0.3) / (ry + 0.2);
      // The centre row and column count as distance 0, because the allowance would make them
      // negative and squaring would hide the sign. With both radii 2, (2, 1) gives about 0.70 and
      // is drawn, but (2, 2) gives about 1.19 and is not: a 5 by 5 square without its corners.
      if ((std::abs(dx) == 0 || fx <= 0 ? 0 : fx * fx) +
              (std::abs(dy) == 0 || fy <= 0 ? 0 : fy * fy) <=
          1.0)
        Plot(c, cx + dx, cy + dy, colour);
    }
  }
}

// The larger ellipse must come first, as the inner one then covers all but a rim about width
// pixels thick.
void OutlinedEllipse(Canvas& c, int cx, int cy, int rx, int ry, uint8_t fill, uint8_t outline,
                     int width) {
  FillEllipse(c, cx, cy, rx + width, ry + width, outline);
  FillEllipse(c, cx, cy, rx, ry, fill);
}

void FillRoundBox(Canvas& c, int x0, int y0, int x1, int y1, int r, uint8_t colour) {
  for (int y = y0; y <= y1; ++y) {
    const int fromEdge = std::min(y - y0, y1 - y);
    int inset = 0;
    if (fromEdge < r) {
      // The height of the row's centre above the corner circle's centre, from which Pythagoras
      // gives the inset. With r = 7 the outermost row has d = 6.5 and is inset by 4 pixels; the
      // row with d = 0.5 is not inset.
      const double d = r - fromEdge - 0.5;
      inset = static_cast<int>(r - std::sqrt(std::max(0.0, r * r - d * d)) + 0.5);
    }
    for (int x = x0 + inset; x <= x1 - inset; ++x) Plot(c, x, y, colour);
  }
}

// Fills by the even-odd rule: each row is cut by the edges, and the spans between the first and
// second cut, third and fourth and so on are coloured. The last point joins back to the first, so
// it need not be repeated.
void FillPolygon(Canvas& c, const std::vector<Point>& points, uint8_t colour) {
  if (points.size() < 3) return;
  int top = points[0].y, bottom = points[0].y;
  for (const Point& p : points) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  for (int y = top; y <= bottom; ++y) {
    // Sample at the row's centre so that edges are symmetric.
    const double sy = y + 0.5;
    std::vector<double> cuts;
    for (size_t i = 0; i < points.size(); ++i) {
      // Vertices have whole coordinates and the sample lies halfway between, so no cut falls on a
      // vertex. A horizontal edge never passes the test, which also keeps the division from
      // meeting zero.
      const Point a = points[i], b = points[(i + 1) % points.size()];
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
        cuts.push_back(a.x + (sy - a.y) * (b.x - a.x) / double(b.y - a.y));
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); i += 2) {
      const int x0 = static_cast<int>(cuts[i] + 0.5), x1 = static_cast<int>(cuts[i + 1] + 0.5);
      for (int x = x0; x <= x1; ++x) Plot(c, x, y, colour);
    }
  }
}

void OutlineAgainst(Canvas& c, uint8_t inside, uint8_t against, uint8_t edge) {
  // Neighbours are judged on a copy. If edge and against are the same colour, pixels changed
  // earlier in the scan would otherwise count as against, and the rim would spread through the
  // whole area.
  const Canvas before = c;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      if (At(before, x, y) != inside) continue;
      // Only the four direct neighbours count, so a pixel that touches the other colour just at a
      // corner keeps its own. The canvas border is not a rim.
      const bool rim = (x > 0 && At(before, x - 1, y) == against) ||
                       (x + 1 < c.width && At(before, x + 1, y) == against) ||
                       (y > 0 && At(before, x, y - 1) == against) ||
                       (y + 1 < c.height && At(before, x, y + 1) == against);
      if (rim) Plot(c, x, y, edge);
    }
}

void Recolour(Canvas& c, uint8_t from, uint8_t to) {
  std::replace(c.pixels.begin(), c.pixels.end(), from, to);
}

void Blit(Canvas& dst, const Canvas& src, int x, int y, int skip) {
  for (int sy = 0; sy < src.height; ++sy)
    for (int sx = 0; sx < src.width; ++sx) {
      const uint8_t p = src.pixels[static_cast<size_t>(sy) * src.width + sx];
      // skip is an int, so a value outside 0 to 255, such as -1, matches no pixel and copies
      // everything.
      if (p != skip) Plot(dst, x + sx, y + sy, p);
    }
}

Canvas MirrorX(const Canvas& src) {
  Canvas out = src;
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      out.pixels[static_cast<size_t>(y) * src.width + x] =
          src.pixels[static_cast<size_t>(y) * src.width + (src.width - 1 - x)];
  return out;
}

namespace {

// 5x7 capitals, digits and a few signs, drawn for this show.
const std::map<char, const char*>& Glyphs() {
  // clang-format off
  static const std::map<char, const char*> glyphs = {
      {'A', " ### " "#   #" "#   #" "#####" "#   #" "#   #" "#   #"},
      {'B', "#### " "#   #" "#   #" "#### " "#   #" "#   #" "#### "},
      {'C', " ### " "#   #" "#    " "#    " "#    " "#   #" " ### "},
      {'D', "#### " "#   #" "#   #" "#   #" "#   #" "#   #" "#### "},
      {'E', "#####" "#    " "#    " "#### " "#    " "#    " "#####"},
      {'F', "#####" "#    " "#    " "#### " "#    " "#    " "#    "},
      {'G', " ### " "#   #" "#    " "# ###" "#   #" "#   #" " ####"},
      {'H', "#   #" "#   #" "#   #" "#####" "#   #" "#   #" "#   #"},
      {'I', "#####" "  #  " "  #  " "  #  " "  #  " "  #  " "#####"},
      {'J', "    #" "    #" "    #" "    #" "#   #" "#   #" " ### "},
      {'K', "#   #" "#  # " "# #  " "##   " "# #  " "#  # " "#   #"},
      {'L', "#    " "#    " "#    " "#    " "#    " "#    " "#####"},
      {'M', "#   #" "## ##" "# # #" "#   #" "#   #" "#   #" "#   #"},
      {'N', "#   #" "##  #" "# # #" "#  ##" "#   #" "#   #" "#   #"},
      {'O', " ### " "#   #" "#   #" "#   #" "#   #" "#   #" " ### "},
      {'P', "#### " "#   #" "#   #" "#### " "#    " "#    " "#    "},
      {'Q', " ### " "#   #" "#   #" "#   #" "# # #" "#  # " " ## #"},
      {'R', "#### " "#   #" "#   #" "#### " "# #  " "#  # " "#   #"},
      {'S', " ####" "#    " "#    " " ### " "    #" "    #" "#### "},
      {'T', "#####" "  #  " "  #  " "  #  " "  #  " "  #  " "  #  "},
      {'U', "#   #" "#   #" "#   #" "#   #" "#   #" "#   #" " ### "},
      {'V', "#   #" "#   #" "#   #" "#   #" "#   #" " # # " "  #  "},
      {'W', "#   #" "#   #" "#   #" "#   #" "# # #" "## ##" "#   #"},
      {'X', "#   #" "#   #" " # # " "  #  " " # # " "#   #" "#   #"},
      {'Y', "#   #" "#   #" " # # " "  #  " "  #  " "  #  " "  #  "},
      {'Z', "#####" "    #" "   # " "  #  " " #   " "#    " "#####"},
      {'0', " ### " "#   #" "#  ##" "# # #" "##  #" "#   #" " ### "},
      {'1', "  #  " " ##  " "  #  " "  #  " "  #  " "  #  " " ### "},
      {'2', " ### " "#   #" "    #" "  ## " " #   " "#    " "#####"},
      {'3', " ### " "#   #" "    #" "  ## " "    #" "#   #" " ### "},
      {'4', "   # " "  ## " " # # " "#  # " "#####" "   # " "   # "},
      {'5', "#####" "#    " "#### " "    #" "    #" "#   #" " ### "},
      {'6', " ### " "#    " "#    " "#### " "#   #" "#   #" " ### "},
      {'7', "#####" "    #" "   # " "  #  " " #   " " #   " " #   "},
      {'8', " ### " "#   #" "#   #" " ### " "#   #" "#   #" " ### "},
      {'9', " ### " "#   #" "#   #" " ####" "    #" "    #" " ### "},
      {'!', "  #  " "  #  " "  #  " "  #  " "  #  " "     " "  #  "},
      {'?', " ### " "#   #" "    #" "  ## " "  #  " "     " "  #  "},
      {'.', "     " "     " "     " "     " "     " "     " "  #  "},
      {'-', "     " "     " "     " " ### " "     " "     " "     "},
      {' ', "     " "     " "     " "     " "     " "     " "     "},
  };
  // clang-format on
  return glyphs;
}

}  // namespace

// The gap after the last letter is not counted: two letters at scale 2 with gap 1 are 2 * 6 * 2 -
// 2 = 22 wide. Empty text returns early, as the formula would go negative for a positive gap.
int TextWidth(const std::string& text, int scaleX, int gap) {
  if (text.empty()) return 0;
  return static_cast<int>(text.size()) * (5 + gap) * scaleX - gap * scaleX;
}

void DrawText(Canvas& c, int x, int y, const std::string& text, int scaleX, int scaleY,
              uint8_t colour, int gap) {
  for (char ch : text) {
    // A character without a glyph, such as a lower-case letter, draws nothing but still advances
    // x, so the width stays what TextWidth says.
    const auto found = Glyphs().find(ch);
    if (found != Glyphs().end()) {
      const std::string rows = found->second;
      // A glyph is 7 rows of 5 characters in one string, so row 3 starts at index 15. Each '#'
      // becomes a block of scaleX by scaleY pixels; the - 1 is there because FillRect includes its
      // far corner.
      for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 5; ++k)
          if (static_cast<size_t>(r * 5 + k) < rows.size() && rows[r * 5 + k] == '#')
            FillRect(c, x + k * scaleX, y + r * scaleY, x + (k + 1) * scaleX - 1,
                     y + (r + 1) * scaleY - 1, colour);
    }
    x += (5 + gap) * scaleX;
  }
}

// Repeats the text at every offset within border, once for each shadow step down and to the right
// and once in place. Border 1 and shadow 2 take 27 drawings in the outline colour and one in the
// text's own. The result reaches border pixels beyond the plain text at the left and top, and
// border + shadow at the right and bottom.
void DrawOutlinedText(Canvas& c, int x, int y, const std::string& text, int scaleX, int scaleY,
                      uint8_t colour, uint8_t outline, int border, int shadow, int gap) {
  for (int s = shadow; s >= 1; --s)
    for (int dy = -border; dy <= border; ++dy)
      for (int dx = -border; dx <= border; ++dx)
        DrawText(c, x + dx + s, y + dy + s, text, scaleX, scaleY, outline, gap);
  for (int dy = -border; dy <= border; ++dy)
    for (int dx = -border; dx <= border; ++dx)
      DrawText(c, x + dx, y + dy, text, scaleX, scaleY, outline, gap);
  // Has to come last, since the outline copies overlap the letters themselves.
  DrawText(c, x, y, text, scaleX, scaleY, colour, gap);
}

}  // namespace art
