#include "mailbox.h"

#include <mutex>


namespace hw::window {
namespace {

std::mutex Lock;
Picture Newest;                // guarded by Lock
uint64_t NewestIndex = 0;      // guarded by Lock
uint64_t Posted = 0;           // guarded by Lock
uint64_t Taken = 0;            // guarded by Lock: Posted at the last take

}  // namespace

void PostRefresh(uint64_t index, const Picture& picture) {
  std::lock_guard<std::mutex> guard(Lock);
  CopyPicture(picture, &Newest);
  NewestIndex = index;
  ++Posted;
}

bool TakeNewestRefresh(Picture* picture, uint64_t* index) {
  std::lock_guard<std::mutex> guard(Lock);
  if (Posted == Taken) return false;
  CopyPicture(Newest, picture);
  *index = NewestIndex;
  Taken = Posted;
  return true;
}

uint64_t RefreshesPosted() {
  std::lock_guard<std::mutex> guard(Lock);
  return Posted;
}

}  // namespace hw::window
