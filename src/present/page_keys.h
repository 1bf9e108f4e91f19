// From the page's key events to the key codes the program reads, and the
// page's type-ahead buffer.
//
// The page sees each key press as the browser's key value (the character it
// types on the user's layout, shift and caps lock applied, or the name of a
// key without one: "Enter", "ArrowUp", "F11", "Shift", ...) and the state
// of the modifier keys. A press yields exactly one code, as in the window:
// its character for printable ASCII, Enter 13, Backspace 8,
// Tab 9, Ctrl+letter 1 ... 26, and 0 for a key without a character (arrows,
// function keys, Delete, Alt+key, a character outside ASCII), the first
// byte of the two-part codes. Modifier keys alone, dead keys and keys an
// input method is composing with yield nothing: the composed character
// comes with a later press. The page's own keys never reach the program:
// F11 and Alt+Enter toggle full screen, Escape quits at once and Pause
// pauses or resumes the show. AltGr (which some systems report as Ctrl+Alt)
// types its character.
//
// Held keys repeat as the keyboard repeats them, each repeat a press of its
// own; a held F11 or Pause acts only once. A tap or click on the page (once
// it is known not to be half of a double tap, which toggles full screen)
// is a press of Enter. The buffer keeps kTypeAheadKeys codes (backend.h),
// as the machine's keyboard buffer does; a key pressed while it is full is
// lost.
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
    kFullscreen,  // the page's own keys: toggles full screen,
    kQuit,        // ends the run at once,
    kPause,       // pauses or resumes the show
    kKey,         // yields code
  } kind;
  uint8_t code;
};

// What a press of the key with this key value means; key is UTF-8.
PageKeyMeaning TranslatePageKey(std::string_view key, uint8_t modifiers);

// Feeds one key press (repeat: an automatic repeat of a held key). A code
// goes to the buffer; the page's own keys are returned for the page to act
// on (kNothing for a repeat of them, or a key that yields nothing).
PageKeyMeaning::Kind PageKeyDown(std::string_view key, uint8_t modifiers, bool repeat);
// One tap or click: Enter's code to the buffer.
void PageTapped();
// Takes the oldest code from the buffer; false when it is empty.
bool TakePageKey(uint8_t* code);
int PageKeysWaiting();
void ClearPageKeys();

}  // namespace hw::page
