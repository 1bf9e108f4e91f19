#include "files/program.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <csignal>
#include <cstdio>

namespace program {
namespace {

std::string ProgramName = "intro";

bool IsOpen(int fd) {
#ifdef _WIN32
  // A program without a console has -2 there (no handle at all).
  if (fd < 0) return false;
  const intptr_t handle = _get_osfhandle(fd);
  return handle != -1 && handle != -2;
#else
  return fcntl(fd, F_GETFD) != -1;
#endif
}

bool StandardOutputOpen = true;

// The descriptor behind standard stream fd (0, 1, 2): on Windows the C
// runtime's stream, which is what the program writes through (-2 in a
// program started without the standard streams).
int StreamDescriptor(int fd) {
#ifdef _WIN32
  std::FILE* const streams[] = {stdin, stdout, stderr};
  return _fileno(streams[fd]);
#else
  return fd;
#endif
}

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

#ifdef _WIN32
// Puts what name opens (flags) on descriptor fd (0, 1, 2) and ties the C
// runtime's stream to it. A stream of a program started without the
// standard streams knows no descriptor (-2), and freopen refuses such a
// stream under some runtimes, so the descriptor is set in it directly.
void OpenOn(int fd, const char* name, int flags) {
  const int opened = open(name, flags);
  if (opened < 0) return;
  if (opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
  std::FILE* const streams[] = {stdin, stdout, stderr};
  streams[fd]->_file = fd;
}

// Started without a console (double-clicked): nothing is lost there, the
// window shows the end of the show, so the null device takes the output
// the ordinary way round.
void FillClosed(int fd) { OpenOn(fd, kNullDevice, fd == 0 ? O_RDONLY : O_WRONLY); }

// A program of the GUI subsystem started from a console gets no standard
// streams of its own: the parent's console is attached, and those of 1 and
// 2 that nothing else was given write there (a stream redirected to a file
// or a pipe arrives as a handle and is kept).
void AttachParentConsole() {
  const bool out = IsOpen(StreamDescriptor(1)), err = IsOpen(StreamDescriptor(2));
  if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out) OpenOn(1, "CONOUT$", O_WRONLY);
  if (!err) OpenOn(2, "CONOUT$", O_WRONLY);
}
#else
// Opens the null device on fd, which is closed (the lowest free descriptor
// is taken, and the lower ones are open already).
void FillClosed(int fd) {
  const int opened = open(kNullDevice, fd == 0 ? O_WRONLY : O_RDONLY);
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}
#endif

// The length of the UTF-8 sequence at text[at] when it is a whole, shortest
// encoding of a character that is not a C1 control; 0 otherwise.
size_t PrintableSequence(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  unsigned long code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) length = 2, code = lead & 0x1f;
  else if (lead >= 0xe0 && lead <= 0xef) length = 3, code = lead & 0x0f;
  else if (lead >= 0xf0 && lead <= 0xf4) length = 4, code = lead & 0x07;
  else return 0;
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3f);
  }
  constexpr unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  if (code <= 0x9f) return 0;  // a C1 control
  return length;
}

}  // namespace

void Start(int argc, char** argv, std::string_view builtName) {
#ifdef _WIN32
  AttachParentConsole();
#endif
  StandardOutputOpen = IsOpen(StreamDescriptor(1));
  for (int fd = 0; fd <= 2; ++fd)
    if (!IsOpen(StreamDescriptor(fd))) FillClosed(fd);
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);
#endif
  ProgramName = NameFromPath(argc > 0 && argv[0] ? argv[0] : "", builtName);
}

std::string_view Name() { return ProgramName; }

bool StartedWithStandardOutput() { return StandardOutputOpen; }

void WriteConsoleBytes(std::FILE* out, const char* bytes, size_t length) {
#ifdef _WIN32
  // A stream in text mode would put a CR before each LF of lines that end
  // in CR LF already.
  std::fflush(out);
  const int mode = _setmode(_fileno(out), _O_BINARY);
  std::fwrite(bytes, 1, length, out);
  std::fflush(out);
  if (mode != -1) _setmode(_fileno(out), mode);
#else
  std::fwrite(bytes, 1, length, out);
  std::fflush(out);
#endif
}

std::string NameFromPath(std::string_view path, std::string_view fallback) {
#ifdef _WIN32
  const size_t slash = path.find_last_of("/\\:");
#else
  const size_t slash = path.rfind('/');
#endif
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ".exe") name.resize(name.size() - 4);
  }
  return name.empty() ? std::string(fallback) : name;
}

std::string Quoted(std::string_view name) {
  std::string quoted = "'";
  for (size_t at = 0; at < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[at]);
    if (c >= 0x20 && c < 0x7f) {
      quoted += static_cast<char>(c);
      ++at;
      continue;
    }
    if (const size_t length = c >= 0x80 ? PrintableSequence(name, at) : 0; length > 0) {
      quoted.append(name.substr(at, length));
      at += length;
      continue;
    }
    switch (c) {
      case '\n': quoted += "\\n"; break;
      case '\t': quoted += "\\t"; break;
      case '\r': quoted += "\\r"; break;
      case 0x1b: quoted += "\\e"; break;
      default: {
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        quoted += escape;
      }
    }
    ++at;
  }
  return quoted + "'";
}

}  // namespace program
