// The Win32 window's keys: what each kind of key press means, as the
// shared key rule states it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "present/win32_keys.h"

namespace {

using present::KeyMeaning;
using KeyPress = present::Win32KeyPress;
namespace vk = present::vk;

// Puts made-up key presses through TranslateWin32Key and compares each meaning with its table row.
// One parameterised test serves the whole table, so each press runs and fails as a test of its
// own, named after its description. A press is plain data here, with no window or message loop
// behind it, and -1 as its character when the key typed none.
constexpr int kNone = -1;  // no character typed

struct Case {
  const char* what;
  // In order: virtual key code, Alt held, Ctrl held, auto repeat, and the character typed. Shift
  // has no flag of its own; it shows only in the character, 'A' instead of 'a'.
  KeyPress press;
  KeyMeaning::Kind kind;
  uint8_t code;
};

class Win32Keys : public testing::TestWithParam<Case> {};

TEST_P(Win32Keys, Mean) {
  const Case& c = GetParam();
  const KeyMeaning m = present::TranslateWin32Key(c.press);
  EXPECT_EQ(m.kind, c.kind) << c.what;
  // The code matters only for a key that reaches the program; the 0 in rows of other kinds is a
  // filler and is not compared.
  if (c.kind == KeyMeaning::kKey) {
    EXPECT_EQ(m.code, c.code) << c.what;
  }
}

// Some rows differ in one detail that decides the result. Alt alone with 'x' gives code 0, but Alt
// and Ctrl together, as AltGr reports them, keep the '@'. Character 27 gives 0 when it comes from
// Ctrl+[, while the Esc key itself means quit.
INSTANTIATE_TEST_SUITE_P(
    Presses, Win32Keys,
    testing::Values(
        // Printable keys: what the layout typed.
        Case{"a", {'A', false, false, false, 'a'}, KeyMeaning::kKey, 'a'},
        Case{"shift+a", {'A', false, false, false, 'A'}, KeyMeaning::kKey, 'A'},
        Case{"space", {0x20, false, false, false, ' '}, KeyMeaning::kKey, ' '},
        Case{"AltGr+q on a German layout", {'Q', true, true, false, '@'}, KeyMeaning::kKey, '@'},
        Case{"keypad 7 with Num Lock", {0x67, false, false, false, '7'}, KeyMeaning::kKey, '7'},
        Case{"a letter outside ASCII", {0xC0, false, false, false, 0xE9}, KeyMeaning::kKey, 0},
        // Control keys: their fixed codes, whatever character follows.
        Case{"Enter", {vk::kReturn, false, false, false, '\r'}, KeyMeaning::kKey, 13},
        Case{"Backspace", {vk::kBack, false, false, false, 8}, KeyMeaning::kKey, 8},
        Case{"Tab", {vk::kTab, false, false, false, '\t'}, KeyMeaning::kKey, 9},
        Case{"ctrl+c", {'C', false, true, false, 3}, KeyMeaning::kKey, 3},
        Case{"ctrl+z", {'Z', false, true, false, 26}, KeyMeaning::kKey, 26},
        Case{"ctrl+[ types ESC but is no Esc", {0xDB, false, true, false, 27}, KeyMeaning::kKey, 0},
        // Keys without a character: 0.
        Case{"left arrow", {0x25, false, false, false, kNone}, KeyMeaning::kKey, 0},
        Case{"F1", {0x70, false, false, false, kNone}, KeyMeaning::kKey, 0},
        Case{"F10", {0x79, false, false, false, kNone}, KeyMeaning::kKey, 0},
        Case{"Delete", {0x2E, false, false, false, kNone}, KeyMeaning::kKey, 0},
        Case{"alt+x", {'X', true, false, false, 'x'}, KeyMeaning::kKey, 0},
        // Modifiers alone: nothing.
        Case{"shift", {vk::kShift, false, false, false, kNone}, KeyMeaning::kNothing, 0},
        Case{"ctrl", {vk::kControl, false, true, false, kNone}, KeyMeaning::kNothing, 0},
        Case{"alt", {vk::kMenu, true, false, false, kNone}, KeyMeaning::kNothing, 0},
        Case{"left shift", {vk::kLShift, false, false, false, kNone}, KeyMeaning::kNothing, 0},
        Case{"caps lock", {vk::kCapital, false, false, false, kNone}, KeyMeaning::kNothing, 0},
        // The window's own keys, which never reach the program.
        Case{"F11", {vk::kF11, false, false, false, kNone}, KeyMeaning::kFullscreen, 0},
        Case{"alt+Enter", {vk::kReturn, true, false, false, '\r'}, KeyMeaning::kFullscreen, 0},
        Case{"F12", {vk::kF12, false, false, false, kNone}, KeyMeaning::kScreenshot, 0},
        Case{"F9", {vk::kF9, false, false, false, kNone}, KeyMeaning::kLook, 0},
        Case{"Esc", {vk::kEscape, false, false, false, 27}, KeyMeaning::kQuit, 0},
        Case{"Pause", {vk::kPause, false, false, false, kNone}, KeyMeaning::kPause, 0},
        // Their auto repeats ask nothing; a held letter still types.
        Case{"F11 held", {vk::kF11, false, false, true, kNone}, KeyMeaning::kNothing, 0},
        Case{"Pause held", {vk::kPause, false, false, true, kNone}, KeyMeaning::kNothing, 0},
        Case{"a held", {'A', false, false, true, 'a'}, KeyMeaning::kKey, 'a'}),
    [](const testing::TestParamInfo<Case>& param) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs them
      // unique, so "shift+a" becomes shift_a. Two descriptions that differ only in punctuation
      // would collide.
      std::string name;
      // The cast to unsigned char is needed because std::isalnum is undefined for negative values,
      // which a plain char can hold.
      for (const char* c = param.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

}  // namespace
