/*
 * Opens and reads input files, turning each failure into a short reason for the caller. The opener
 * looks at the path, opens it, then examines the descriptor before wrapping it in a stream; the
 * reader drains that stream in chunks and closes it.
 */
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// What a file that is not a regular one is, for the reason given.
std::string NotRegular(mode_t mode) {
  // A directory gets the system's own wording, in the style of the errno reasons.
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "not a file";
  return std::string("Not a regular file (") + kind + ")";
}

std::FILE* Refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return nullptr;
}

}  // namespace

std::FILE* OpenRegularFile(const char* path, std::string* why) {
  // A look before the open, so that a device is not even opened (opening
  // some has effects of its own) ...
  struct stat named {};
  if (stat(path, &named) != 0) return Refuse(why, std::strerror(errno));
  if (!S_ISREG(named.st_mode)) return Refuse(why, NotRegular(named.st_mode));
  // ... and the kind checked again on what was opened.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refuse(why, std::strerror(errno));
  struct stat opened {};
  // Stays empty while all goes well; a failure fills it and falls through to the one close below.
  std::string reason;
  if (fstat(fd, &opened) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(opened.st_mode)) {
    reason = NotRegular(opened.st_mode);
  } else {
    // Non-blocking mode served only the open, so it is cleared and the other status flags are
    // kept.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) reason = std::strerror(errno);
  }
  if (reason.empty()) {
    // On success the stream owns the descriptor, and fclose closes both.
    if (std::FILE* file = fdopen(fd, "rb")) return file;
    // Saved before close, which may change errno.
    reason = std::strerror(errno);
  }
  close(fd);
  return Refuse(why, reason);
}

bool ReadInputFile(const char* path, std::vector<uint8_t>* bytes, std::string* why) {
  bytes->clear();
  std::FILE* file = OpenRegularFile(path, why);
  if (!file) return false;
  uint8_t chunk[65536];
  size_t got;
  // The size is tested after each read: 4194304 bytes fill 64 chunks and pass, while a longer file
  // stops with at most 65 chunks held.
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 &&
         static_cast<int64_t>(bytes->size()) <= kMaxInputFileBytes)
    bytes->insert(bytes->end(), chunk, chunk + got);
  std::string reason;
  if (std::ferror(file))
    reason = "read error";
  else if (static_cast<int64_t>(bytes->size()) > kMaxInputFileBytes)
    reason = "larger than " + std::to_string(kMaxInputFileBytes) + " bytes";
  std::fclose(file);
  if (reason.empty()) return true;
  // A failed read leaves no partial contents behind.
  bytes->clear();
  if (why) *why = reason;
  return false;
}
