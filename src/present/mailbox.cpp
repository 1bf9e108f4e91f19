#include "mailbox.h"

#include <mutex>

namespace present {
namespace {

std::mutex Lock;
// The picture posted into, guarded by Lock, and the one the last take
// returned, the presenter's until the next take.
hw::Picture Pictures[2];
int PostInto = 0;          // guarded by Lock
uint64_t NewestIndex = 0;  // guarded by Lock
uint64_t Posted = 0;       // guarded by Lock
uint64_t Taken = 0;        // guarded by Lock: Posted at the last take

}  // namespace

void PostRefresh(uint64_t index, const hw::Picture& picture) {
  std::lock_guard<std::mutex> guard(Lock);
  hw::CopyPicture(picture, &Pictures[PostInto]);
  NewestIndex = index;
  ++Posted;
}

const hw::Picture* TakeNewestRefresh(uint64_t* index) {
  std::lock_guard<std::mutex> guard(Lock);
  if (Posted == Taken) return nullptr;
  const hw::Picture* taken = &Pictures[PostInto];
  PostInto = 1 - PostInto;
  *index = NewestIndex;
  Taken = Posted;
  return taken;
}

uint64_t RefreshesPosted() {
  std::lock_guard<std::mutex> guard(Lock);
  return Posted;
}

}  // namespace present
