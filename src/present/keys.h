// The key rule every platform shares: what a key press means to the
// program and to the window (or page) around it.
//
// A key press yields exactly one code for the type-ahead buffer: its
// character (printable ASCII, as the keyboard layout typed it), Enter 13,
// Backspace 8, Tab 9, Ctrl+letter 1 ... 26, and 0 for a key without one
// (arrows, function keys, Delete, Alt+key, a character outside ASCII), the
// first byte of the two-part codes. Modifier keys alone yield nothing. The
// party's keys never reach the program: F11 and Alt+Enter toggle full
// screen, F12 takes a screenshot, F9 toggles the look, Esc ends the run at once, Pause pauses
// and resumes the show; an automatic repeat of one of them asks nothing
// (but a held Esc still ends the run: its first press may have gone to
// another window), while a held key that types repeats as the keyboard
// repeats it. AltGr
// (an Alt that some systems report with Ctrl) types its character.
//
// Each platform describes its key events as a KeyPress (its own key codes
// mapped onto KeyName) and lets KeyRule decide.
#pragma once

#include <cstdint>

namespace present {

// What a key is, as far as the rule cares.
enum class KeyName : uint8_t {
  kCharacter,    // a key that types a character (KeyPress::typed)
  kNoCharacter,  // arrows, function keys other than F9, F11 and F12, Delete, ...
  kModifier,     // Shift, Ctrl, Alt, the system keys, the locks
  kEnter,
  kBackspace,
  kTab,
  kEscape,
  kPause,
  kFullscreenKey,  // F11
  kScreenshotKey,  // F12
  kLookKey,        // F9
};

// The typed character of a press whose text comes in a later event.
inline constexpr int kTextFollows = -2;
// No character typed.
inline constexpr int kNoText = -1;

struct KeyPress {
  KeyName name = KeyName::kNoCharacter;
  // The letter key's own letter 'a' ... 'z' (for Ctrl+letter), whatever
  // the layout types; 0 for any other key.
  char letter = 0;
  // What the layout typed (a code point), kNoText, or kTextFollows.
  int typed = kNoText;
  // For kTextFollows: the platform's guess of the character should no text
  // come (0 for none).
  uint8_t guess = 0;
  bool alt = false;    // an Alt key held (AltGr included: Alt+Enter is any Alt)
  bool altGr = false;  // that Alt is AltGr, which types
  bool ctrl = false;   // a Ctrl key held that is not part of AltGr
  bool repeat = false;  // an automatic repeat of a held key
};

struct KeyMeaning {
  enum Kind : uint8_t {
    kNothing,  // a modifier on its own, or a repeat of the party's keys
    kFullscreen,  // the party's keys
    kScreenshot,
    kLook,  // the look toggled (look.h)
    kQuit,
    kPause,
    kKey,      // yields code at once
    kTextKey,  // yields the text that follows, else code (the guess)
  } kind;
  uint8_t code;
};

KeyMeaning KeyRule(const KeyPress& press);

}  // namespace present
