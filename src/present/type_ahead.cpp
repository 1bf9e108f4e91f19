/*
 * Hands key codes from one thread to another in order of arrival through a ring of fixed size.
 * KeysLock guards the ring, its start and its count; TakeKey sleeps on KeyArrived until PushKey
 * signals, while TryTakeKey returns false when there is no key.
 */
#include "type_ahead.h"

#include <condition_variable>
#include <mutex>

namespace present {
namespace {

std::mutex KeysLock;
std::condition_variable KeyArrived;
uint8_t Keys[hw::kTypeAheadKeys];
int FirstKey = 0;
int KeyCount = 0;

}  // namespace

void PushKey(uint8_t key) {
  {
    std::lock_guard<std::mutex> lock(KeysLock);
    // A full ring drops the new key and keeps the older ones, so pushing never waits for room.
    if (KeyCount == hw::kTypeAheadKeys) return;
    Keys[(FirstKey + KeyCount) % hw::kTypeAheadKeys] = key;
    ++KeyCount;
  }
  KeyArrived.notify_one();
}

uint8_t TakeKey() {
  std::unique_lock<std::mutex> lock(KeysLock);
  // The count is tested again after each wake-up, since a wake-up may be spurious or another taker
  // may have emptied the ring.
  KeyArrived.wait(lock, [] { return KeyCount > 0; });
  const uint8_t key = Keys[FirstKey];
  FirstKey = (FirstKey + 1) % hw::kTypeAheadKeys;
  --KeyCount;
  return key;
}

bool TryTakeKey(uint8_t* key) {
  std::lock_guard<std::mutex> lock(KeysLock);
  if (KeyCount == 0) return false;
  *key = Keys[FirstKey];
  FirstKey = (FirstKey + 1) % hw::kTypeAheadKeys;
  --KeyCount;
  return true;
}

int KeysWaiting() {
  std::lock_guard<std::mutex> lock(KeysLock);
  return KeyCount;
}

void ClearKeys() {
  std::lock_guard<std::mutex> lock(KeysLock);
  FirstKey = KeyCount = 0;
}

}  // namespace present
