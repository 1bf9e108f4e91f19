// From Win32 key messages to a press of the shared key rule (keys.h).
//
// The character of a printable key is what the keyboard layout typed (the
// WM_CHAR that TranslateMessage queues right behind the key-down), so the
// mapping is pure: it takes that character, or none. Plain values, no
// windows.h, so that it is tested on every platform.
#pragma once

#include <cstdint>

#include "keys.h"

namespace present {

struct Win32KeyPress {
  unsigned virtualKey;   // the key-down's wParam (VK_...)
  bool alt;              // Alt held (lParam bit 29): WM_SYSKEYDOWN with Alt
  bool ctrl;             // a Ctrl key held
  bool repeat;           // auto repeat (lParam bit 30)
  int typed;             // the UTF-16 unit of the WM_CHAR that follows, -1 for none
};

// The press as the key rule sees it: Ctrl+Alt is AltGr on many layouts,
// which types.
KeyPress Win32Press(const Win32KeyPress& press);

// What the press means (KeyRule of Win32Press).
KeyMeaning TranslateWin32Key(const Win32KeyPress& press);

// The virtual-key codes the mapping names (as winuser.h has them).
namespace vk {
inline constexpr unsigned kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10,
                          kControl = 0x11, kMenu = 0x12, kPause = 0x13, kCapital = 0x14,
                          kEscape = 0x1B, kLWin = 0x5B, kRWin = 0x5C, kF9 = 0x78, kF11 = 0x7A, kF12 = 0x7B,
                          kNumLock = 0x90, kScroll = 0x91, kLShift = 0xA0, kRMenu = 0xA5;
}  // namespace vk

}  // namespace present
