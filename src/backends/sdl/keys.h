// From window key events to the key codes the program reads.
//
// A key press yields exactly one code: its character (letters with shift as
// typed, Enter 13, Backspace 8, Tab 9, Ctrl+letter 1 ... 26) or 0 for a key
// without one (arrows, function keys, Alt+key), the first byte of the
// two-part codes. Modifier keys alone yield nothing. The party's keys never
// reach the program: Esc quits, Pause pauses and resumes the show, F11 and
// Alt+Enter toggle fullscreen and F12 takes a screenshot.
//
// The character of a printable key comes from the text-input event that the
// window system sends after the key-down event, since only it knows the
// keyboard layout. When no text follows (no input method, a dead key), the
// key-down's own guess is used once kTextWait has passed or the next key
// goes down, so no press is lost or counted twice.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "hw/refresh_pacing.h"

namespace hw::window {

struct KeyMeaning {
  enum Kind : uint8_t {
    kNothing,     // a modifier on its own
    kFullscreen,  // the window's own keys
    kScreenshot,
    kQuit,
    kPause,
    kKey,         // yields code at once
    kTextKey,     // yields the text that follows, else code
  } kind;
  uint8_t code;
};

KeyMeaning TranslateKeyDown(SDL_Keycode key, uint16_t modifiers);

inline constexpr Nanos kTextWait = 50'000'000;

// What a key press asks of the window itself (auto repeats ask nothing).
enum class WindowKey { kNone, kFullscreen, kScreenshot, kQuit, kPause };

// Feed the events in the order they arrive; the codes go to the type-ahead
// buffer.
WindowKey KeyDown(SDL_Keycode key, uint16_t modifiers, bool repeat, Nanos now);
void TextInput(const char* utf8);
// Settles a key whose text did not come within kTextWait.
void SettlePendingKey(Nanos now);
// Forgets a key still waiting for its text.
void ResetPendingKey();

}  // namespace hw::window
