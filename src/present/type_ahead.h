// The type-ahead buffer: key codes the window's event loop (or the page's
// key handler) has seen and the program has not read yet, kTypeAheadKeys
// of them at most (backend.h), as the machine's keyboard buffer keeps. A
// key typed while the buffer is full is dropped.
#pragma once

#include <cstdint>

#include "hw/backend.h"

namespace present {

// Appends a key unless the buffer is full (main thread).
void PushKey(uint8_t key);
// Removes and returns the oldest key, blocking without spinning until there
// is one (show thread).
uint8_t TakeKey();
// Removes the oldest key into *key; false, at once, when there is none
// (the page, whose show never blocks).
bool TryTakeKey(uint8_t* key);
// Keys waiting in the buffer.
int KeysWaiting();
// Empties the buffer.
void ClearKeys();

}  // namespace present
