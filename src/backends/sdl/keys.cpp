#include "keys.h"

#include "present/type_ahead.h"

namespace hw::window {
namespace {

bool PendingKey = false;
uint8_t PendingCode = 0;
Nanos PendingSince = 0;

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

KeyMeaning TranslateKeyDown(SDL_Keycode key, uint16_t modifiers) {
  const bool alt = modifiers & KMOD_ALT;
  const bool leftAlt = modifiers & KMOD_LALT;  // right Alt may be AltGr
  const bool ctrl = modifiers & KMOD_CTRL;
  const bool shift = modifiers & KMOD_SHIFT;
  const bool caps = modifiers & KMOD_CAPS;
  if (key == SDLK_F11) return {KeyMeaning::kFullscreen, 0};
  if (key == SDLK_F12) return {KeyMeaning::kScreenshot, 0};
  if (key == SDLK_ESCAPE) return {KeyMeaning::kQuit, 0};
  if (key == SDLK_PAUSE) return {KeyMeaning::kPause, 0};
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt) return {KeyMeaning::kFullscreen, 0};
  if (IsModifier(key)) return {KeyMeaning::kNothing, 0};
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return {KeyMeaning::kKey, 13};
    case SDLK_BACKSPACE: return {KeyMeaning::kKey, 8};
    case SDLK_TAB: return {KeyMeaning::kKey, 9};
    default: break;
  }
  if (leftAlt) return {KeyMeaning::kKey, 0};
  uint8_t code = 0;
  if (KeypadGuess(key, modifiers & KMOD_NUM, &code)) return {KeyMeaning::kTextKey, code};
  if (key & SDLK_SCANCODE_MASK) return {KeyMeaning::kKey, 0};  // no character
  if (key >= 'a' && key <= 'z') {
    if (ctrl) return {KeyMeaning::kKey, static_cast<uint8_t>(key - 'a' + 1)};
    const bool upper = shift != caps;
    return {KeyMeaning::kTextKey, static_cast<uint8_t>(upper ? key - 'a' + 'A' : key)};
  }
  if (ctrl || key < ' ' || key == SDLK_DELETE) return {KeyMeaning::kKey, 0};
  // Other printable keys: the layout decides; the guess is the unshifted
  // character, and a key outside ASCII has no code of its own.
  return {KeyMeaning::kTextKey, static_cast<uint8_t>(key < 127 ? key : 0)};
}

WindowKey KeyDown(SDL_Keycode key, uint16_t modifiers, bool repeat, Nanos now) {
  SettleNow();
  const KeyMeaning meaning = TranslateKeyDown(key, modifiers);
  switch (meaning.kind) {
    case KeyMeaning::kNothing:
      return WindowKey::kNone;
    case KeyMeaning::kFullscreen:
      return repeat ? WindowKey::kNone : WindowKey::kFullscreen;
    case KeyMeaning::kScreenshot:
      return repeat ? WindowKey::kNone : WindowKey::kScreenshot;
    case KeyMeaning::kQuit:
      return WindowKey::kQuit;
    case KeyMeaning::kPause:
      return repeat ? WindowKey::kNone : WindowKey::kPause;
    case KeyMeaning::kKey:
      present::PushKey(meaning.code);
      return WindowKey::kNone;
    case KeyMeaning::kTextKey:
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
  PendingCode = first >= ' ' && first < 127 ? first : 0;
  SettleNow();
}

void SettlePendingKey(Nanos now) {
  if (PendingKey && now - PendingSince >= kTextWait) SettleNow();
}

void ResetPendingKey() { PendingKey = false; }

}  // namespace hw::window
