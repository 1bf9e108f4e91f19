/*
 * Turns a browser key press into a code in the type-ahead buffer or a meaning for the caller to
 * act on. PagePress sorts the key value into a KeyPress, TranslatePageKey passes that to KeyRule,
 * and PageKeyDown pushes the resulting code or returns the kind. No state is kept here between
 * presses.
 */
#include "page_keys.h"

#include <array>

#include "type_ahead.h"

namespace present {
namespace {

// Key values that yield nothing on their own.
constexpr std::array<std::string_view, 20> kSilentKeys = {
    "Shift",  "Control",    "Alt",     "AltGraph", "Meta",   "OS",      "Super",
    "Hyper",  "Fn",         "FnLock",  "CapsLock", "NumLock", "ScrollLock", "Symbol",
    "SymbolLock", "Dead",   "Process", "Compose",  "Unidentified", "",
};

bool IsSilent(std::string_view key) {
  for (std::string_view silent : kSilentKeys)
    if (key == silent) return true;
  return false;
}

}  // namespace

KeyPress PagePress(std::string_view key, uint8_t modifiers, bool repeat) {
  // AltGr may arrive with Ctrl and Alt set as well. Both are dropped then, so that a character
  // typed with AltGr is not taken for a Ctrl or Alt combination.
  const bool altGraph = modifiers & kAltGraph;
  KeyPress p;
  p.alt = (modifiers & kAlt) && !altGraph;
  p.ctrl = (modifiers & kCtrl) && !altGraph;
  p.repeat = repeat;
  if (key == "F11") p.name = KeyName::kFullscreenKey;
  else if (key == "F9") p.name = KeyName::kLookKey;
  else if (key == "Escape") p.name = KeyName::kEscape;
  else if (key == "Pause") p.name = KeyName::kPause;
  else if (key == "Enter") p.name = KeyName::kEnter;
  else if (key == "Backspace") p.name = KeyName::kBackspace;
  else if (key == "Tab") p.name = KeyName::kTab;
  else if (IsSilent(key)) p.name = KeyName::kModifier;
  else if (key.size() != 1) p.name = KeyName::kNoCharacter;  // named key, or beyond ASCII
  else {
    const auto c = static_cast<unsigned char>(key[0]);
    p.name = KeyName::kCharacter;
    p.typed = c;
    // Setting bit 20h folds upper case onto lower: 'A' (41h) gives 61h. The range test keeps other
    // characters out: '[' (5Bh) gives 7Bh, just past 'z'.
    const unsigned char lower = c | 0x20;
    if (lower >= 'a' && lower <= 'z') p.letter = static_cast<char>(lower);
  }
  return p;
}

KeyMeaning TranslatePageKey(std::string_view key, uint8_t modifiers, bool repeat) {
  return KeyRule(PagePress(key, modifiers, repeat));
}

KeyMeaning::Kind PageKeyDown(std::string_view key, uint8_t modifiers, bool repeat) {
  const KeyMeaning meaning = TranslatePageKey(key, modifiers, repeat);
  if (meaning.kind != KeyMeaning::kKey) return meaning.kind;
  PushKey(meaning.code);
  return KeyMeaning::kNothing;
}

void PageTapped() { PushKey(13); }

}  // namespace present
