#include "mailbox.h"

#include <mutex>


namespace present {
namespace {

std::mutex Lock;
hw::Picture Newest;                // guarded by Lock
uint64_t NewestIndex = 0;      // guarded by Lock
uint64_t Posted = 0;           // guarded by Lock
uint64_t Fetched = 0;          // guarded by Lock: Posted at the last fetch

}  // namespace

void PostRefresh(uint64_t index, const hw::Picture& picture) {
  std::lock_guard<std::mutex> guard(Lock);
  hw::CopyPicture(picture, &Newest);
  NewestIndex = index;
  ++Posted;
}

bool FetchNewestRefresh(hw::Picture* picture, uint64_t* index) {
  std::lock_guard<std::mutex> guard(Lock);
  if (Posted == Fetched) return false;
  hw::CopyPicture(Newest, picture);
  *index = NewestIndex;
  Fetched = Posted;
  return true;
}

}  // namespace present
