/*
 * Settles which path a run uses for images.dat. FindDataFile gathers the facts of the process
 * (working directory, executable's directory, environment), SearchedDataFiles turns the
 * directories into an ordered list, and ChooseDataFile picks from it. The last two work on their
 * arguments alone and ask about existence through a function passed in, so they can be run on
 * invented paths.
 */
#include "files.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files/program.h"

namespace cli {
namespace {

// Normalizes as text, without following links: "/opt/bin" joined with "../share" gives
// "/opt/share". This is also what lets equal paths be found by comparing strings.
std::string Join(std::string_view directory, std::string_view name) {
  return (std::filesystem::path(directory) / name).lexically_normal().string();
}

// The directory an entry of path is made in ("dir/" and "dir" alike).
std::string Parent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

}  // namespace

std::vector<std::string> SearchedDataFiles(std::string_view cwd, std::string_view exeDir,
                                           std::string_view dataFromExe) {
  std::vector<std::string> files = {Join(cwd, kDataFileName)};
  if (!exeDir.empty()) {
    files.push_back(Join(exeDir, kDataFileName));
    files.push_back(Join(Join(exeDir, dataFromExe), kDataFileName));
  }
  // Keeps the first of equal paths, since the order is the search's priority. Run from the
  // program's own directory, the first two candidates are the same.
  std::vector<std::string> unique;
  for (const std::string& file : files)
    if (std::find(unique.begin(), unique.end(), file) == unique.end()) unique.push_back(file);
  return unique;
}

std::string ChooseDataFile(std::string_view flag, const char* env,
                           const std::vector<std::string>& searched,
                           const std::function<bool(const std::string&)>& exists,
                           std::string* error) {
  if (!flag.empty()) return std::string(flag);
  if (env && *env) return env;
  for (const std::string& file : searched)
    if (exists(file)) return file;
  std::string places;
  for (size_t i = 0; i < searched.size(); ++i) {
    if (i > 0) places += i + 1 == searched.size() ? " or " : ", ";
    places += program::Quoted(Parent(searched[i]));
  }
  *error = std::string(kDataFileName) + " not found in " + places +
           " (name it with --data FILE or INTRO_DATA)";
  return "";
}

std::string ExecutableDirectory() {
  std::error_code error;
#ifdef _WIN32
  std::wstring name(32768, L'\0');
  // The call returns the length written, or 0 on failure, which leaves name empty and leads to ""
  // below.
  name.resize(GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size())));
  const std::filesystem::path self(name);
#else
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
  if (error || self.empty()) return "";
  return self.parent_path().string();
}

std::string FindDataFile(std::string_view flag, std::string* error) {
  std::error_code failed;
  const std::filesystem::path here = std::filesystem::current_path(failed);
  const std::string cwd = failed ? std::string(".") : here.string();
  const std::vector<std::string> searched =
      SearchedDataFiles(cwd, ExecutableDirectory(), INTRO_DATA_FROM_BIN);
  return ChooseDataFile(flag, std::getenv("INTRO_DATA"), searched,
                        [](const std::string& file) {
                          struct stat info {};
                          // lstat looks at a link itself, so a dangling one counts as present;
                          // stat would fail on it and the search would move on.
                          return lstat(file.c_str(), &info) == 0;
                        },
                        error);
}

}  // namespace cli
