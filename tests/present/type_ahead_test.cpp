// The type-ahead buffer, one test for both ways it is used: the window's
// (keys pushed by the event loop, taken by the show, which waits for one)
// and the page's (keys from the browser's presses, taken without waiting).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "present/page_keys.h"
#include "present/type_ahead.h"

namespace {

// The machine's keyboard buffer keeps sixteen keys.
constexpr int kKeptKeys = 16;

struct WindowBuffer {
  static void Clear() { present::ClearKeys(); }
  static void Type(char c) { present::PushKey(static_cast<uint8_t>(c)); }
  static bool Take(uint8_t* code) {
    if (present::KeysWaiting() == 0) return false;
    *code = present::TakeKey();
    return true;
  }
};

struct PageBuffer {
  static void Clear() { present::ClearKeys(); }
  static void Type(char c) { present::PageKeyDown(std::string(1, c), 0, false); }
  static bool Take(uint8_t* code) { return present::TryTakeKey(code); }
};

template <typename Buffer>
class TypeAheadTest : public testing::Test {
 protected:
  void SetUp() override { Buffer::Clear(); }
  static std::string TakeAll() {
    std::string keys;
    uint8_t code = 0;
    while (Buffer::Take(&code)) keys += static_cast<char>(code);
    return keys;
  }
};

using Buffers = testing::Types<WindowBuffer, PageBuffer>;
TYPED_TEST_SUITE(TypeAheadTest, Buffers);

TYPED_TEST(TypeAheadTest, KeepsTheFirstSixteenKeysInOrderAndLosesTheRest) {
  for (char c : std::string("abcdefghijklmnopqrst")) TypeParam::Type(c);  // 20 keys
  EXPECT_EQ(this->TakeAll(), "abcdefghijklmnop");
  uint8_t code = 0;
  EXPECT_FALSE(TypeParam::Take(&code));
}

TYPED_TEST(TypeAheadTest, RoomAgainOnceRead) {
  for (int i = 0; i < kKeptKeys; ++i) TypeParam::Type('x');
  TypeParam::Type('!');  // lost: the buffer is full
  uint8_t code = 0;
  ASSERT_TRUE(TypeParam::Take(&code));
  EXPECT_EQ(code, 'x');
  TypeParam::Type('y');  // one key read, room for one
  TypeParam::Type('z');  // lost again
  EXPECT_EQ(this->TakeAll(), std::string(kKeptKeys - 1, 'x') + "y");
}

TYPED_TEST(TypeAheadTest, EmptiedByClear) {
  TypeParam::Type('a');
  TypeParam::Clear();
  EXPECT_EQ(this->TakeAll(), "");
  TypeParam::Type('b');
  EXPECT_EQ(this->TakeAll(), "b");
}

}  // namespace
