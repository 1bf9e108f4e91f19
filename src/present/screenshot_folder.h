// Where F12 puts its pictures: the folder INTRO_SCREENSHOTS names when it
// is set; else the user's pictures folder as `xdg-user-dir PICTURES`
// resolves it (XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs,
// default ~/.config, a leading $HOME expanded; else from the environment),
// when that folder exists; else the home folder; else the current one.
#pragma once

#include <cstdint>
#include <string>

namespace present {

struct FolderFacts {
  const char* screenshots = nullptr;  // INTRO_SCREENSHOTS
  const char* home = nullptr;         // HOME
  const char* picturesDir = nullptr;  // XDG_PICTURES_DIR of the environment
  std::string userDirs;               // the text of user-dirs.dirs ("" if none)
  bool (*isFolder)(const std::string& path) = nullptr;
};

// The folder for these facts (pure).
std::string PicturesFolder(const FolderFacts& facts);

// The folder for this process: its environment and files.
std::string ScreenshotFolder();

// The name (no folder, no ".png") of the attempt-th choice (from 1) for a
// screenshot of refresh `index`: intro-refresh-00042, then
// intro-refresh-00042-2 and so on while a name is taken, up to
// kScreenshotAttempts of them.
std::string ScreenshotName(uint64_t index, int attempt);
inline constexpr int kScreenshotAttempts = 1000;

}  // namespace present
