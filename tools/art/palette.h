// The master palette of the show's pictures. Every picture uses these
// indices; the second picture carries the table into the DAC and the show
// keeps it to the end.
#pragma once

#include <cstdint>
#include <vector>

#include "show/choreography.h"

namespace art {

enum Colour : uint8_t {
  kBlack = 0,  // also the closing scroller's background, kept in blackouts
  kWhite = 1,
  kGreyLight = 2,
  kGrey = 3,
  kGreyDark = 4,
  kNight = 5,
  kBlue = 7,
  kSkyBlue = 8,
  kText = choreography::kTextColor,  // every text of the show
  kYellow = 11,
  kOrange = 12,
  kRed = 13,
  kSkin = 15,
  kSkinShade = 16,
  kDarkBrown = 18,
  kGreen = 19,
  kPink = 22,
  kHair = 23,
  kDenim = 24,
  kDenimDark = 25,
  kScreenDark = 26,  // the hall's projection screen, under the texts
  kWallDark = 27,
  kWall = 28,
  kTable = 29,
  kTableDark = 30,
  kMonitorGlow = 32,
  kSkyMid = 33,
  kSkyLow = 34,
  kHallWall = 35,
  kHallShade = 36,
  kWindowLit = 37,
  kRoad = 38,
  kRoadLine = 39,
  kGrass = 40,
  kTreeDark = 41,
  kBannerRed = 42,
  kPaleYellow = 43,
  kShirt2 = 45,
  kShirt3 = 46,
  kCanopyA = 47,
  kCanopyB = 48,
  kLogoBack = 50,
  kLogoBand1 = 51,
  kLogoBand2 = 52,
  kLogoBand3 = 53,
  kLogoBand4 = 54,
  kLogoBand5 = 55,
  kLogoBand6 = 56,
  kLogoBand7 = 57,
  kLogoBand8 = 58,
  kGold = 59,
  kGoldDark = 60,
  kGoldLight = 61,
  kGinger = 62,  // the walker's hair
  kFloor = 128,      // the same colour as kAisle, used where no walker passes
  kAisle = MaskColor,          // the walker's legs show over it
  kSheet = TransparentColor,   // the sprite sheets' background
  kCrosshair = CrosshairColor,  // the scope's crosshair
};

// The 256 entries as stored in the pictures: 8-bit components whose top six
// bits are what the DAC takes. Each colour is given as it should look in the
// show, after the two fades from white that lower the components 1 ... 31 by
// one unit each; the stored value makes up for that.
std::vector<uint8_t> MasterPalette();

}  // namespace art
