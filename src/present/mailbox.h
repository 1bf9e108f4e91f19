// The refresh mailbox between the show's thread and the presenter.
//
// The show's thread posts each refresh when it is due; the presenter
// fetches the newest one posted whenever it draws a frame. Refreshes the presenter
// had no frame for are passed over, as a screen slower than the adapter
// would pass them over; none is ever shown before it is due.
#pragma once

#include <cstdint>

#include "hw/picture.h"

namespace present {

// Show thread: copies the refresh's picture in, replacing any refresh not
// yet taken.
void PostRefresh(uint64_t index, const hw::Picture& picture);
// Presenter: copies the newest refresh's picture into picture and returns
// true when one was posted since the last fetch.
bool FetchNewestRefresh(hw::Picture* picture, uint64_t* index);

}  // namespace present
