// The few POSIX names the programs' file handling uses, as they behave on
// Windows, for the mingw-w64 build (included before every source there by
// the build, so the shared code keeps one form):
//
// - there are no symbolic links, sockets or FIFOs in the file system as the
//   C runtime sees it, so lstat is stat and those kinds never match;
// - files have no POSIX permission bits to copy (fchmod does nothing), and
//   descriptors are not inherited by programs started later (O_NOINHERIT
//   for O_CLOEXEC); opening never blocks and has no terminal to adopt;
// - access() treats X_OK as "exists" (mingw's own access), since folders
//   and files carry no execute bit;
// - rename() replaces an existing file, as POSIX's does (win32_files.cpp;
//   the link step points the programs' calls at it).
#pragma once

#ifdef _WIN32

#define __USE_MINGW_ACCESS 1

#include <fcntl.h>
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifndef S_ISLNK
#define S_ISLNK(mode) 0
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(mode) 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC O_NOINHERIT
#endif
#ifndef F_GETFL
#define F_GETFL 3
#define F_SETFL 4
#endif

#ifdef __cplusplus
extern "C++" {
inline int lstat(const char* path, struct stat* info) { return stat(path, info); }
inline int fchmod(int, mode_t) { return 0; }
// Descriptor flags: none to read, none to change.
inline int fcntl(int, int, ...) { return 0; }
// Folders have no permission bits either.
inline int mkdir(const char* path, mode_t) { return _mkdir(path); }
}
#endif

#endif  // _WIN32
