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
// Presenter: the newest refresh's picture when one was posted since the
// last fetch, else nullptr. The picture is not copied out: the mailbox
// keeps two, the one posted into and the one fetched, and a fetch trades
// them, so what it returns stays valid and unchanged until the next fetch.
const hw::Picture* FetchNewestRefresh(uint64_t* index);

}  // namespace present
