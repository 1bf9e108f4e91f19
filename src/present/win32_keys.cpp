/*
 * Turns a Win32 key-down into the press that KeyRule judges. NameOf sorts the virtual key into a
 * name, Win32Press adds the letter, the typed character and the modifiers, and TranslateWin32Key
 * passes the result on; nothing is kept between calls.
 */
#include "win32_keys.h"

namespace present {
namespace {

KeyName NameOf(unsigned key) {
  switch (key) {
    case vk::kF11: return KeyName::kFullscreenKey;
    case vk::kF12: return KeyName::kScreenshotKey;
    case vk::kF9: return KeyName::kLookKey;
    case vk::kEscape: return KeyName::kEscape;
    case vk::kPause: return KeyName::kPause;
    case vk::kReturn: return KeyName::kEnter;
    case vk::kBack: return KeyName::kBackspace;
    case vk::kTab: return KeyName::kTab;
    case vk::kShift: case vk::kControl: case vk::kMenu: case vk::kLWin: case vk::kRWin:
    case vk::kCapital: case vk::kNumLock: case vk::kScroll:
      return KeyName::kModifier;
    default: break;
  }
  if (key >= vk::kLShift && key <= vk::kRMenu) return KeyName::kModifier;  // left/right forms
  // Any other key: what it typed decides, a key without a character types
  // nothing.
  return KeyName::kCharacter;
}

}  // namespace

KeyPress Win32Press(const Win32KeyPress& press) {
  KeyPress p;
  p.name = NameOf(press.virtualKey);
  // Letter keys have the codes of the ASCII capitals whether or not Shift is held, so 'C' (67)
  // gives 'c' (99).
  if (press.virtualKey >= 'A' && press.virtualKey <= 'Z')
    p.letter = static_cast<char>(press.virtualKey - 'A' + 'a');
  p.typed = press.typed;
  p.alt = press.alt;
  // Ctrl+Alt sets altGr and clears ctrl, so the two never appear together; alt stays set.
  p.altGr = press.alt && press.ctrl;
  p.ctrl = press.ctrl && !press.alt;
  p.repeat = press.repeat;
  return p;
}

KeyMeaning TranslateWin32Key(const Win32KeyPress& press) { return KeyRule(Win32Press(press)); }

}  // namespace present
