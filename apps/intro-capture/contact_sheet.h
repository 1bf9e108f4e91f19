// The contact sheet of a capture: the whole show on one page.
//
// Each cell is one refresh of one stretch of the timeline, labelled with its
// refresh number, scene and step: the last of a stretch of retrace waits, or, on a
// period machine, one well inside a named drawing stretch before one (the
// split slide, a shot decoding onto the Display). Drawing refreshes elsewhere count into the
// stretch of the wait that follows them.
#pragma once

#include <cstdint>
#include <string>

#include "hw/picture.h"

// Called with every refresh of the run, in order: its number, the retrace
// waits made so far (hw::RetraceWaits()) and its picture.
void ContactSheetRefresh(uint64_t index, uint64_t waits, const hw::Picture& picture);

// Writes the sheet of the refreshes seen, five cells to a row, each
// labelled in the adapter's font; a stretch that took no refresh has no cell.
bool WriteContactSheet(const std::string& path, std::string* error);
