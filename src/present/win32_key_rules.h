// From Win32 key messages to what a key press means, with the window
// backends' common rules: a key press yields exactly one code for the
// type-ahead buffer (its character; Enter 13, Backspace 8, Tab 9,
// Ctrl+letter 1 ... 26; 0 for a key without one: arrows, function keys,
// Delete, Alt+key), modifier keys alone yield nothing, and the window's own
// keys never reach the program: F11 and Alt+Enter toggle full screen, F12
// takes a screenshot, Esc ends the run at once, Pause pauses and resumes
// the show. Auto repeats of the window's own keys ask nothing.
//
// The character of a printable key is what the keyboard layout typed (the
// WM_CHAR that TranslateMessage queues right behind the key-down), so the
// rule is pure: it takes that character, or none. Plain values, no
// windows.h, so that it is tested on every platform.
#pragma once

#include <cstdint>

namespace hw::win32 {

struct KeyPress {
  unsigned virtualKey;   // the key-down's wParam (VK_...)
  bool alt;              // Alt held (lParam bit 29): WM_SYSKEYDOWN with Alt
  bool ctrl;             // a Ctrl key held
  bool repeat;           // auto repeat (lParam bit 30)
  int typed;             // the UTF-16 unit of the WM_CHAR that follows, -1 for none
};

struct KeyMeaning {
  enum Kind : uint8_t { kNothing, kFullscreen, kScreenshot, kQuit, kPause, kKey } kind;
  uint8_t code;  // for kKey
};

KeyMeaning TranslateKey(const KeyPress& press);

// The virtual-key codes the rule names (as winuser.h has them).
namespace vk {
inline constexpr unsigned kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10,
                          kControl = 0x11, kMenu = 0x12, kPause = 0x13, kCapital = 0x14,
                          kEscape = 0x1B, kLWin = 0x5B, kRWin = 0x5C, kF11 = 0x7A, kF12 = 0x7B,
                          kNumLock = 0x90, kScroll = 0x91, kLShift = 0xA0, kRMenu = 0xA5;
}  // namespace vk

}  // namespace hw::win32
