// The window backend's keyboard: from key and text events to the codes in
// the type-ahead buffer, one per key press.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "backends/sdl/keys.h"
#include "present/type_ahead.h"

namespace {

using hw::Nanos;
using hw::window::kTextWait;

// Asks KeysWaiting before each TakeKey, because TakeKey on an empty buffer would wait for a key
// that this thread itself would have to push.
std::vector<int> TakeAll() {
  std::vector<int> keys;
  while (present::KeysWaiting() > 0) keys.push_back(present::TakeKey());
  return keys;
}

// Clears both places where a key can linger, the press still waiting for its text and the
// type-ahead buffer, so that one case cannot leak codes into the next.
void Reset() {
  hw::window::ResetPendingKey();
  present::ClearKeys();
}

// One scripted event: a key going down at time `at`, or (key 0) text.
struct Event {
  SDL_Keycode key;
  uint16_t mod;
  // A non-null text alone makes the event a text event; key, mod and at are then ignored.
  const char* text;
  Nanos at;
};

TEST(WindowKeysTest, EveryPressYieldsExactlyOneCode) {
  // The full wait of a key pressed at time 0. The keypad row settles at late + 1 because its last
  // press comes at 1.
  const Nanos late = kTextWait;
  struct Case {
    const char* name;
    std::vector<Event> events;
    // Time of the one settling call after the events. With 0 and a press at 0, no waiting time has
    // passed, so the code must come from the events themselves.
    Nanos settleAt;
    // Codes in the order they are taken. A 0 stands for a press without a character, while an
    // empty list means nothing reached the buffer.
    std::vector<int> expected;
  } cases[] = {
      {"letter with its text", {{SDLK_a, 0, nullptr, 0}, {0, 0, "a", 0}}, 0, {'a'}},
      {"shifted letter", {{SDLK_a, KMOD_LSHIFT, nullptr, 0}, {0, 0, "A", 0}}, 0, {'A'}},
      {"layout decides", {{SDLK_2, KMOD_LSHIFT, nullptr, 0}, {0, 0, "@", 0}}, 0, {'@'}},
      {"no text: guess once the wait is over", {{SDLK_a, KMOD_CAPS, nullptr, 0}}, late, {'A'}},
      {"no text yet: still waiting", {{SDLK_a, 0, nullptr, 0}}, late - 1, {}},
      {"no text: the next key settles it",
       {{SDLK_x, 0, nullptr, 0}, {SDLK_y, 0, nullptr, 1}, {0, 0, "y", 1}}, 1, {'x', 'y'}},
      {"text of no key", {{0, 0, "z", 0}}, late, {}},
      {"text after its key was settled",
       {{SDLK_a, 0, nullptr, 0}, {SDLK_UP, 0, nullptr, 1}, {0, 0, "a", 2}}, late, {'a', 0}},
      {"left Alt+key: no character, its text ignored",
       {{SDLK_x, KMOD_LALT, nullptr, 0}, {0, 0, "x", 0}}, late, {0}},
      {"AltGr types text", {{SDLK_q, KMOD_RALT, nullptr, 0}, {0, 0, "@", 0}}, 0, {'@'}},
      {"outside ASCII", {{0xE9, 0, nullptr, 0}, {0, 0, "\xC3\xA9", 0}}, 0, {0}},
      {"control keys", {{SDLK_RETURN, 0, nullptr, 0}, {SDLK_BACKSPACE, 0, nullptr, 0},
                        {SDLK_TAB, 0, nullptr, 0}, {SDLK_KP_ENTER, 0, nullptr, 0}},
       0, {13, 8, 9, 13}},
      {"Ctrl+letter", {{SDLK_c, KMOD_LCTRL, nullptr, 0}}, 0, {3}},
      {"keys without a character",
       {{SDLK_F1, 0, nullptr, 0}, {SDLK_LEFT, 0, nullptr, 0}, {SDLK_DELETE, 0, nullptr, 0}},
       0, {0, 0, 0}},
      {"keypad with and without Num Lock",
       {{SDLK_KP_7, KMOD_NUM, nullptr, 0}, {0, 0, "7", 0}, {SDLK_KP_7, 0, nullptr, 1}},
       late + 1, {'7', 0}},
      {"modifiers alone", {{SDLK_LSHIFT, 0, nullptr, 0}, {SDLK_RCTRL, 0, nullptr, 0},
                           {SDLK_LALT, 0, nullptr, 0}, {SDLK_CAPSLOCK, 0, nullptr, 0}},
       late, {}},
      {"the party's keys never reach the program",
       {{SDLK_F11, 0, nullptr, 0}, {SDLK_RETURN, KMOD_LALT, nullptr, 0},
        {SDLK_KP_ENTER, KMOD_RALT, nullptr, 0}, {SDLK_F12, 0, nullptr, 0},
        {SDLK_ESCAPE, 0, nullptr, 0}, {SDLK_PAUSE, 0, nullptr, 0}, {SDLK_F9, 0, nullptr, 0}},
       late, {}},
      {"letters stay type-ahead", {{SDLK_p, 0, nullptr, 0}, {0, 0, "p", 0},
                                   {SDLK_q, 0, nullptr, 0}, {0, 0, "q", 0}}, 0, {'p', 'q'}},
  };
  for (const Case& c : cases) {
    Reset();
    // In "text after its key was settled", the press of a at 0 is still pending when Up arrives at
    // 1; that settles it as 'a' and adds 0 for Up. The text at 2 then finds no key to belong to
    // and adds nothing, which leaves {'a', 0}.
    for (const Event& e : c.events) {
      if (e.text)
        hw::window::TextInput(e.text);
      else
        hw::window::KeyDown(e.key, e.mod, false, e.at);
    }
    // Settles a last press that got no text: a with Caps Lock pressed at 0 becomes 'A' at
    // kTextWait, but at kTextWait - 1 a press is still held back and the buffer stays empty.
    hw::window::SettlePendingKey(c.settleAt);
    EXPECT_EQ(TakeAll(), c.expected) << c.name;
  }
}

// Checks KeyDown's return value, the action the window should take; the third argument marks an
// auto repeat. The times only rise or stay equal, as they would from real events.
TEST(WindowKeysTest, WindowKeysActOncePerPressAndNeverReachTheShow) {
  Reset();
  using hw::window::WindowKey;
  EXPECT_EQ(hw::window::KeyDown(SDLK_F11, 0, false, 0), WindowKey::kFullscreen);
  EXPECT_EQ(hw::window::KeyDown(SDLK_F11, 0, true, 1), WindowKey::kNone);  // auto repeat
  // Return is a window key only together with Alt; the plain Return further down yields kNone and
  // goes to the program instead.
  EXPECT_EQ(hw::window::KeyDown(SDLK_RETURN, KMOD_RALT, false, 2), WindowKey::kFullscreen);
  EXPECT_EQ(hw::window::KeyDown(SDLK_F12, 0, false, 3), WindowKey::kScreenshot);
  EXPECT_EQ(hw::window::KeyDown(SDLK_F12, 0, true, 4), WindowKey::kNone);
  EXPECT_EQ(hw::window::KeyDown(SDLK_F9, 0, false, 4), WindowKey::kLook);
  EXPECT_EQ(hw::window::KeyDown(SDLK_F9, 0, true, 4), WindowKey::kNone);
  EXPECT_EQ(hw::window::KeyDown(SDLK_PAUSE, 0, false, 5), WindowKey::kPause);
  EXPECT_EQ(hw::window::KeyDown(SDLK_PAUSE, 0, true, 6), WindowKey::kNone);  // held: once
  EXPECT_EQ(hw::window::KeyDown(SDLK_ESCAPE, 0, false, 7), WindowKey::kQuit);
  // Escape differs from the other window keys: it still asks to quit when it is a repeat and when
  // Shift is held.
  EXPECT_EQ(hw::window::KeyDown(SDLK_ESCAPE, KMOD_LSHIFT, true, 8), WindowKey::kQuit);
  EXPECT_EQ(hw::window::KeyDown(SDLK_RETURN, 0, false, 9), WindowKey::kNone);
  // Only the plain Return left a code, so none of the window keys or their repeats got into the
  // buffer. No settling call is needed, as Return does not wait for text.
  EXPECT_EQ(TakeAll(), std::vector<int>{13});
}

TEST(WindowKeysTest, TakeKeyWaitsForAKeyFromAnotherThread) {
  Reset();
  uint8_t taken = 0;
  // The reader may call TakeKey before or after the push below, and both orders must deliver the
  // key. A missed wake-up would show as a hang in join, not as a failed expectation.
  std::thread reader([&taken] { taken = present::TakeKey(); });
  present::PushKey('k');
  // Joining first makes the reader's write to taken visible here, so the plain variable needs no
  // lock.
  reader.join();
  EXPECT_EQ(taken, 'k');
  EXPECT_EQ(present::KeysWaiting(), 0);
}

}  // namespace
