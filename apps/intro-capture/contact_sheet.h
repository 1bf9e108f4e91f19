// The contact sheet of a capture: the whole show on one page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The refreshes the sheet shows: the last of each stretch of the timeline.
std::vector<uint64_t> ContactSheetRefreshes();

// Writes the sheet from one refresh record per stretch (an empty record
// leaves its cell blank), five cells to a row, each labelled with its
// refresh number and step in the adapter's font.
bool WriteContactSheet(const std::string& path, const std::vector<std::vector<uint8_t>>& shots,
                       std::string* error);
