// The files around a run: where images.dat is found. (Outputs are checked
// by the one output rule, files/output_file.h.)
//
// The search for images.dat, decided here:
// - A file named by --data, else by INTRO_DATA (empty counts as unset), is
//   the only candidate: it is used whether or not it exists, so that the
//   start-up check names it in its error rather than another file being
//   played in its place.
// - Otherwise the first of these that exists (anything by that name, a
//   link that leads nowhere included, so that a directory, a dangling link
//   or an unreadable file is reported, not skipped): the
//   current directory, the program's own directory, the installed data
//   folder (found relative to the program, so an installed tree can be moved).
// - None: one line listing the directories looked in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr std::string_view kDataFileName = "images.dat";

// The files the search tries, in order, without repeats: cwd/images.dat,
// exeDir/images.dat, exeDir/dataFromExe/images.dat (paths made lexically
// normal). An empty exeDir (unknown) leaves out the last two.
std::vector<std::string> SearchedDataFiles(std::string_view cwd, std::string_view exeDir,
                                           std::string_view dataFromExe);

// The images.dat to use: flag, else env (null: unset), else the first of
// searched for which exists() holds. Returns "" with *error set when none.
std::string ChooseDataFile(std::string_view flag, const char* env,
                           const std::vector<std::string>& searched,
                           const std::function<bool(const std::string&)>& exists,
                           std::string* error);

// The search for this process: its working directory, its executable's
// directory and the data folder the build installs to.
std::string FindDataFile(std::string_view flag, std::string* error);

// The directory of the running executable ("" when it cannot be told).
std::string ExecutableDirectory();

}  // namespace cli
