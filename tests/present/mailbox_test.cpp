// The refresh mailbox: the newest refresh posted, once, and the picture a
// fetch returns left alone by the posts after it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "hw/picture.h"
#include "present/mailbox.h"

namespace {

std::unique_ptr<hw::Picture> Filled(uint8_t value) {
  auto p = std::make_unique<hw::Picture>();
  std::memset(p->pixels, value, sizeof p->pixels);
  std::memset(p->paletteOfRow, 0, sizeof p->paletteOfRow);
  p->paletteCount = 1;
  std::memset(p->palettes[0], value & 63, sizeof p->palettes[0]);
  return p;
}

TEST(MailboxTest, AFetchGetsTheNewestPostOnceAndKeepsItUntilTheNext) {
  uint64_t index = 0;
  present::PostRefresh(7, *Filled(1));
  present::PostRefresh(8, *Filled(2));  // replaces 7, never fetched
  const hw::Picture* fetched = present::FetchNewestRefresh(&index);
  ASSERT_NE(fetched, nullptr);
  EXPECT_EQ(index, 8u);
  EXPECT_EQ(fetched->pixels[12345], 2);
  EXPECT_EQ(present::FetchNewestRefresh(&index), nullptr);  // nothing new
  // Posts after the fetch go elsewhere: the fetched picture stays as it was.
  present::PostRefresh(9, *Filled(3));
  present::PostRefresh(10, *Filled(4));
  EXPECT_EQ(fetched->pixels[12345], 2);
  EXPECT_EQ(fetched->palettes[0][0], 2);
  const hw::Picture* next = present::FetchNewestRefresh(&index);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(index, 10u);
  EXPECT_EQ(next->pixels[0], 4);
}

}  // namespace
