// From the page's key events to the shared key rule (keys.h).
//
// The page sees each key press as the browser's key value (the character it
// types on the user's layout, shift and caps lock applied, or the name of a
// key without one: "Enter", "ArrowUp", "F11", "Shift", ...) and the state
// of the modifier keys. Dead keys and keys an input method is composing
// with yield nothing, like modifiers: the composed character comes with a
// later press. The page has no screenshot: F12 is a key without a
// character there. AltGr is reported as its own modifier (or as Ctrl+Alt,
// which the browser then reports as AltGraph too).
//
// Held keys repeat as the keyboard repeats them, each repeat a press of its
// own; a held F11 or Pause acts only once. A tap or click on the page (once
// it is known not to be half of a double tap, which toggles full screen)
// is a press of Enter. The codes go to the type-ahead buffer
// (type_ahead.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "keys.h"

namespace present {

// Modifier state of a key event, as bits.
inline constexpr uint8_t kCtrl = 1;
inline constexpr uint8_t kAlt = 2;
inline constexpr uint8_t kAltGraph = 4;

// The press as the key rule sees it.
KeyPress PagePress(std::string_view key, uint8_t modifiers, bool repeat);

// What a press of the key with this key value means; key is UTF-8.
KeyMeaning TranslatePageKey(std::string_view key, uint8_t modifiers, bool repeat = false);

// Feeds one key press (repeat: an automatic repeat of a held key). A code
// goes to the type-ahead buffer (type_ahead.h); the page's own keys are
// returned for the page to act on (kNothing for a repeat of them, or a key
// that yields nothing).
KeyMeaning::Kind PageKeyDown(std::string_view key, uint8_t modifiers, bool repeat);
// One tap or click: Enter's code to the buffer.
void PageTapped();

}  // namespace present
