// Where F12's screenshots go.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "present/screenshot_folder.h"

namespace {

// Checks the choice of folder by handing PicturesFolder made-up facts, one table row at a time,
// and comparing the path it returns. The rows supply the variables and the text of the user-dirs
// file, and Exists answers from this set in place of the disk.
const std::set<std::string> kFolders = {"/home/ann", "/home/ann/Bilder", "/srv/shots",
                                        "/home/ann/Pictures"};

bool Exists(const std::string& path) { return kFolders.count(path) > 0; }

TEST(ScreenshotFolderTest, OverrideThenPicturesFolderThenHome) {
  struct Case {
    const char* what;
    // Null and empty both count as not set. A set override is expected back unchecked: /tmp/x is
    // not in kFolders.
    const char* screenshots;
    const char* home;
    const char* picturesEnv;
    // The file's contents, not its path. $HOME in it takes the row's home, so $HOME/Bilder with
    // /home/ann gives /home/ann/Bilder.
    const char* userDirs;
    const char* expected;
  } cases[] = {
      {"override", "/tmp/x", "/home/ann", nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/tmp/x"},
      {"user-dirs, $HOME expanded", nullptr, "/home/ann", nullptr,
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/ann/Bilder"},
      {"user-dirs, absolute", nullptr, "/home/ann", nullptr, "XDG_PICTURES_DIR=\"/srv/shots\"\n",
       "/srv/shots"},
      {"the last line counts", nullptr, "/home/ann", nullptr,
       "XDG_PICTURES_DIR=\"/srv/shots\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
       "/home/ann/Pictures"},
      {"commented out", nullptr, "/home/ann", nullptr, "#XDG_PICTURES_DIR=\"/srv/shots\"\n",
       "/home/ann"},
      {"from the environment", nullptr, "/home/ann", "/srv/shots", "", "/srv/shots"},
      {"the file before the environment", nullptr, "/home/ann", "/srv/shots",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ann/Bilder"},
      {"missing folder: home", nullptr, "/home/ann", nullptr,
       "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "/home/ann"},
      {"empty override ignored", "", "/home/ann", nullptr, "", "/home/ann"},
      {"no home", nullptr, nullptr, nullptr, "", "."},
  };
  for (const Case& c : cases) {
    present::FolderFacts facts;
    facts.screenshots = c.screenshots;
    facts.home = c.home;
    facts.picturesDir = c.picturesEnv;
    facts.userDirs = c.userDirs;
    // Decides the missing-folder row: $HOME/Fotos becomes /home/ann/Fotos, which is not in
    // kFolders, so home is expected.
    facts.isFolder = Exists;
    EXPECT_EQ(present::PicturesFolder(facts), c.expected) << c.what;
  }
}

}  // namespace
