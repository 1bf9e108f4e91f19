// Outputs by the one rule: a file written whole under a fresh name and
// renamed into place, a FIFO or character device (or a link to one)
// written in place, anything else refused and left as it is; clashes told
// by what names lead to.
#include "files/output_file.h"
#include "files/regular_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include "loader_fixtures.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A name as the messages quote it.
std::string Q(const std::string& name) { return "'" + name + "'"; }

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

TEST(OutputFile, WritesFilesAndStreamsAndRefusesTheRest) {
  struct Case {
    const char* what;
    // Makes what "out" names in the directory (a "victim" it links to must
    // stay as it is).
    std::function<void(const fixtures::TempDir&)> make;
    const char* error;  // nullptr: written
    bool stream;        // written in place to a reader of the FIFO "pipe"
  };
  const Case cases[] = {
      {"nothing there yet", [](const auto&) {}, nullptr, false},
      {"a regular file", [](const auto& d) { d.Write("out", {'o', 'l', 'd'}); }, nullptr, false},
      {"a FIFO with a reader", [](const auto& d) { d.Link("out", d.Fifo("pipe")); }, nullptr,
       true},
      {"a directory", [](const auto& d) { d.Folder("out"); }, "Is a directory", false},
      {"a link to a regular file", [](const auto& d) { d.Link("out", d.Write("victim", {'v'})); },
       "a symbolic link (outputs are not written through links)", false},
      {"a dangling link", [](const auto& d) { d.Link("out", d.path() + "/target"); },
       "a symbolic link (outputs are not written through links)", false},
      {"a link to a directory", [](const auto& d) { d.Link("out", d.Folder("sub")); },
       "a symbolic link (outputs are not written through links)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fixtures::TempDir dir;
    c.make(dir);
    const std::string out = dir.path() + "/out";
    const std::string victim = dir.path() + "/victim";
    const std::set<std::string> before = Names(dir.path());
    std::string error, piped;
    std::thread reader;
    if (c.stream) reader = std::thread([&] { piped = Contents(dir.path() + "/pipe"); });
    EXPECT_EQ(outfile::CheckOutput(out, &error), c.error == nullptr);
    const bool written = outfile::WriteOutput(out, "new", 3, &error);
    if (reader.joinable()) reader.join();
    EXPECT_EQ(written, c.error == nullptr) << error;
    if (c.stream) {
      EXPECT_EQ(piped, "new");
      EXPECT_EQ(Names(dir.path()), before);
    } else if (written) {
      EXPECT_EQ(Contents(out), "new");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
      std::set<std::string> expected = before;
      expected.insert("out");
      EXPECT_EQ(Names(dir.path()), expected) << "a temporary file was left behind";
    } else {
      EXPECT_EQ(error, "cannot write " + Q(out) + ": " + c.error);
      EXPECT_EQ(Names(dir.path()), before);
      EXPECT_FALSE(fs::exists(dir.path() + "/target"));
    }
    if (fs::exists(victim)) {
      EXPECT_EQ(Contents(victim), "v");
    }
  }
}

// The kinds of name the rule tells apart, for a file and for a folder of
// numbered files, checked without creating anything.
TEST(OutputFile, ChecksNamesBeforeAnyWork) {
  const fixtures::TempDir dir;
  const std::string d = dir.path();
  dir.Write("file", {'f'});
  dir.Folder("sub");
  dir.Folder("full");
  dir.Write("full/frame-00007.png", {'p'});
  dir.Write("sub/other.png", {'p'});
  mkdir((d + "/locked").c_str(), 0500);
  const bool root = geteuid() == 0;  // root writes into read-only directories
  struct Case {
    std::string path;
    bool folder;           // CheckOutputFolder(frame-*.png), else CheckOutput
    std::string expected;  // "" or the reason after "cannot write PATH: "
  };
  const std::vector<Case> cases = {
      {d + "/new.png", false, ""},
      {d + "/file", false, ""},
      {"/dev/null", false, ""},
      {d + "/sub", false, "Is a directory"},
      {d + "/missing/new.png", false, "No such file or directory"},
      {d + "/file/new.png", false, "Not a directory"},
      {d + "/", false, "Is a directory"},
      {d + "/..", false, "Is a directory"},
      {d + "/locked/new.png", false, root ? "" : "Permission denied"},
      {d + "/sub", true, ""},
      {d + "/sub/", true, ""},
      {d + "/frames", true, ""},
      {d + "/frames/", true, ""},
      {d + "/full", true,
       "the folder already holds frame-*.png files; empty it or name another folder"},
      {d + "/file", true, "Not a directory"},
      {d + "/missing/frames", true, "No such file or directory"},
      {d + "/locked/frames", true, root ? "" : "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.folder ? " (folder)" : " (file)"));
    std::string error;
    const bool ok = c.folder ? outfile::CheckOutputFolder(c.path, "frame-", ".png", &error)
                             : outfile::CheckOutput(c.path, &error);
    EXPECT_EQ(ok, c.expected.empty());
    if (!ok) {
      EXPECT_EQ(error, "cannot write " + Q(c.path) + ": " + c.expected);
    }
  }
  EXPECT_FALSE(fs::exists(d + "/new.png"));
  EXPECT_FALSE(fs::exists(d + "/frames"));
}

// Names are compared by what they lead to, never by their spelling.
TEST(OutputFile, ClashesAreToldByIdentity) {
  const fixtures::TempDir dir;
  const std::string d = dir.path();
  const std::string input = dir.Write("in.dat", {'i'});
  dir.Link("link", input);
  ASSERT_EQ(link(input.c_str(), (d + "/hard").c_str()), 0);
  dir.Folder("sub");
  struct Case {
    std::vector<std::string> outputs;
    std::string expected;  // "" none
  };
  const std::vector<Case> cases = {
      {{d + "/in.dat"}, Q(d + "/in.dat") + " would overwrite the input " + Q(input)},
      {{d + "/./in.dat"}, Q(d + "/./in.dat") + " would overwrite the input " + Q(input)},
      {{d + "/link"}, Q(d + "/link") + " would overwrite the input " + Q(input)},
      {{d + "/hard"}, Q(d + "/hard") + " would overwrite the input " + Q(input)},
      {{d + "/a", d + "/sub/../a"}, Q(d + "/a") + " and " + Q(d + "/sub/../a") + " are the same file"},
      {{d + "/a", d + "/b"}, ""},
      {{"/dev/null", "/dev/null"}, ""},
      {{d + "/missing/a", d + "/missing/a"}, ""},  // refused later: no folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outputs[0]);
    EXPECT_EQ(outfile::FindClash({input}, c.outputs), c.expected);
  }
}

TEST(OutputFile, RefusesNamesItCannotCreate) {
  const fixtures::TempDir dir;
  const std::string file = dir.Write("file", {'f'});
  struct Case {
    std::string path;
    const char* error;
  } cases[] = {
      {"", "an output file name is empty"},
      {dir.path() + "/missing/out", "No such file or directory"},
      {file + "/out", "Not a directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(outfile::WriteOutput(c.path, "x", 1, &error)) << c.path;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.path;
  }
}

// The temporary name cannot be guessed: a link planted where a fixed name
// (OUT.tmp) would be is neither followed nor replaced.
TEST(OutputFile, APlantedLinkBesideTheOutputIsLeftAlone) {
  const fixtures::TempDir dir;
  const std::string victim = dir.Write("victim", {'v'});
  dir.Link("out.dat.tmp", victim);
  dir.Link(".out.dat.tmp", victim);
  std::string error;
  ASSERT_TRUE(outfile::WriteOutput(dir.path() + "/out.dat", "new", 3, &error)) << error;
  EXPECT_EQ(Contents(victim), "v");
  EXPECT_EQ(Contents(dir.path() + "/out.dat"), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path() + "/out.dat.tmp"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() + "/out.dat")));
}

TEST(OutputFile, AFailedWriteLeavesTheOldFile) {
  const fixtures::TempDir dir;
  const std::string out = dir.Write("out", {'o', 'l', 'd'});
  std::string error;
  const auto failing = [](std::FILE* f) { return std::fputs("ha", f) < 0; };
  EXPECT_FALSE(outfile::WriteOutput(out, failing, &error));
  EXPECT_THAT(error, HasSubstr("cannot write " + Q(out)));
  EXPECT_EQ(Contents(out), "old");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out"});
}

TEST(OutputFile, KeepsTheModeOfAReplacedFileAndGivesANewOneTheUmasks) {
  const fixtures::TempDir dir;
  const std::string old = dir.Write("old", {'o'});
  ASSERT_EQ(chmod(old.c_str(), 0640), 0);
  const mode_t mask = umask(027);
  std::string error;
  EXPECT_TRUE(outfile::WriteOutput(old, "x", 1, &error)) << error;
  EXPECT_TRUE(outfile::WriteOutput(dir.path() + "/new", "x", 1, &error)) << error;
  umask(mask);
  struct stat info {};
  ASSERT_EQ(stat(old.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  ASSERT_EQ(stat((dir.path() + "/new").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A folder's files, written at once by name or staged and named later:
// whole or not there, never over anything that was there, never through a
// link, refused with the same words either way.
TEST(OutputFolder, NewFilesAreWholeAndNeverReplaceWhatIsThere) {
  const fixtures::TempDir dir;
  const std::string frames = dir.path() + "/frames";
  outfile::OutputFolder folder;
  std::string error;
  ASSERT_TRUE(outfile::OpenOutputFolder(frames, &folder, &error)) << error;
  EXPECT_TRUE(folder.staging) << "unnamed files in a Linux folder";
  const std::string victim = dir.Write("victim", {'v'});
  struct Case {
    const char* what;
    std::function<void()> make;  // what is at the name "taken" before the file
    std::string error;           // "" when the file is written
  };
  const Case cases[] = {
      {"nothing", [] {}, ""},
      {"a regular file", [&] { dir.Write("frames/taken", {'o'}); }, "File exists"},
      {"a directory", [&] { dir.Folder("frames/taken"); }, "Is a directory"},
      {"a link to a file", [&] { dir.Link("frames/taken", victim); },
       "a symbolic link (outputs are not written through links)"},
      {"a dangling link", [&] { dir.Link("frames/taken", dir.path() + "/target"); },
       "a symbolic link (outputs are not written through links)"},
  };
  const mode_t mask = umask(027);
  for (const bool staged : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (staged ? ", staged" : ", by name"));
      fs::remove_all(frames + "/taken");
      c.make();
      const std::set<std::string> before = Names(frames);
      error.clear();
      bool written;
      if (staged) {
        const int file = outfile::StageFile(folder, "new", 3);
        ASSERT_GE(file, 0);
        EXPECT_EQ(Names(frames), before) << "a staged file has no name yet";
        written = outfile::NameStagedFile(folder, file, "taken", "new", 3, &error);
      } else {
        written = outfile::WriteFileInFolder(folder, "taken", "new", 3, &error);
      }
      EXPECT_EQ(written, c.error.empty()) << error;
      if (written) {
        EXPECT_EQ(Contents(frames + "/taken"), "new");
        struct stat info {};
        ASSERT_EQ(lstat((frames + "/taken").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0640u);
      } else {
        EXPECT_EQ(error, "cannot write " + Q(frames + "/taken") + ": " + c.error);
        EXPECT_EQ(Names(frames), before);
      }
      EXPECT_EQ(Contents(victim), "v");
      EXPECT_FALSE(fs::exists(dir.path() + "/target"));
    }
  }
  umask(mask);
  // A staged file never named leaves nothing.
  const std::set<std::string> before = Names(frames);
  const int file = outfile::StageFile(folder, "new", 3);
  ASSERT_GE(file, 0);
  close(file);
  EXPECT_EQ(Names(frames), before);
  outfile::CloseOutputFolder(&folder);
}

// The folder is the one opened at the start, whatever its name comes to
// lead to during the run; messages keep the name the user gave.
TEST(OutputFolder, FilesGoIntoTheFolderOpenedEvenWhenItsNameMoves) {
  const fixtures::TempDir dir;
  const std::string frames = dir.Folder("frames");
  outfile::OutputFolder folder;
  std::string error;
  ASSERT_TRUE(outfile::OpenOutputFolder(frames, &folder, &error)) << error;
  fs::rename(frames, dir.path() + "/moved");
  dir.Link("frames", dir.Folder("elsewhere"));
  EXPECT_TRUE(outfile::WriteFileInFolder(folder, "a", "a", 1, &error)) << error;
  const int file = outfile::StageFile(folder, "b", 1);
  EXPECT_TRUE(outfile::NameStagedFile(folder, file, "b", "b", 1, &error)) << error;
  EXPECT_EQ(Names(dir.path() + "/moved"), (std::set<std::string>{"a", "b"}));
  EXPECT_TRUE(Names(dir.path() + "/elsewhere").empty());
  dir.Write("moved/c", {'c'});
  EXPECT_FALSE(outfile::WriteFileInFolder(folder, "c", "x", 1, &error));
  EXPECT_EQ(error, "cannot write " + Q(frames + "/c") + ": File exists");
  outfile::CloseOutputFolder(&folder);
}

// An input file comes back whole whatever its size, up to the limit and
// not a byte past it (the large ones sparse: they take no room).
TEST(InputFile, ReadsWholeFilesUpToTheLimit) {
  const fixtures::TempDir dir;
  for (const int64_t size : {int64_t{0}, int64_t{1}, int64_t{65535}, int64_t{65536},
                             int64_t{200001}, kMaxInputFileBytes, kMaxInputFileBytes + 1}) {
    std::vector<uint8_t> written;
    if (size <= 200001)
      for (int64_t i = 0; i < size; ++i) written.push_back(static_cast<uint8_t>(i * 7 + i / 251));
    const std::string path = dir.Write("in" + std::to_string(size), written);
    if (size > 200001) {
      ASSERT_EQ(truncate(path.c_str(), size), 0);
      written.assign(static_cast<size_t>(size), 0);
    }
    std::vector<uint8_t> read = {1, 2, 3};
    std::string why;
    const bool ok = ReadInputFile(path.c_str(), &read, &why);
    if (size <= kMaxInputFileBytes) {
      EXPECT_TRUE(ok) << size;
      EXPECT_TRUE(read == written) << size << ": " << read.size() << " bytes";
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(read.empty());
      EXPECT_EQ(why, "larger than 4194304 bytes");
    }
  }
}

}  // namespace
