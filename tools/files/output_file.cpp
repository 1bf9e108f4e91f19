/*
 * Puts an output under its name by filling a temporary file beside it and renaming that into
 * place. CheckOutput inspects the name and its directory without changing anything, and
 * ReplaceFile repeats that check before it creates the temporary file. From then on ok and saved
 * carry the first failure and its errno down to one cleanup point, which removes the temporary
 * file. The overload taking bytes only wraps them in a callback for the other one.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace outfile {
namespace {

bool Fail(std::string* error, const std::string& path, const std::string& reason) {
  // A null error is allowed, and the caller then gets only the false result.
  if (error) *error = "cannot write " + path + ": " + reason;
  return false;
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISLNK(mode)) return "a symbolic link (outputs are not written through links)";
  const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "not a file";
  return std::string("Not a regular file (") + kind + ")";
}

// The directory an output goes into, and the output's own name in it.
void Split(const std::string& path, std::string* dir, std::string* name) {
  // "/a" gives "/" and "a", "a" gives "." and "a", and "a/b/" gives "a/b" and an empty name.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *dir = ".";
    *name = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

// The permissions of a new file: all read and write bits the umask leaves.
mode_t NewFileMode() {
  // umask can only be read by setting it, so the second call puts the old mask back. A mask of 022
  // gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool CheckOutput(const std::string& path, std::string* error) {
  if (path.empty()) {
    if (error) *error = "an output file name is empty";
    return false;
  }
  std::string dir, name;
  Split(path, &dir, &name);
  struct stat info {};
  // lstat looks at a link itself, where stat would report its target. ENOENT is the one error that
  // lets the name pass, as a new file.
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return Fail(error, path, KindOf(info.st_mode));
  } else if (errno != ENOENT) {
    return Fail(error, path, std::strerror(errno));
  }
  // Catches a name such as "new/", which does not exist yet but leaves nothing after the slash.
  if (name.empty() || name == "." || name == "..") return Fail(error, path, "names a directory");
  struct stat folder {};
  if (stat(dir.c_str(), &folder) != 0) return Fail(error, path, std::strerror(errno));
  if (!S_ISDIR(folder.st_mode)) return Fail(error, path, std::strerror(ENOTDIR));
  if (access(dir.c_str(), W_OK | X_OK) != 0)
    return Fail(error, path, "cannot create files in " + dir + ": " + std::strerror(errno));
  return true;
}

bool ReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                 std::string* error) {
  if (!CheckOutput(path, error)) return false;
  std::string dir, name;
  Split(path, &dir, &name);
  struct stat old {};
  const mode_t mode = lstat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();

  // mkstemp creates the file with O_CREAT | O_EXCL under a name nobody can
  // guess beforehand, so no link planted in the directory is followed.
  std::string temp = dir + "/." + name + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Fail(error, path, std::strerror(errno));
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    const int saved = errno;
    close(fd);
    unlink(temp.c_str());
    return Fail(error, path, std::strerror(saved));
  }
  // Cleared so that a callback failing without setting errno is reported as "write failed" and not
  // with a stale reason.
  errno = 0;
  bool ok = write(file);
  int saved = errno;
  if (ok && (std::fflush(file) != 0 || std::ferror(file))) {
    ok = false;
    saved = errno;
  }
  // mkstemp creates the file for its owner alone, so the mode is set here, while fd is still open
  // and before the rename makes the file visible.
  if (ok && fchmod(fd, mode) != 0) {
    ok = false;
    saved = errno;
  }
  // Closed on failure too, but a close error counts only if nothing failed earlier, so the first
  // reason is kept.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return Fail(error, path, saved ? std::strerror(saved) : "write failed");
  }
  return true;
}

bool ReplaceFile(const std::string& path, const void* data, size_t size, std::string* error) {
  // With size 0 fwrite is not called, so data may be null.
  return ReplaceFile(
      path, [&](std::FILE* file) { return size == 0 || std::fwrite(data, 1, size, file) == size; },
      error);
}

}  // namespace outfile
