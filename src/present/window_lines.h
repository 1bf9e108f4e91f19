// The lines a window writes on standard error about the show and the look,
// each led by the program's name (the caller passes it in: the floor knows
// no program). Both windows (SDL and Win32) write them through here, so
// that what the e2e and Windows tests read is one text.
//
// - "NAME: refresh N crc XXXXXXXX": refresh N handed to the presenter, with
//   its picture's CRC-32 in 8 lower-case hex digits (INTRO_DEBUG=refreshes);
// - "NAME: waiting for key after N refreshes": the show's key wait begins,
//   N refreshes in (INTRO_DEBUG=1 or refreshes);
// - "NAME: the crt look needs a window of at least WxH pixels for its scan
//   lines; at WxH the picture is shown flat": the crt look asked for in a
//   window with no room for its scan lines (the least size is
//   SmallestTube's). Said once a run, the first time it is so, however
//   often the window is resized after.
//
// The lines carry no newline; WriteLine ends them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "look.h"

namespace present {

std::string RefreshLine(std::string_view program, uint64_t index, uint32_t crc);
std::string KeyWaitLine(std::string_view program, uint64_t refreshes);
// The crt look's notice for a window of width x height.
std::string NoRoomLine(std::string_view program, int width, int height);

// The notice to say as a frame of width x height is drawn in look: the crt
// look's notice the first time it has no room (*said, false until then,
// becomes true), else empty.
std::string NoRoomNotice(std::string_view program, Look look, int width, int height, bool* said);

// Writes line and a newline to out in one write, and flushes out.
void WriteLine(std::FILE* out, const std::string& line);

}  // namespace present
