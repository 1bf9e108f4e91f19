// The opening picture: the group's emblem over bands of colour.
#include "palette.h"
#include "pictures.h"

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

  // The emblem: a gold ring around a big K, with a star above.
  const int cx = 160, cy = 66;
  OutlinedEllipse(c, cx, cy, 30, 30, kGold, kBlack, 2);
  FillEllipse(c, cx, cy, 24, 24, kLogoBand2);
  FillRect(c, cx - 30, cy - 1, cx - 24, cy + 1, kGoldDark);
  FillRect(c, cx + 24, cy - 1, cx + 30, cy + 1, kGoldDark);
  DrawOutlinedText(c, cx - 12, cy - 17, "K", 5, 5, kGoldLight, kBlack, 2, 2);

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
  const Point twinkles[] = {{112, 40}, {206, 52}, {100, 84}, {222, 90}, {128, 20}, {196, 24}};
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
