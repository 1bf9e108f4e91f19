// From SDL key events to the shared key rule (present/keys.h) and the key
// codes the program reads.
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
#include "present/keys.h"

namespace hw::window {

// The press as the key rule sees it: a printable key's character comes
// with the text that follows, the key-down's guess standing in.
present::KeyPress SdlKeyPress(SDL_Keycode key, uint16_t modifiers, bool repeat);
present::KeyMeaning TranslateKeyDown(SDL_Keycode key, uint16_t modifiers, bool repeat = false);

inline constexpr Nanos kTextWait = 50'000'000;

// What a key press asks of the window itself (auto repeats ask nothing).
enum class WindowKey { kNone, kFullscreen, kScreenshot, kLook, kQuit, kPause };

// Feed the events in the order they arrive; the codes go to the type-ahead
// buffer.
WindowKey KeyDown(SDL_Keycode key, uint16_t modifiers, bool repeat, Nanos now);
void TextInput(const char* utf8);
// Settles a key whose text did not come within kTextWait.
void SettlePendingKey(Nanos now);
// Forgets a key still waiting for its text.
void ResetPendingKey();

}  // namespace hw::window
