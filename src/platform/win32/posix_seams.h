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
// - rename() replaces an existing file, as POSIX's does, and files are
//   opened as bytes (win32_files.cpp);
// - of the signals, the C runtime raises SIGINT (Ctrl+C), SIGBREAK and
//   SIGTERM; sigaction installs a handler for those through signal() (whose
//   handlers are reset on entry, as SA_RESETHAND asks) and refuses the
//   others, SIGHUP and SIGPIPE among them, which never come; signal masks
//   are empty sets that hold nothing back (threads are not interrupted by
//   signals there);
// - stat has no inode numbers (st_ino is 0): a file's identity is its
//   volume and file index (Win32FileIdentity);
// - device numbers have no major part that names a terminal.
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

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

// winpthreads' pthread_sigmask is a macro that drops its arguments.
#undef pthread_sigmask

#ifndef _POSIX
typedef _sigset_t sigset_t;
#endif
#ifndef SIGHUP
#define SIGHUP 1
#endif
#ifndef SIGPIPE
#define SIGPIPE 13
#endif
#ifndef SA_RESETHAND
#define SA_RESETHAND 0x80000000
#endif

#ifdef __cplusplus
extern "C++" {
inline int sigemptyset(sigset_t* set) { *set = 0; return 0; }
inline int sigfillset(sigset_t* set) { *set = ~sigset_t{0}; return 0; }
inline int sigaddset(sigset_t* set, int signal) { *set |= sigset_t{1} << signal; return 0; }
inline int pthread_sigmask(int, const sigset_t*, sigset_t* old) {
  if (old) *old = 0;
  return 0;
}
// As POSIX names them, the structure and the call alike.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
struct sigaction {
  void (*sa_handler)(int);
  sigset_t sa_mask;
  int sa_flags;
};
inline int sigaction(int signal, const struct sigaction* action, struct sigaction* old) {
  if (signal != SIGINT && signal != SIGTERM && signal != SIGBREAK) {
    errno = EINVAL;
    return -1;
  }
  const auto previous = ::signal(signal, action ? action->sa_handler : SIG_DFL);
  if (!action) ::signal(signal, previous);  // only asked what it was
  if (old) *old = {previous, 0, 0};
  return 0;
}
#pragma GCC diagnostic pop
inline int mkostemp(char* pattern, int) { return mkstemp(pattern); }
inline unsigned major(unsigned long long) { return 0; }
// The volume and file index of the file at path (of standard output when
// path is null); false when it cannot be opened (a device, a pipe).
bool Win32FileIdentity(const char* path, unsigned long long* volume, unsigned long long* index);

inline int lstat(const char* path, struct stat* info) { return stat(path, info); }
inline int fchmod(int, mode_t) { return 0; }
// Descriptor flags: none to read, none to change.
inline int fcntl(int, int, ...) { return 0; }
// Folders have no permission bits either.
inline int mkdir(const char* path, mode_t) { return _mkdir(path); }
}
#endif

#endif  // _WIN32
