#include "files/output_file.h"

#include "files/program.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace outfile {
namespace {

bool Fail(std::string* error, const std::string& path, const std::string& reason) {
  if (error) *error = CannotWrite(path, reason);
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
#ifdef _WIN32  // either slash separates folders there
  const size_t slash = path.find_last_of("/\\");
#else
  const size_t slash = path.rfind('/');
#endif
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
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A terminal by its device number (the console, virtual consoles, serial
// lines and pseudo-terminals), told without opening it.
bool IsTerminalDevice(const struct stat& info) {
  if (!S_ISCHR(info.st_mode)) return false;
  const unsigned kind = major(info.st_rdev);
  return kind == 4 || kind == 5 || (kind >= 136 && kind <= 143);
}

bool SameNode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file its owner protected: no write permission for this user, or no
// write bit at all (which holds for a user who may write anything too). The
// rename would replace it all the same, so it is refused as a choice the
// user made.
bool IsReadOnly(const std::string& path, const struct stat& info) {
  return (info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

const char* const kReadOnly = "the file is read-only (make it writable to replace it)";

const char* const kTerminal =
    "standard output is a terminal (send this binary output to a file or a pipe)";

// "" when a new file can be made in path's folder.
bool CheckFolderOf(const std::string& path, std::string* error) {
  std::string dir, name;
  Split(path, &dir, &name);
  if (name.empty() || name == "." || name == "..") return Fail(error, path, "names a directory");
  struct stat folder {};
  if (stat(dir.c_str(), &folder) != 0) return Fail(error, path, std::strerror(errno));
  if (!S_ISDIR(folder.st_mode)) return Fail(error, path, std::strerror(ENOTDIR));
  if (access(dir.c_str(), W_OK | X_OK) != 0)
    return Fail(error, path,
                "cannot create files in " + program::Quoted(dir) + ": " + std::strerror(errno));
  return true;
}

// A name in an opened folder, or (kWholeName) a whole name; removed without
// following a link at it.
#ifdef _WIN32
constexpr int kWholeName = -1;
void RemoveName(int, const char* name) { unlink(name); }
#else
constexpr int kWholeName = AT_FDCWD;
void RemoveName(int folder, const char* name) { unlinkat(folder, name, 0); }
#endif

// Writes size bytes at data to fd; 0, or the errno of the write that failed
// (ENOSPC for one that wrote nothing).
int WriteAll(int fd, const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// ---- Fresh names, removed on the way out -----------------------------------

// The fresh names of the files being written. The signal handler reads
// only these arrays: a slot's name is complete before it is marked used
// (the mark is a lock-free atomic, so the handler sees the name whole
// whichever thread wrote it).
constexpr int kSlots = 16;
constexpr size_t kNameBytes = 4096;
char SlotName[kSlots][kNameBytes];
int SlotFolder[kSlots];  // the folder a slot's name is in (kWholeName: the name is whole)
std::atomic<int> SlotUsed[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);
// A thread that holds none of the cleanup signals (a folder's writer while
// the handler runs on another thread) creates a file only while Creating
// counts it and Ending is not set; the handler sets Ending, waits for
// Creating to drop to 0, and only then removes the names, so a file made
// at that moment is either not made or already entered.
std::atomic<int> Creating{0};
std::atomic<int> Ending{0};
std::mutex SlotLock;
std::once_flag CleanupInstalled;
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void RemoveFreshNames() {
  for (int i = 0; i < kSlots; ++i)
    if (SlotUsed[i]) RemoveName(SlotFolder[i], SlotName[i]);
}

// Removes the fresh names, then ends the program as the signal would have
// (the handler is reset to the default on entry; the signal raised again
// is delivered when the handler returns).
void OnSignal(int signal) {
  const int saved = errno;
  Ending = 1;
  const struct timespec pause = {0, 100 * 1000};
  for (int waited = 0; Creating != 0 && waited < 10000; ++waited) nanosleep(&pause, nullptr);
  RemoveFreshNames();
  raise(signal);
  errno = saved;
}

// The handler goes only where a signal would end the program: a signal the
// program ignores or handles itself is left as it is.
void InstallCleanup() {
  for (const int signal : kCleanupSignals) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
  std::atexit(RemoveFreshNames);
}

// Creates a fresh file beside path (mkstemp: O_CREAT | O_EXCL under a name
// nobody can guess beforehand, so no link planted in the folder is
// followed) and enters its name in a slot. Returns the descriptor, or -1
// with errno set.
int CreateFresh(const std::string& path, int* slot, std::string* temp) {
  std::call_once(CleanupInstalled, InstallCleanup);
  std::string dir, name;
  Split(path, &dir, &name);
  const std::string pattern = dir + "/." + name + ".XXXXXX";
  if (pattern.size() >= kNameBytes) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::lock_guard<std::mutex> lock(SlotLock);
  int free = 0;
  while (free < kSlots && SlotUsed[free]) ++free;
  if (free == kSlots) {
    errno = EMFILE;
    return -1;
  }
  sigset_t before;
  HoldSignals(&before);
  std::memcpy(SlotName[free], pattern.c_str(), pattern.size() + 1);
  SlotFolder[free] = kWholeName;
  const int fd = mkostemp(SlotName[free], O_CLOEXEC);
  const int saved = errno;
  if (fd >= 0) SlotUsed[free] = 1;
  ReleaseSignals(before);
  errno = saved;
  if (fd < 0) return -1;
  *slot = free;
  *temp = SlotName[free];
  return fd;
}

// Renames (or, when keep is false, removes) a fresh file and frees its
// slot; false with errno set when the rename fails (the file is removed).
bool SettleFresh(int slot, const std::string& temp, const std::string& path, bool keep) {
  std::lock_guard<std::mutex> lock(SlotLock);
  sigset_t before;
  HoldSignals(&before);
  bool ok = keep && std::rename(temp.c_str(), path.c_str()) == 0;
  const int saved = errno;
  if (!ok) unlink(temp.c_str());
  SlotUsed[slot] = 0;
  ReleaseSignals(before);
  errno = saved;
  return ok;
}

bool OpenFresh(const std::string& path, OpenedOutput* out, std::string* error) {
  struct stat old {};
  out->mode = lstat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  const int fd = CreateFresh(path, &out->slot, &out->temp);
  if (fd < 0) return Fail(error, path, std::strerror(errno));
  out->file = fdopen(fd, "wb");
  if (!out->file) {
    const int saved = errno;
    close(fd);
    SettleFresh(out->slot, out->temp, path, false);
    out->slot = -1;
    return Fail(error, path, std::strerror(saved));
  }
  return true;
}

// Opens a FIFO or character device for writing. A FIFO without a reader is
// waited on for at most kFifoWaitMs.
bool OpenStream(const std::string& path, bool binary, OpenedOutput* out, std::string* error) {
  int fd = -1;
  for (int waited = 0;; waited += 10) {
    fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO) break;
    if (waited >= kFifoWaitMs)
      return Fail(error, path,
                  "no reader opened the FIFO within " + std::to_string(kFifoWaitMs / 1000) + " s");
    const struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  if (fd < 0) return Fail(error, path, std::strerror(errno));
  struct stat info {};
  std::string reason;
  if (fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) {
    reason = KindOf(info.st_mode);  // swapped after the check
  } else if (binary && isatty(fd)) {
    reason = "a terminal (send this binary output to a file or a pipe)";
  } else {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) reason = std::strerror(errno);
  }
  if (reason.empty()) {
    out->file = fdopen(fd, "wb");
    if (out->file) return true;
    reason = std::strerror(errno);
  }
  close(fd);
  return Fail(error, path, reason);
}

}  // namespace

// ---- The rule --------------------------------------------------------------

std::string Shown(const std::string& path) {
  return path == "-" ? "standard output" : program::Quoted(path);
}

std::string CannotWrite(const std::string& path, const std::string& reason) {
  return (path == "-" ? "cannot write to standard output" : "cannot write " + Shown(path)) + ": " +
         reason;
}

bool CheckOutput(const std::string& path, bool binary, Target* target, std::string* error) {
  if (path.empty()) {
    if (error) *error = "an output file name is empty";
    return false;
  }
  Target kind = Target::kFile;
  struct stat standard {};
  const bool haveStandard = fstat(STDOUT_FILENO, &standard) == 0;
  struct stat info {};
  if (path == "-") {
    if (binary && isatty(STDOUT_FILENO)) return Fail(error, path, kTerminal);
    kind = Target::kStandardOutput;
  } else if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return Fail(error, path, std::strerror(errno));
    if (!CheckFolderOf(path, error)) return false;
  } else if (S_ISLNK(info.st_mode)) {
    struct stat led {};
    const bool leads = stat(path.c_str(), &led) == 0;
    if (leads && haveStandard && SameNode(led, standard)) {
      // /dev/stdout, whatever standard output is.
      if (binary && isatty(STDOUT_FILENO)) return Fail(error, path, kTerminal);
      kind = Target::kStandardOutput;
    } else if (!leads || !(S_ISFIFO(led.st_mode) || S_ISCHR(led.st_mode))) {
      return Fail(error, path, KindOf(info.st_mode));
    } else {
      if (binary && IsTerminalDevice(led)) return Fail(error, path, "a terminal");
      kind = Target::kStream;
    }
  } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
    if (binary && IsTerminalDevice(info)) return Fail(error, path, "a terminal");
    kind = Target::kStream;
  } else if (!S_ISREG(info.st_mode)) {
    return Fail(error, path, KindOf(info.st_mode));
  } else if (IsReadOnly(path, info)) {
    return Fail(error, path, kReadOnly);
  } else if (!CheckFolderOf(path, error)) {
    return false;
  }
  if (target) *target = kind;
  return true;
}

bool CheckOutput(const std::string& path, std::string* error) {
  return CheckOutput(path, true, nullptr, error);
}

bool CheckOutputFolder(const std::string& path, const std::string& prefix,
                       const std::string& suffix, std::string* error) {
  if (path.empty()) {
    if (error) *error = "an output folder name is empty";
    return false;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return Fail(error, path, std::strerror(errno));
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0) return Fail(error, path, KindOf(link.st_mode));
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return CheckFolderOf(trimmed, error);
  }
  if (!S_ISDIR(info.st_mode)) return Fail(error, path, std::strerror(ENOTDIR));
  if (access(path.c_str(), W_OK | X_OK) != 0) return Fail(error, path, std::strerror(errno));
  // A folder already holding such names would end up with two runs mixed.
  DIR* folder = opendir(path.c_str());
  if (!folder) return Fail(error, path, std::strerror(errno));
  bool clear = true;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
        name.ends_with(suffix)) {
      clear = false;
      break;
    }
  }
  closedir(folder);
  if (!clear)
    return Fail(error, path,
                "the folder already holds " + prefix + "*" + suffix +
                    " files; empty it or name another folder");
  return true;
}

// ---- Identities ------------------------------------------------------------

Identity IdentityOf(const std::string& path) {
  Identity id;
  struct stat info {};
  if (path == "-" ? fstat(STDOUT_FILENO, &info) == 0
                  : stat(path.c_str(), &info) == 0 || lstat(path.c_str(), &info) == 0) {
    id.known = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.characterDevice = S_ISCHR(info.st_mode);
#ifdef _WIN32  // no inode numbers there: the volume and file index
    Win32FileIdentity(path == "-" ? nullptr : path.c_str(), &id.device, &id.inode);
#endif
    return id;
  }
  std::string dir, name;
  Split(path, &dir, &name);
  if (name.empty() || stat(dir.c_str(), &info) != 0) return id;
  id.known = true;
  id.device = info.st_dev;
  id.inode = info.st_ino;
#ifdef _WIN32
  Win32FileIdentity(dir.c_str(), &id.device, &id.inode);
#endif
  id.name = name;
  return id;
}

namespace {

bool Same(const Identity& a, const Identity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode && a.name == b.name;
}

}  // namespace

std::string FindClash(const std::vector<std::string>& inputs,
                      const std::vector<std::string>& outputs) {
  std::vector<Identity> seen;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Identity id = IdentityOf(outputs[i]);
    for (const std::string& input : inputs)
      if (Same(id, IdentityOf(input)))
        return Shown(outputs[i]) + " would overwrite the input " + program::Quoted(input);
    for (size_t j = 0; j < i; ++j)
      if (Same(id, seen[j]) && !(id.characterDevice && seen[j].characterDevice))
        return Shown(outputs[j]) + " and " + Shown(outputs[i]) + " are the same file";
    seen.push_back(id);
  }
  return "";
}

// ---- Writing ---------------------------------------------------------------

bool OpenOutput(const std::string& path, bool binary, OpenedOutput* out, std::string* error) {
  *out = OpenedOutput{};
  out->path = path;
  if (!CheckOutput(path, binary, &out->target, error)) return false;
  switch (out->target) {
    case Target::kStandardOutput:
      out->file = stdout;
      return true;
    case Target::kStream:
      return OpenStream(path, binary, out, error);
    case Target::kFile:
      return OpenFresh(path, out, error);
  }
  return false;
}

bool FinishOutput(OpenedOutput* out, std::string* error) {
  if (!out->file) return true;
  errno = 0;
  bool ok = std::fflush(out->file) == 0 && !std::ferror(out->file);
  int saved = errno;
  if (ok && out->slot >= 0 && fchmod(fileno(out->file), out->mode) != 0) {
    ok = false;
    saved = errno;
  }
  if (out->file != stdout && std::fclose(out->file) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  out->file = nullptr;
  if (out->slot >= 0) {
    if (!SettleFresh(out->slot, out->temp, out->path, ok) && ok) {
      ok = false;
      saved = errno;
    }
    out->slot = -1;
  }
  if (!ok) return Fail(error, out->path, saved ? std::strerror(saved) : "a write failed");
  return true;
}

void AbandonOutput(OpenedOutput* out) {
  if (out->file && out->file != stdout) std::fclose(out->file);
  out->file = nullptr;
  if (out->slot >= 0) SettleFresh(out->slot, out->temp, out->path, false);
  out->slot = -1;
}

bool WriteOutput(const std::string& path, const std::function<bool(std::FILE*)>& write,
                 std::string* error) {
  OpenedOutput out;
  if (!OpenOutput(path, true, &out, error)) return false;
  errno = 0;
  if (!write(out.file)) {
    const int saved = errno;
    AbandonOutput(&out);
    return Fail(error, path, saved ? std::strerror(saved) : "a write failed");
  }
  return FinishOutput(&out, error);
}

bool WriteOutput(const std::string& path, const void* data, size_t size, std::string* error) {
  return WriteOutput(
      path, [&](std::FILE* file) { return size == 0 || std::fwrite(data, 1, size, file) == size; },
      error);
}

bool OpenOutputFolder(const std::string& path, OutputFolder* folder, std::string* error) {
  *folder = OutputFolder{};
  folder->path = path;
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
#ifndef _WIN32
  // The folder itself, not its contents: no read permission needed.
  folder->fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder->fd < 0) return Fail(error, path, std::strerror(errno));
#ifdef O_TMPFILE
  // Staging needs unnamed files in this file system, and the process's own
  // descriptors as names to link them by (/proc).
  struct rlimit files {};
  folder->stagedBelow = getrlimit(RLIMIT_NOFILE, &files) != 0 ? 0
                        : files.rlim_cur >= RLIM_INFINITY || files.rlim_cur / 2 > INT_MAX
                            ? INT_MAX
                            : static_cast<int>(files.rlim_cur / 2);
  const int probe = openat(folder->fd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  if (probe >= 0) {
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", probe);
    folder->staging = access(name, F_OK) == 0;
    close(probe);
  }
#endif
#endif
  return true;
}

void CloseOutputFolder(OutputFolder* folder) {
  if (folder->fd >= 0) close(folder->fd);
  folder->fd = -1;
  folder->staging = false;
}

bool WriteFileInFolder(const OutputFolder& folder, const std::string& name, const void* data,
                       size_t size, std::string* error) {
  std::call_once(CleanupInstalled, InstallCleanup);
  const std::string path = folder.path + "/" + name;
  // Where the folder is open the file is made and removed by its name in it.
  const std::string& made = folder.fd >= 0 ? name : path;
  const int at = folder.fd >= 0 ? folder.fd : kWholeName;
  if (path.size() >= kNameBytes) return Fail(error, path, std::strerror(ENAMETOOLONG));
  // The file is made and its name entered under Creating (see OnSignal),
  // and the name left only after the file is closed.
  std::unique_lock<std::mutex> lock(SlotLock);
  int slot = 0;
  while (slot < kSlots && SlotUsed[slot]) ++slot;
  if (slot == kSlots) return Fail(error, path, std::strerror(EMFILE));
  ++Creating;
  if (Ending) {
    --Creating;
    return Fail(error, path, "the program is ending");
  }
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
#ifdef _WIN32
  const int fd = open(made.c_str(), kFlags, 0666);
#else
  const int fd = openat(at, made.c_str(), kFlags, 0666);
#endif
  int failed = fd < 0 ? errno : 0;
  if (fd >= 0) {
    std::memcpy(SlotName[slot], made.c_str(), made.size() + 1);
    SlotFolder[slot] = at;
    SlotUsed[slot] = 1;
  }
  --Creating;
  lock.unlock();
  if (fd >= 0) {
    failed = WriteAll(fd, data, size);
    if (close(fd) != 0 && !failed) failed = errno;
    if (failed) RemoveName(at, made.c_str());
  }
  lock.lock();
  SlotUsed[slot] = 0;
  lock.unlock();
  if (!failed) return true;
  if (fd < 0 && failed == EEXIST) {
    // What is in the way, said as for any output.
    struct stat info {};
#ifdef _WIN32
    const bool seen = lstat(made.c_str(), &info) == 0;
#else
    const bool seen = fstatat(at, made.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
#endif
    if (seen && !S_ISREG(info.st_mode)) return Fail(error, path, KindOf(info.st_mode));
  }
  return Fail(error, path, std::strerror(failed));
}

int StageFile(const OutputFolder& folder, const void* data, size_t size) {
#ifdef O_TMPFILE
  if (!folder.staging) return -1;
  const int fd = openat(folder.fd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  // Files staged ahead leave the other half of the descriptors to the
  // rest of the program (the lowest free number is the one given).
  if (fd < folder.stagedBelow && WriteAll(fd, data, size) == 0) return fd;
  close(fd);
#else
  (void)folder, (void)data, (void)size;
#endif
  return -1;
}

bool NameStagedFile(const OutputFolder& folder, int staged, const std::string& name,
                    const void* data, size_t size, std::string* error) {
#ifdef O_TMPFILE
  if (staged >= 0) {
    // A link never replaces a name nor follows one: taken is EEXIST. The
    // descriptor itself where the kernel lets its opener link it (ENOENT
    // where not), else its name in /proc.
    bool named = linkat(staged, "", folder.fd, name.c_str(), AT_EMPTY_PATH) == 0;
    if (!named && errno == ENOENT) {
      char self[64];
      std::snprintf(self, sizeof self, "/proc/self/fd/%d", staged);
      named = linkat(AT_FDCWD, self, folder.fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    // A file system that reports a failed write only at the close: the
    // name goes again, and the write by name below says what fails.
    if (close(staged) != 0 && named) {
      RemoveName(folder.fd, name.c_str());
      named = false;
    }
    if (named) return true;
  }
#else
  (void)staged;
#endif
  return WriteFileInFolder(folder, name, data, size, error);
}

void HoldSignals(sigset_t* before) {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : kCleanupSignals) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, before);
}

void ReleaseSignals(const sigset_t& before) { pthread_sigmask(SIG_SETMASK, &before, nullptr); }

bool CloseStandardOutput(std::string* error) {
  errno = 0;
  bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
  int saved = errno;
  if (std::fclose(stdout) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok && error)
    *error = std::string("cannot write to standard output: ") +
             (saved ? std::strerror(saved) : "a write failed");
  return ok;
}

}  // namespace outfile
