#include "palette.h"

#include "hw/picture.h"

namespace art {
namespace {

struct Entry {
  uint8_t index;
  uint8_t red, green, blue;  // 6-bit, as shown after the fades
};

constexpr Entry kColours[] = {
    {kBlack, 0, 0, 0},         {kWhite, 63, 63, 63},       {kGreyLight, 46, 46, 50},
    {kGrey, 33, 33, 38},       {kGreyDark, 18, 18, 22},    {kNight, 3, 4, 14},
    {kBlue, 12, 20, 46},       {kSkyBlue, 36, 48, 63},     {kText, 63, 63, 46},
    {kYellow, 63, 56, 0},      {kOrange, 63, 36, 0},       {kRed, 56, 8, 8},
    {kSkin, 46, 28, 18},       {kSkinShade, 36, 20, 12},   {kDarkBrown, 22, 12, 4},
    {kGreen, 12, 46, 12},      {kPink, 63, 38, 50},        {kHair, 24, 14, 6},
    {kDenim, 18, 26, 46},      {kDenimDark, 10, 14, 29},   {kScreenDark, 4, 6, 16},
    {kWallDark, 8, 7, 14},     {kWall, 14, 12, 22},        {kTable, 30, 20, 12},
    {kTableDark, 18, 12, 7},   {kMonitorGlow, 10, 20, 42}, {kSkyMid, 6, 8, 24},
    {kSkyLow, 12, 12, 34},     {kHallWall, 26, 26, 32},    {kHallShade, 16, 16, 22},
    {kWindowLit, 63, 54, 24},  {kRoad, 12, 12, 14},        {kRoadLine, 50, 50, 40},
    {kGrass, 6, 18, 8},        {kTreeDark, 3, 12, 6},      {kBannerRed, 50, 6, 10},
    {kPaleYellow, 63, 60, 40}, {kShirt2, 12, 40, 20},      {kShirt3, 46, 18, 50},
    {kCanopyA, 63, 63, 63},    {kCanopyB, 63, 20, 10},     {kLogoBack, 2, 2, 8},
    {kLogoBand1, 8, 2, 16},    {kLogoBand2, 16, 4, 26},    {kLogoBand3, 26, 6, 36},
    {kLogoBand4, 38, 10, 44},  {kLogoBand5, 50, 18, 46},   {kLogoBand6, 60, 28, 40},
    {kLogoBand7, 63, 40, 32},  {kLogoBand8, 63, 54, 28},   {kGold, 63, 48, 8},
    {kGoldDark, 44, 26, 2},    {kGoldLight, 63, 62, 36},  {kGinger, 44, 20, 6},   {kFloor, 22, 18, 14},
    {kAisle, 22, 18, 14},      {kSheet, 63, 0, 63},        {kCrosshair, 63, 63, 63},
};

// A component that should end at v: values 1 ... 29 are stored two units
// higher because each of the show's two fades leaves them one unit low; 30
// and 31 cannot be reached that way and are taken as 32.
constexpr uint8_t Stored6(uint8_t v) {
  if (v == 0 || v >= 32) return v;
  return v >= 30 ? 32 : static_cast<uint8_t>(v + 2);
}

}  // namespace

std::vector<uint8_t> MasterPalette() {
  std::vector<uint8_t> table(256 * 3, 0);
  for (const Entry& e : kColours) {
    table[e.index * 3] = hw::ExpandComponent(Stored6(e.red));
    table[e.index * 3 + 1] = hw::ExpandComponent(Stored6(e.green));
    table[e.index * 3 + 2] = hw::ExpandComponent(Stored6(e.blue));
  }
  return table;
}

}  // namespace art
