// The adapter's text font: the 8x16 glyphs of assets/font8x16.bin in code
// page 437 order, built into the program (see tools/font/).
#include "hw.h"

namespace hw {

extern const uint8_t kFont8x16[kFontBytes];

const uint8_t* TextFont() { return kFont8x16; }

}  // namespace hw
