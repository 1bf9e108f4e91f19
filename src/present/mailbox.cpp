#include "mailbox.h"

#include <mutex>


namespace present {
namespace {

std::mutex Lock;
hw::Picture Newest;                // guarded by Lock
uint64_t NewestIndex = 0;      // guarded by Lock
uint64_t Posted = 0;           // guarded by Lock
uint64_t Taken = 0;            // guarded by Lock: Posted at the last take

}  // namespace

void PostRefresh(uint64_t index, const hw::Picture& picture) {
  std::lock_guard<std::mutex> guard(Lock);
  hw::CopyPicture(picture, &Newest);
  NewestIndex = index;
  ++Posted;
}

bool TakeNewestRefresh(hw::Picture* picture, uint64_t* index) {
  std::lock_guard<std::mutex> guard(Lock);
  if (Posted == Taken) return false;
  hw::CopyPicture(Newest, picture);
  *index = NewestIndex;
  Taken = Posted;
  return true;
}

uint64_t RefreshesPosted() {
  std::lock_guard<std::mutex> guard(Lock);
  return Posted;
}

}  // namespace present
