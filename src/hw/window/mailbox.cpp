#include "mailbox.h"

#include <cstring>
#include <mutex>

#include "hw/backend.h"

namespace hw::window {
namespace {

std::mutex Lock;
uint8_t Newest[kRecordBytes];  // guarded by Lock
uint64_t NewestIndex = 0;      // guarded by Lock
uint64_t Posted = 0;           // guarded by Lock
uint64_t Taken = 0;            // guarded by Lock: Posted at the last take

}  // namespace

void PostRefresh(uint64_t index, const uint8_t* record) {
  std::lock_guard<std::mutex> guard(Lock);
  std::memcpy(Newest, record, kRecordBytes);
  NewestIndex = index;
  ++Posted;
}

bool TakeNewestRefresh(uint8_t* record, uint64_t* index) {
  std::lock_guard<std::mutex> guard(Lock);
  if (Posted == Taken) return false;
  std::memcpy(record, Newest, kRecordBytes);
  *index = NewestIndex;
  Taken = Posted;
  return true;
}

uint64_t RefreshesPosted() {
  std::lock_guard<std::mutex> guard(Lock);
  return Posted;
}

}  // namespace hw::window
