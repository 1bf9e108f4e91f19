/*
 * Turns one key press into an action or a code, keeping no state between presses. Named keys are
 * settled first, then Alt, then Ctrl, and only what remains is judged by its typed character.
 */
#include "keys.h"

namespace present {

KeyMeaning KeyRule(const KeyPress& press) {
  const auto own = [&](KeyMeaning::Kind kind) {
    return KeyMeaning{press.repeat ? KeyMeaning::kNothing : kind, 0};
  };
  switch (press.name) {
    case KeyName::kFullscreenKey: return own(KeyMeaning::kFullscreen);
    case KeyName::kScreenshotKey: return own(KeyMeaning::kScreenshot);
    case KeyName::kLookKey: return own(KeyMeaning::kLook);
    case KeyName::kEscape: return {KeyMeaning::kQuit, 0};  // held or not: the run ends
    case KeyName::kPause: return own(KeyMeaning::kPause);
    case KeyName::kEnter:
      // Plain Enter bypasses own, so holding it keeps yielding 13, while a held Alt+Enter toggles
      // once.
      return press.alt ? own(KeyMeaning::kFullscreen) : KeyMeaning{KeyMeaning::kKey, 13};
    case KeyName::kModifier: return {KeyMeaning::kNothing, 0};
    case KeyName::kBackspace: return {KeyMeaning::kKey, 8};
    case KeyName::kTab: return {KeyMeaning::kKey, 9};
    case KeyName::kNoCharacter: return {KeyMeaning::kKey, 0};
    case KeyName::kCharacter: break;
  }
  // Alt (not AltGr) with a key is a menu combination, not typing.
  if (press.alt && !press.altGr) return {KeyMeaning::kKey, 0};
  if (press.ctrl) {
    // Works from letter rather than typed: 'c' gives 99 - 97 + 1 = 3.
    if (press.letter >= 'a' && press.letter <= 'z')
      return {KeyMeaning::kKey, static_cast<uint8_t>(press.letter - 'a' + 1)};
    return {KeyMeaning::kKey, 0};
  }
  // Must precede the range test, which -2 fails, or the guess would be lost.
  if (press.typed == kTextFollows) return {KeyMeaning::kTextKey, press.guess};
  if (press.typed >= ' ' && press.typed < 127)
    return {KeyMeaning::kKey, static_cast<uint8_t>(press.typed)};
  return {KeyMeaning::kKey, 0};  // no character, or one outside ASCII
}

}  // namespace present
