/*
 * Chooses the folder and the base name for a screenshot. ScreenshotFolder gathers the environment
 * and the text of user-dirs.dirs into FolderFacts, and PicturesFolder decides from those, asking
 * about the file system only through the isFolder pointer, so it can be run on made-up facts.
 */
#include "screenshot_folder.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace present {
namespace {

bool IsFolder(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link to a folder counts as one; a path that cannot be
  // examined does not.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened leaves the stream failed and gives "", which PicturesLine treats
  // as having no setting.
  return in ? text.str() : std::string();
}

bool Set(const char* value) { return value && *value; }

// The last XDG_PICTURES_DIR="..." line of user-dirs.dirs, $HOME expanded;
// "" when there is none.
std::string PicturesLine(const std::string& text, const std::string& home) {
  std::string found;
  std::istringstream lines(text);
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  for (std::string line; std::getline(lines, line);) {
    std::string_view rest(line);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.substr(0, kKey.size()) != kKey) continue;
    rest.remove_prefix(kKey.size());
    // A value without its quotes is skipped, and an earlier well-formed line stays in force.
    if (rest.size() < 2 || rest.front() != '"') continue;
    const size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) continue;
    std::string value(rest.substr(1, close - 1));
    // With home /home/me, "$HOME/Pictures" becomes /home/me/Pictures; 5 is the length of "$HOME".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    found = value;
  }
  return found;
}

}  // namespace

std::string PicturesFolder(const FolderFacts& facts) {
  // An explicit choice is returned as given, without asking whether the folder exists.
  if (Set(facts.screenshots)) return facts.screenshots;
  const std::string home = Set(facts.home) ? facts.home : "";
  std::string pictures = PicturesLine(facts.userDirs, home);
  if (pictures.empty() && Set(facts.picturesDir)) pictures = facts.picturesDir;
  // A relative path is passed over even if such a folder exists, and the choice falls to home.
  if (!pictures.empty() && pictures.front() == '/' && facts.isFolder(pictures)) return pictures;
  if (!home.empty() && facts.isFolder(home)) return home;
  return ".";
}

std::string ScreenshotName(uint64_t index, int attempt) {
  // Five digits are a minimum, not a limit; even a 20-digit index with an attempt number fits in
  // 64 bytes.
  char base[64];
  if (attempt <= 1)
    std::snprintf(base, sizeof base, "intro-refresh-%05llu", static_cast<unsigned long long>(index));
  else
    std::snprintf(base, sizeof base, "intro-refresh-%05llu-%d",
                  static_cast<unsigned long long>(index), attempt);
  return base;
}

std::string ScreenshotFolder() {
  FolderFacts facts;
  facts.screenshots = std::getenv("INTRO_SCREENSHOTS");
  facts.home = std::getenv("HOME");
  facts.picturesDir = std::getenv("XDG_PICTURES_DIR");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string dirs;
  if (Set(config))
    dirs = std::string(config) + "/user-dirs.dirs";
  else if (Set(facts.home))
    dirs = std::string(facts.home) + "/.config/user-dirs.dirs";
  if (!dirs.empty()) facts.userDirs = ReadText(dirs);
  facts.isFolder = IsFolder;
  return PicturesFolder(facts);
}

}  // namespace present
