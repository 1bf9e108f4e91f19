// What every program does before anything else, and how it names itself
// and the files it speaks of in its messages.
//
// - On Windows a program of the GUI subsystem started from a console
//   writes to that console (the parent's, attached).
// - Descriptors 0, 1 and 2 are made sure to be open before anything is
//   opened: a closed one gets the null device, opened the wrong way round
//   (standard input for writing, standard output and error for reading), so
//   that no window connection, temporary file or picture ever lands on it
//   and a write meant for a closed standard output still fails, as it would
//   have on the closed descriptor. (On Windows, where a program started
//   outside a console has none of the three, the null device is opened
//   the ordinary way round: the window shows the end of the show there.)
// - A closed pipe is a write error like any other: SIGPIPE is ignored, and
//   the write that met the closed pipe ends the program with one line and
//   exit status 1.
// - A program names itself by the name it was run under: the last part of
//   argv[0], with ".exe" dropped (the build's own name when argv[0] is
//   missing or empty).
// - A name in a message is quoted ('like this') with the bytes a terminal
//   would act on written as escapes: control characters (\n, \t, \r, \e,
//   \xNN), DEL and the C1 controls as \xNN, and bytes that are not UTF-8 as
//   \xNN, so that a name never splits a message or drives the terminal.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace program {

// The first call of every main (see above); builtName is the name the build
// gives the program, used when argv[0] tells none.
void Start(int argc, char** argv, std::string_view builtName);

// The name the program was run under ("intro" before Start).
std::string_view Name();

// Whether standard output led anywhere when the program started (a console,
// a file, a pipe): false for one started without it, closed, or on Windows
// started outside a console (double-clicked).
bool StartedWithStandardOutput();

// Writes the show's own text (the key echo and the credit line: DOS text,
// lines ending in CR LF) to out as the bytes they are, and flushes it. On
// Windows a stream in text mode is switched to bytes for the write, so
// that a line ends in CR LF once.
void WriteConsoleBytes(std::FILE* out, const char* bytes, size_t length);

// The name of a program as run under path ("/usr/bin/x" and "C:\x.exe":
// "x"); fallback when path names none.
std::string NameFromPath(std::string_view path, std::string_view fallback);

// name quoted for a message, by the rule above.
std::string Quoted(std::string_view name);

}  // namespace program
