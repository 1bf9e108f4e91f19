// The opening picture: the group's emblem, a cut gem, over bands of colour.
#include "palette.h"
#include "drawings.h"

namespace art {
namespace {

// A bar of colour bands that brightens towards its middle row, the way a
// raster bar does; each band is `rows` rows of one colour.
void RasterBar(Canvas& c, int top, int rows) {
  const uint8_t bands[] = {kLogoBand1, kLogoBand2, kLogoBand3, kLogoBand4, kLogoBand5,
                           kLogoBand6, kLogoBand7, kLogoBand8, kLogoBand7, kLogoBand6,
                           kLogoBand5, kLogoBand4, kLogoBand3, kLogoBand2, kLogoBand1};
  int y = top;
  for (uint8_t band : bands) {
    FillRect(c, 0, y, c.width - 1, y + rows - 1, band);
    y += rows;
  }
}

}  // namespace

Canvas DrawOpening() {
  Canvas c = MakeCanvas(320, 200, kLogoBack);
  RasterBar(c, 2, 2);
  RasterBar(c, 168, 2);

  // The emblem: a cut gem, the mineral the group is named after, with a
  // gold K set in its table facet.
  const int cx = 160, top = 38;
  const Point crownL = {cx - 44, top + 16}, crownR = {cx + 44, top + 16};
  const Point tableL = {cx - 24, top}, tableR = {cx + 24, top};
  const Point tip = {cx, top + 62};
  FillPolygon(c,
              {{tableL.x - 2, tableL.y - 2},
               {tableR.x + 2, tableR.y - 2},
               {crownR.x + 3, crownR.y},
               {tip.x, tip.y + 4},
               {crownL.x - 3, crownL.y}},
              kBlack);
  // Crown facets, light from the upper left.
  FillPolygon(c, {tableL, {cx, top}, {cx - 16, crownL.y}, crownL}, kLogoBand6);
  FillPolygon(c, {{cx, top}, tableR, crownR, {cx + 16, crownR.y}}, kLogoBand4);
  FillPolygon(c, {{cx, top}, {cx + 16, crownR.y}, {cx - 16, crownL.y}}, kLogoBand5);
  // Pavilion facets down to the tip.
  FillPolygon(c, {{crownL.x, crownL.y + 1}, {cx - 16, crownL.y + 1}, tip}, kLogoBand3);
  FillPolygon(c, {{cx - 16, crownL.y + 1}, {cx + 16, crownR.y + 1}, tip}, kLogoBand4);
  FillPolygon(c, {{cx + 16, crownR.y + 1}, {crownR.x, crownR.y + 1}, tip}, kLogoBand2);
  FillRect(c, crownL.x, crownL.y, crownR.x, crownL.y, kLogoBand8);
  // A glint on the light facet.
  FillRect(c, cx - 26, top + 4, cx - 22, top + 4, kWhite);
  FillRect(c, cx - 24, top + 2, cx - 24, top + 6, kWhite);
  DrawOutlinedText(c, cx - 12, top + 21, "K", 5, 4, kGoldLight, kBlack, 2, 2);

  // The name, in gold with a lighter upper half.
  const std::string name = "KRANDOLITE";
  const int w = TextWidth(name, 5);
  const int x = (320 - w) / 2, y = 110;
  DrawOutlinedText(c, x, y, name, 5, 6, kGold, kBlack, 2, 3);
  Canvas light = c;
  DrawText(light, x, y, name, 5, 6, kGoldLight);
  for (int yy = y; yy < y + 18; ++yy)
    for (int xx = x; xx < x + w; ++xx)
      if (At(light, xx, yy) == kGoldLight && At(c, xx, yy) == kGold) Plot(c, xx, yy, kGoldLight);
  // Twinkles around the emblem.
  const Point twinkles[] = {{100, 48}, {220, 58}, {96, 92}, {226, 94}, {126, 40}, {200, 42}};
  for (int i = 0; i < 6; ++i) {
    const Point t = twinkles[i];
    const int r = i < 4 ? 4 : 2;
    FillRect(c, t.x - r, t.y, t.x + r, t.y, kGoldLight);
    FillRect(c, t.x, t.y - r, t.x, t.y + r, kGoldLight);
    Plot(c, t.x, t.y, kWhite);
  }
  // A thin underline in the bar's colours.
  FillRect(c, x, y + 50, x + w - 1, y + 51, kLogoBand6);
  return c;
}

}  // namespace art
