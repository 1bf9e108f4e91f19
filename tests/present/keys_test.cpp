// The key rule that every platform maps its key events onto: one table of
// presses, written from the rule as the window's documentation states it.
#include <gtest/gtest.h>

#include "present/keys.h"

namespace {

using present::KeyMeaning;
using present::KeyName;
using present::KeyPress;

// The character typed and the letter on the key are separate inputs because they can differ: the
// AltGr case types '@' on the key 'q'. A letter of 0 stands for a key without one.
KeyPress Typed(int c, char letter = 0) {
  KeyPress p;
  p.name = KeyName::kCharacter;
  p.typed = c;
  p.letter = letter;
  return p;
}

KeyPress Named(KeyName name) {
  KeyPress p;
  p.name = name;
  return p;
}

// Works on a copy and returns it, so it can wrap Typed, Named or Later inside the table. It sets
// all four flags, and an omitted repeat means a first press.
KeyPress With(KeyPress p, bool alt, bool altGr, bool ctrl, bool repeat = false) {
  p.alt = alt;
  p.altGr = altGr;
  p.ctrl = ctrl;
  p.repeat = repeat;
  return p;
}

// A press whose text is not known yet: typed holds the marker kTextFollows, and guess holds the
// character expected meanwhile.
KeyPress Later(uint8_t guess, char letter = 0) {
  KeyPress p = Typed(present::kTextFollows, letter);
  p.guess = guess;
  return p;
}

// The cases that overlap fix the precedence. AltGr arrives with alt set as well and still types
// its character, while Alt alone gives code 0. Ctrl turns a letter into its place in the alphabet,
// so 'c' gives 3, even when text is still to come. A held key repeats characters, Enter and Esc,
// but the held F9, F11 and Pause mean nothing, so holding one does not switch back and forth.
TEST(KeyRuleTest, EachPressMeansOneThing) {
  struct Case {
    const char* what;
    KeyPress press;
    KeyMeaning::Kind kind;
    // 0 both for a key press without an ASCII code and for the meanings that are not keys, so kind
    // has to be read first.
    int code;
  } cases[] = {
      {"a printable character", Typed('q', 'q'), KeyMeaning::kKey, 'q'},
      {"a space", Typed(' '), KeyMeaning::kKey, ' '},
      {"a character outside ASCII", Typed(0xe9), KeyMeaning::kKey, 0},
      {"a control character typed", Typed(27), KeyMeaning::kKey, 0},
      {"a key that typed nothing", Typed(present::kNoText), KeyMeaning::kKey, 0},
      {"Enter", Named(KeyName::kEnter), KeyMeaning::kKey, 13},
      {"Backspace", Named(KeyName::kBackspace), KeyMeaning::kKey, 8},
      {"Tab", Named(KeyName::kTab), KeyMeaning::kKey, 9},
      {"an arrow", Named(KeyName::kNoCharacter), KeyMeaning::kKey, 0},
      {"Ctrl+a", With(Typed(1, 'a'), false, false, true), KeyMeaning::kKey, 1},
      {"Ctrl+z", With(Typed(26, 'z'), false, false, true), KeyMeaning::kKey, 26},
      {"Ctrl+digit", With(Typed('1'), false, false, true), KeyMeaning::kKey, 0},
      {"Alt+letter", With(Typed('x', 'x'), true, false, false), KeyMeaning::kKey, 0},
      {"AltGr types", With(Typed('@', 'q'), true, true, false), KeyMeaning::kKey, '@'},
      {"a modifier alone", Named(KeyName::kModifier), KeyMeaning::kNothing, 0},
      {"F11", Named(KeyName::kFullscreenKey), KeyMeaning::kFullscreen, 0},
      {"Alt+Enter", With(Named(KeyName::kEnter), true, false, false), KeyMeaning::kFullscreen, 0},
      {"F12", Named(KeyName::kScreenshotKey), KeyMeaning::kScreenshot, 0},
      {"F9", Named(KeyName::kLookKey), KeyMeaning::kLook, 0},
      {"F9 held", With(Named(KeyName::kLookKey), false, false, false, true), KeyMeaning::kNothing,
       0},
      {"Esc", Named(KeyName::kEscape), KeyMeaning::kQuit, 0},
      {"Pause", Named(KeyName::kPause), KeyMeaning::kPause, 0},
      {"F11 held", With(Named(KeyName::kFullscreenKey), false, false, false, true),
       KeyMeaning::kNothing, 0},
      {"Pause held", With(Named(KeyName::kPause), false, false, false, true),
       KeyMeaning::kNothing, 0},
      {"Esc held", With(Named(KeyName::kEscape), false, false, false, true), KeyMeaning::kQuit, 0},
      {"a held letter", With(Typed('a', 'a'), false, false, false, true), KeyMeaning::kKey, 'a'},
      {"Enter held", With(Named(KeyName::kEnter), false, false, false, true), KeyMeaning::kKey,
       13},
      {"text to come", Later('k', 'k'), KeyMeaning::kTextKey, 'k'},
      {"Ctrl+letter with text to come", With(Later('c', 'c'), false, false, true),
       KeyMeaning::kKey, 3},
  };
  for (const Case& c : cases) {
    const KeyMeaning m = present::KeyRule(c.press);
    // Kind and code are checked separately, since many rows share code 0 and differ only in kind.
    EXPECT_EQ(m.kind, c.kind) << c.what;
    EXPECT_EQ(m.code, c.code) << c.what;
  }
}

}  // namespace
