#include "page_keys.h"

#include <array>

namespace hw::page {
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

uint8_t Keys[kTypeAheadKeys];
int FirstKey = 0;
int KeyCount = 0;

void PushKey(uint8_t code) {
  if (KeyCount == kTypeAheadKeys) return;
  Keys[(FirstKey + KeyCount) % kTypeAheadKeys] = code;
  ++KeyCount;
}

}  // namespace

PageKeyMeaning TranslatePageKey(std::string_view key, uint8_t modifiers) {
  const bool altGraph = modifiers & kAltGraph;
  const bool alt = (modifiers & kAlt) && !altGraph;
  const bool ctrl = (modifiers & kCtrl) && !altGraph;
  if (key == "F11") return {PageKeyMeaning::kFullscreen, 0};
  if (key == "Enter" && alt) return {PageKeyMeaning::kFullscreen, 0};
  if (key == "Escape") return {PageKeyMeaning::kQuit, 0};
  if (key == "Pause") return {PageKeyMeaning::kPause, 0};
  if (IsSilent(key)) return {PageKeyMeaning::kNothing, 0};
  if (key == "Enter") return {PageKeyMeaning::kKey, 13};
  if (key == "Backspace") return {PageKeyMeaning::kKey, 8};
  if (key == "Tab") return {PageKeyMeaning::kKey, 9};
  if (alt || key.size() != 1) return {PageKeyMeaning::kKey, 0};  // named key, or beyond ASCII
  const auto c = static_cast<unsigned char>(key[0]);
  if (ctrl) {
    const unsigned char lower = c | 0x20;
    if (lower >= 'a' && lower <= 'z') return {PageKeyMeaning::kKey, static_cast<uint8_t>(lower - 'a' + 1)};
    return {PageKeyMeaning::kKey, 0};
  }
  if (c < ' ' || c >= 127) return {PageKeyMeaning::kKey, 0};
  return {PageKeyMeaning::kKey, c};
}

PageKeyMeaning::Kind PageKeyDown(std::string_view key, uint8_t modifiers, bool repeat) {
  const PageKeyMeaning meaning = TranslatePageKey(key, modifiers);
  switch (meaning.kind) {
    case PageKeyMeaning::kNothing:
      return PageKeyMeaning::kNothing;
    case PageKeyMeaning::kFullscreen:
    case PageKeyMeaning::kQuit:
    case PageKeyMeaning::kPause:
      return repeat ? PageKeyMeaning::kNothing : meaning.kind;
    case PageKeyMeaning::kKey:
      PushKey(meaning.code);
      return PageKeyMeaning::kNothing;
  }
  return PageKeyMeaning::kNothing;
}

void PageTapped() { PushKey(13); }

bool TakePageKey(uint8_t* code) {
  if (KeyCount == 0) return false;
  *code = Keys[FirstKey];
  FirstKey = (FirstKey + 1) % kTypeAheadKeys;
  --KeyCount;
  return true;
}

int PageKeysWaiting() { return KeyCount; }

void ClearPageKeys() { FirstKey = KeyCount = 0; }

}  // namespace hw::page
