// The key wait's echo (DOS's read character with echo): a printable key is
// written to the console as it is read; Enter, Backspace, Tab, Esc, a key
// without a character and one outside ASCII echo nothing, so that the
// credit line after them reaches the terminal as written.
#include <gtest/gtest.h>

#include <string>

#include "backends/headless/headless.h"
#include "hw/backend.h"
#include "hw/hw.h"

namespace {

uint8_t NextKey = 0;
std::string Console;

void NoMode(uint8_t) {}
void NoRefresh(uint64_t, const uint8_t*, const hw::Picture&) {}
uint8_t ReadNextKey() { return NextKey; }
void KeepConsole(const char* text, size_t length) { Console.append(text, length); }

TEST(KeyEchoTest, PrintableKeysAloneAreEchoed) {
  struct Case {
    uint8_t key;
    const char* echo;
  } cases[] = {
      {'a', "a"}, {'Q', "Q"}, {' ', " "}, {'~', "~"}, {'0', "0"},
      {13, ""},   {8, ""},    {9, ""},    {27, ""},   {0, ""},   {127, ""}, {200, ""},
  };
  hw::InstallBackend({NoMode, NoRefresh, ReadNextKey, KeepConsole});
  for (const Case& c : cases) {
    NextKey = c.key;
    Console.clear();
    EXPECT_EQ(hw::ReadKeyWithEcho(), c.key);
    EXPECT_EQ(Console, c.echo) << "key " << int{c.key};
  }
  hw::headless::Reset();  // the tests' backend again
}

}  // namespace
