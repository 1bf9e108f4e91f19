// From the page's key events to the key codes the program reads, and the
// page's type-ahead buffer.
//
// The page sees each key press as the browser's key value (the character it
// types on the user's layout, shift and caps lock applied, or the name of a
// key without one: "Enter", "ArrowUp", "F11", "Shift", ...) and the state
// of the modifier keys. A press yields exactly one code, as in the window:
// its character for printable ASCII, Enter 13, Escape 27, Backspace 8,
// Tab 9, Ctrl+letter 1 ... 26, and 0 for a key without a character (arrows,
// function keys, Delete, Alt+key, a character outside ASCII), the first
// byte of the two-part codes. Modifier keys alone, dead keys and keys an
// input method is composing with yield nothing: the composed character
// comes with a later press. F11 and Alt+Enter toggle full screen and never
// reach the program; AltGr (which some systems report as Ctrl+Alt) types
// its character.
//
// Held keys repeat as the keyboard repeats them, each repeat a press of its
// own; a held F11 toggles only once. The buffer keeps kTypeAheadKeys codes
// (backend.h), as the machine's keyboard buffer does; a key pressed while it
// is full is lost.
#pragma once

#include <cstdint>
#include <string_view>

#include "hw/backend.h"

namespace hw::page {

// Modifier state of a key event, as bits.
inline constexpr uint8_t kCtrl = 1;
inline constexpr uint8_t kAlt = 2;
inline constexpr uint8_t kAltGraph = 4;

struct PageKeyMeaning {
  enum Kind : uint8_t {
    kNothing,     // yields no code
    kFullscreen,  // the page's own key
    kKey,         // yields code
  } kind;
  uint8_t code;
};

// What a press of the key with this key value means; key is UTF-8.
PageKeyMeaning TranslatePageKey(std::string_view key, uint8_t modifiers);

// Feeds one key press (repeat: an automatic repeat of a held key). The code
// goes to the buffer; returns true when the press toggles full screen.
bool PageKeyDown(std::string_view key, uint8_t modifiers, bool repeat);
// Takes the oldest code from the buffer; false when it is empty.
bool TakePageKey(uint8_t* code);
int PageKeysWaiting();
void ClearPageKeys();

}  // namespace hw::page
