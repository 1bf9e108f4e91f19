/*
 * Turns an SDL key-down into a press, lets present::KeyRule say what it means, and then returns a
 * window action, pushes a code at once, or parks the code in a single pending slot. TextInput, the
 * next KeyDown or a timed SettlePendingKey empties that slot into the type-ahead buffer, while
 * ResetPendingKey drops it. The slot is file-level state without a lock, so these calls belong on
 * one thread.
 */
#include "keys.h"

#include "present/type_ahead.h"

namespace hw::window {
namespace {

bool PendingKey = false;
uint8_t PendingCode = 0;
Nanos PendingSince = 0;

// The flag goes down with the push, so whichever caller comes first pushes the code and later ones
// find nothing.
void SettleNow() {
  if (!PendingKey) return;
  PendingKey = false;
  present::PushKey(PendingCode);
}

bool IsModifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Keypad keys type text when Num Lock is on (digits, point) or always
// (operators); otherwise they are cursor keys without a character.
bool KeypadGuess(SDL_Keycode key, bool numLock, uint8_t* code) {
  switch (key) {
    case SDLK_KP_DIVIDE: *code = '/'; return true;
    case SDLK_KP_MULTIPLY: *code = '*'; return true;
    case SDLK_KP_MINUS: *code = '-'; return true;
    case SDLK_KP_PLUS: *code = '+'; return true;
    case SDLK_KP_PERIOD: *code = numLock ? '.' : 0; return true;
    default: break;
  }
  // With Num Lock on, SDLK_KP_3 gives '1' + 2, which is '3'. SDL numbers keypad 0 after 9, so it
  // needs its own test below.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
    *code = numLock ? static_cast<uint8_t>('1' + (key - SDLK_KP_1)) : 0;
    return true;
  }
  if (key == SDLK_KP_0) {
    *code = numLock ? '0' : 0;
    return true;
  }
  return false;
}

}  // namespace

present::KeyPress SdlKeyPress(SDL_Keycode key, uint16_t modifiers, bool repeat) {
  using present::KeyName;
  present::KeyPress p;
  p.alt = modifiers & KMOD_ALT;
  // With both Alt keys held this is false, since the left one is then certain.
  p.altGr = p.alt && !(modifiers & KMOD_LALT);  // right Alt may be AltGr
  p.ctrl = modifiers & KMOD_CTRL;
  p.repeat = repeat;
  p.typed = present::kTextFollows;
  switch (key) {
    case SDLK_F11: p.name = KeyName::kFullscreenKey; return p;
    case SDLK_F12: p.name = KeyName::kScreenshotKey; return p;
    case SDLK_F9: p.name = KeyName::kLookKey; return p;
    case SDLK_ESCAPE: p.name = KeyName::kEscape; return p;
    case SDLK_PAUSE: p.name = KeyName::kPause; return p;
    case SDLK_RETURN: case SDLK_KP_ENTER: p.name = KeyName::kEnter; return p;
    case SDLK_BACKSPACE: p.name = KeyName::kBackspace; return p;
    case SDLK_TAB: p.name = KeyName::kTab; return p;
    default: break;
  }
  if (IsModifier(key)) {
    p.name = KeyName::kModifier;
    return p;
  }
  uint8_t code = 0;
  p.name = KeyName::kCharacter;
  // Must come before the scancode test: keypad keycodes carry SDLK_SCANCODE_MASK too and would all
  // end up without a character.
  if (KeypadGuess(key, modifiers & KMOD_NUM, &code)) {
    if (code == 0) p.name = KeyName::kNoCharacter;  // a cursor key without Num Lock
    p.guess = code;
  } else if (key & SDLK_SCANCODE_MASK || key < ' ' || key == SDLK_DELETE) {
    p.name = KeyName::kNoCharacter;
  } else if (key >= 'a' && key <= 'z') {
    p.letter = static_cast<char>(key);
    // Shift and Caps Lock cancel out: either alone turns 'a' into 'A', both together leave 'a'.
    const bool upper = ((modifiers & KMOD_SHIFT) != 0) != ((modifiers & KMOD_CAPS) != 0);
    p.guess = static_cast<uint8_t>(upper ? key - 'a' + 'A' : key);
  } else {
    // Other printable keys: the layout decides; the guess is the unshifted
    // character, and a key outside ASCII has no code of its own.
    p.guess = static_cast<uint8_t>(key < 127 ? key : 0);
  }
  return p;
}

present::KeyMeaning TranslateKeyDown(SDL_Keycode key, uint16_t modifiers, bool repeat) {
  return present::KeyRule(SdlKeyPress(key, modifiers, repeat));
}

WindowKey KeyDown(SDL_Keycode key, uint16_t modifiers, bool repeat, Nanos now) {
  // The older key goes first, whatever the new one means; otherwise a kKey code pushed below would
  // overtake it.
  SettleNow();
  using present::KeyMeaning;
  const KeyMeaning meaning = TranslateKeyDown(key, modifiers, repeat);
  switch (meaning.kind) {
    case KeyMeaning::kNothing:
      return WindowKey::kNone;
    case KeyMeaning::kFullscreen:
      return WindowKey::kFullscreen;
    case KeyMeaning::kScreenshot:
      return WindowKey::kScreenshot;
    case KeyMeaning::kLook:
      return WindowKey::kLook;
    case KeyMeaning::kQuit:
      return WindowKey::kQuit;
    case KeyMeaning::kPause:
      return WindowKey::kPause;
    case KeyMeaning::kKey:
      present::PushKey(meaning.code);
      return WindowKey::kNone;
    case KeyMeaning::kTextKey:
      // Only the guess is stored here; text arriving in time overwrites it before anything is
      // pushed.
      PendingKey = true;
      PendingCode = meaning.code;
      PendingSince = now;
      return WindowKey::kNone;
  }
  return WindowKey::kNone;
}

void TextInput(const char* utf8) {
  if (!PendingKey) return;  // text of no key of ours (an input method, Alt+key)
  const auto first = static_cast<unsigned char>(utf8[0]);
  // Only the first byte counts. Text starting with a UTF-8 lead byte such as 0xC3, or empty text,
  // replaces the guess with 0, and that 0 is still pushed.
  PendingCode = first >= ' ' && first < 127 ? first : 0;
  SettleNow();
}

void SettlePendingKey(Nanos now) {
  // A key pressed at 100 ms is settled with its guess by the first call at 150 ms or later.
  if (PendingKey && now - PendingSince >= kTextWait) SettleNow();
}

void ResetPendingKey() { PendingKey = false; }

}  // namespace hw::window
