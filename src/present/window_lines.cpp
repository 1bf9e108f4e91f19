/*
 * Builds the window's messages as strings and writes them out. The line builders all go through
 * Line, which puts the program's name in front; NoRoomNotice decides whether NoRoomLine's text is
 * due, and WriteLine sends a finished line to the stream.
 */
#include "window_lines.h"

#include <cstddef>
#include <cstdio>

#include "frame.h"

namespace present {

namespace {

// The program's name, ": ", and the rest as printf makes it.
template <typename... Args>
std::string Line(std::string_view program, const char* format, Args... args) {
  std::string line(program);
  line += ": ";
  // The first pass only measures. A format error or empty result leaves just the name and colon.
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return line;
  const size_t start = line.size();
  // snprintf also writes a terminating zero, so the string gets one character more for it, cut off
  // again below.
  line.resize(start + static_cast<size_t>(length) + 1);
  std::snprintf(line.data() + start, static_cast<size_t>(length) + 1, format, args...);
  line.resize(start + static_cast<size_t>(length));
  return line;
}

}  // namespace

std::string RefreshLine(std::string_view program, uint64_t index, uint32_t crc) {
  return Line(program, "refresh %llu crc %08x", static_cast<unsigned long long>(index),
              static_cast<unsigned>(crc));
}

std::string KeyWaitLine(std::string_view program, uint64_t refreshes) {
  return Line(program, "waiting for key after %llu refreshes",
              static_cast<unsigned long long>(refreshes));
}

std::string NoRoomLine(std::string_view program, int width, int height) {
  const TubeLayout least = SmallestTube();
  return Line(program,
              "the crt look needs a window of at least %dx%d pixels for its scan lines; "
              "at %dx%d the picture is shown flat",
              least.width, least.height, width, height);
}

std::string NoRoomNotice(std::string_view program, Look look, int width, int height, bool* said) {
  // The flag is set only when the notice is returned, so flat or large enough windows leave it for
  // later.
  if (look != Look::kCrt || DrawsTube(look, width, height) || *said) return {};
  *said = true;
  return NoRoomLine(program, width, height);
}

void WriteLine(std::FILE* out, const std::string& line) {
  std::fprintf(out, "%s\n", line.c_str());
  std::fflush(out);
}

}  // namespace present
