#include "mailbox.h"

#include <mutex>

namespace present {
namespace {

std::mutex Lock;
// The picture posted into, guarded by Lock, and the one the last fetch
// returned, the presenter's until the next fetch.
hw::Picture Pictures[2];
int PostInto = 0;          // guarded by Lock
uint64_t NewestIndex = 0;  // guarded by Lock
uint64_t Posted = 0;       // guarded by Lock
uint64_t Fetched = 0;      // guarded by Lock: Posted at the last fetch

}  // namespace

void PostRefresh(uint64_t index, const hw::Picture& picture) {
  std::lock_guard<std::mutex> guard(Lock);
  hw::CopyPicture(picture, &Pictures[PostInto]);
  NewestIndex = index;
  ++Posted;
}

const hw::Picture* FetchNewestRefresh(uint64_t* index) {
  std::lock_guard<std::mutex> guard(Lock);
  if (Posted == Fetched) return nullptr;
  const hw::Picture* fetched = &Pictures[PostInto];
  PostInto = 1 - PostInto;
  *index = NewestIndex;
  Fetched = Posted;
  return fetched;
}

}  // namespace present
