#include "win32_key_rules.h"

namespace hw::win32 {

KeyMeaning TranslateKey(const KeyPress& press) {
  const unsigned key = press.virtualKey;
  const auto own = [&](KeyMeaning::Kind kind) {
    return KeyMeaning{press.repeat ? KeyMeaning::kNothing : kind, 0};
  };
  if (key == vk::kF11 || (key == vk::kReturn && press.alt)) return own(KeyMeaning::kFullscreen);
  if (key == vk::kF12) return own(KeyMeaning::kScreenshot);
  if (key == vk::kEscape) return own(KeyMeaning::kQuit);
  if (key == vk::kPause) return own(KeyMeaning::kPause);
  switch (key) {
    case vk::kShift: case vk::kControl: case vk::kMenu: case vk::kLWin: case vk::kRWin:
    case vk::kCapital: case vk::kNumLock: case vk::kScroll:
      return {KeyMeaning::kNothing, 0};
    case vk::kReturn: return {KeyMeaning::kKey, 13};
    case vk::kBack: return {KeyMeaning::kKey, 8};
    case vk::kTab: return {KeyMeaning::kKey, 9};
    default: break;
  }
  if (key >= vk::kLShift && key <= vk::kRMenu) return {KeyMeaning::kNothing, 0};  // left/right forms
  // Alt without Ctrl is a menu key combination, not typing (Ctrl+Alt is
  // AltGr on many layouts, which types).
  if (press.alt && !press.ctrl) return {KeyMeaning::kKey, 0};
  if (press.ctrl && !press.alt && key >= 'A' && key <= 'Z')
    return {KeyMeaning::kKey, static_cast<uint8_t>(key - 'A' + 1)};
  if (press.typed >= ' ' && press.typed < 127) return {KeyMeaning::kKey, static_cast<uint8_t>(press.typed)};
  return {KeyMeaning::kKey, 0};  // no character, or one outside ASCII
}

}  // namespace hw::win32
