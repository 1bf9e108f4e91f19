// The page backend's keyboard: from the browser's key values to the codes
// in the type-ahead buffer, one per key press.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "present/page_keys.h"
#include "present/type_ahead.h"

namespace {

using present::kAlt;
using present::kAltGraph;
using present::kCtrl;
using PageKeyMeaning = present::KeyMeaning;

std::vector<int> TakeAll() {
  std::vector<int> codes;
  uint8_t code = 0;
  while (present::TryTakeKey(&code)) codes.push_back(code);
  return codes;
}

TEST(PageKeysTest, EveryKeyValueMeansOneThing) {
  constexpr auto kKey = PageKeyMeaning::kKey;
  constexpr auto kNothing = PageKeyMeaning::kNothing;
  constexpr auto kFullscreen = PageKeyMeaning::kFullscreen;
  constexpr auto kQuit = PageKeyMeaning::kQuit;
  constexpr auto kPause = PageKeyMeaning::kPause;
  constexpr auto kLook = PageKeyMeaning::kLook;
  struct Case {
    std::string_view key;
    uint8_t modifiers;
    PageKeyMeaning::Kind kind;
    int code;
  } cases[] = {
      {"a", 0, kKey, 'a'},
      {"A", 0, kKey, 'A'},  // shift or caps lock: the browser has applied them
      {"@", 0, kKey, '@'},  // the layout decides
      {" ", 0, kKey, ' '},
      {"~", 0, kKey, '~'},
      {"Enter", 0, kKey, 13},
      {"Escape", 0, kQuit, 0},
      {"Escape", kCtrl | kAlt, kQuit, 0},
      {"Pause", 0, kPause, 0},
      {"Pause", kCtrl, kPause, 0},  // Ctrl+Pause reports Pause as well
      {"Backspace", 0, kKey, 8},
      {"Tab", 0, kKey, 9},
      {"c", kCtrl, kKey, 3},
      {"C", kCtrl, kKey, 3},
      {"z", kCtrl, kKey, 26},
      {"1", kCtrl, kKey, 0},
      {"Enter", kCtrl, kKey, 13},
      {"x", kAlt, kKey, 0},
      {"@", kCtrl | kAlt | kAltGraph, kKey, '@'},  // AltGr reported as Ctrl+Alt
      {"@", kAltGraph, kKey, '@'},
      {"\xC3\xA9", 0, kKey, 0},  // outside ASCII
      {"ArrowUp", 0, kKey, 0},
      {"F1", 0, kKey, 0},
      {"Delete", 0, kKey, 0},
      {"End", 0, kKey, 0},  // keypad 1 without Num Lock
      {"Shift", 0, kNothing, 0},
      {"Control", kCtrl, kNothing, 0},
      {"Alt", kAlt, kNothing, 0},
      {"AltGraph", kAltGraph, kNothing, 0},
      {"CapsLock", 0, kNothing, 0},
      {"Meta", 0, kNothing, 0},
      {"Dead", 0, kNothing, 0},
      {"Process", 0, kNothing, 0},
      {"F11", 0, kFullscreen, 0},
      {"F11", kCtrl, kFullscreen, 0},
      {"Enter", kAlt, kFullscreen, 0},
      {"Enter", kAltGraph, kKey, 13},
      {"F12", 0, kKey, 0},  // no screenshot on the page
      {"F9", 0, kLook, 0},
  };
  for (const Case& c : cases) {
    const PageKeyMeaning meaning = present::TranslatePageKey(c.key, c.modifiers);
    EXPECT_EQ(meaning.kind, c.kind) << c.key << " with modifiers " << int{c.modifiers};
    EXPECT_EQ(meaning.code, c.code) << c.key << " with modifiers " << int{c.modifiers};
  }
}

TEST(PageKeysTest, PressesReachTheBufferAsTheyMean) {
  present::ClearKeys();
  // The page's own keys act once per press and type nothing.
  struct Own {
    std::string_view key;
    uint8_t modifiers;
    bool repeat;
    PageKeyMeaning::Kind kind;
  } own[] = {
      {"Shift", 0, false, PageKeyMeaning::kNothing},
      {"F11", 0, false, PageKeyMeaning::kFullscreen},
      {"F11", 0, true, PageKeyMeaning::kNothing},  // a held F11 toggles once
      {"Enter", kAlt, false, PageKeyMeaning::kFullscreen},
      {"Escape", 0, false, PageKeyMeaning::kQuit},
      {"Escape", 0, true, PageKeyMeaning::kQuit},  // held, it still ends the run
      {"Pause", 0, false, PageKeyMeaning::kPause},
      {"Pause", 0, true, PageKeyMeaning::kNothing},
      {"F9", 0, false, PageKeyMeaning::kLook},
      {"F9", 0, true, PageKeyMeaning::kNothing},  // a held F9 toggles once
  };
  for (const Own& c : own)
    EXPECT_EQ(present::PageKeyDown(c.key, c.modifiers, c.repeat), c.kind)
        << c.key << (c.repeat ? " repeated" : "");
  EXPECT_EQ(present::KeysWaiting(), 0);

  const char* typed[] = {"a", "b", "b", "Enter"};
  present::PageKeyDown(typed[0], 0, false);
  present::PageKeyDown(typed[1], 0, false);
  present::PageKeyDown(typed[2], 0, true);  // repeats type
  present::PageKeyDown(typed[3], 0, false);
  present::PageTapped();  // a tap types Enter among the keys
  present::PageKeyDown("c", 0, false);
  EXPECT_EQ(TakeAll(), (std::vector<int>{'a', 'b', 'b', 13, 13, 'c'}));
}

}  // namespace
