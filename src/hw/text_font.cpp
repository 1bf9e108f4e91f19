// The adapter's text font. Placeholder: a blank font until the real glyphs
// are built in.
#include "hw.h"

namespace hw {

const uint8_t* TextFont() {
  static const uint8_t kBlankFont[kFontBytes] = {};
  return kBlankFont;
}

}  // namespace hw
