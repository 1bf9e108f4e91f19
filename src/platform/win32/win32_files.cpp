// Files as the programs expect them on Windows:
//
// - opened as bytes: the C runtime's default for open() and fopen() without
//   "b" is text, which translates line ends and stops reading at the first
//   byte 26 (images.dat has several); the console streams keep their own
//   mode;
// - a file's identity, which stat does not give there (posix_seams.h);
// - rename() as POSIX has it: the runtime's own refuses to replace an
//   existing file, which is how every output is put in place (written under
//   a fresh name, then renamed over the old one). The link step sends the
//   programs' rename calls here (-Wl,--wrap=rename), and keeps this file in
//   every program (-Wl,-u,IntroBinaryFiles).
#include <fcntl.h>
#include <stdlib.h>
#include <windows.h>

#include <cerrno>

namespace {

struct BinaryFiles {
  BinaryFiles() { _fmode = _O_BINARY; }
} binaryFiles;

}  // namespace

extern "C" {

extern const int IntroBinaryFiles = 1;

int __wrap_rename(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return 0;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
    case ERROR_DISK_FULL: errno = ENOSPC; break;
    default: errno = EACCES; break;
  }
  return -1;
}

}  // extern "C"

bool Win32FileIdentity(const char* path, unsigned long long* volume, unsigned long long* index) {
  HANDLE file = path ? CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                     : GetStdHandle(STD_OUTPUT_HANDLE);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info);
  if (path) CloseHandle(file);
  if (!ok) return false;
  *volume = info.dwVolumeSerialNumber;
  *index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}
