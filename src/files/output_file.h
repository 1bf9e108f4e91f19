// Every output of every program, written by one rule.
//
// - "-" is standard output. A binary output is refused there when standard
//   output is a terminal.
// - A name that holds a FIFO or a character device, or a link to one, is
//   written as a stream, in place (/dev/null, /dev/stdout, a pipe made
//   with mkfifo). A FIFO nobody reads within kFifoWait is refused rather
//   than waited on for ever.
// - Any other name is a file: written under a fresh name beside it (created
//   exclusively, so nothing planted there is followed) and renamed over the
//   name when complete, so an interrupted or failed run never leaves a half
//   file under the name and an old file stays as it was. A name that holds
//   a directory, a link (to anything but a stream), a socket, a block
//   device or a read-only file (one the user may not write, or with no
//   write permission at all) is refused.
// - The fresh names of files being written are removed when the program
//   ends on an error (exit) or on SIGINT, SIGTERM, SIGHUP or SIGPIPE.
// - The numbered files of an output folder are new files made in the
//   folder opened once (OutputFolder), exclusively, never over anything
//   that is there; where the system allows, each is written whole before
//   it is given its name.
//
// Programs check every output (CheckOutput) and every clash of an output
// with an input or another output (FindClash) before any work.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace outfile {

inline constexpr int kFifoWaitMs = 10000;

// How an output is written.
enum class Target {
  kStandardOutput,  // "-", or a link leading to the program's standard output
  kStream,          // a FIFO or character device: opened and written in place
  kFile,            // written under a fresh name and renamed into place
};

// An output's name as messages show it: quoted (program::Quoted), and "-"
// as "standard output".
std::string Shown(const std::string& path);
// The line of a failed output: "cannot write 'PATH': REASON", or "cannot
// write to standard output: REASON".
std::string CannotWrite(const std::string& path, const std::string& reason);

// What an output name leads to, by the rule above; false with a one-line
// reason ("cannot write PATH: ...") when it cannot take one. binary: the
// output is not text (refused on a terminal).
bool CheckOutput(const std::string& path, bool binary, Target* target, std::string* error);
// The same for a binary output whose target is not needed.
bool CheckOutput(const std::string& path, std::string* error);

// An output folder (for numbered files of one run): an existing writable
// directory (or a link to one) holding no name that matches
// prefix*suffix, or a name that can be created in a writable folder.
bool CheckOutputFolder(const std::string& path, const std::string& prefix,
                       const std::string& suffix, std::string* error);

// Device and inode of what a name is: of what it leads to when that
// exists (links followed; a dangling link is itself), else of the folder
// it would be made in, with its last name. "-" is standard output.
struct Identity {
  bool known = false;  // false: neither the name nor its folder exists
  unsigned long long device = 0;
  unsigned long long inode = 0;
  std::string name;  // empty for what exists
  bool characterDevice = false;
};
Identity IdentityOf(const std::string& path);

// The first clash among the outputs of a run: an output that is one of the
// inputs, or the same as an output before it (two character devices, such
// as /dev/null twice, keep nothing and never clash). "" when there is none,
// else one line ("OUT is the input IN", "OUT and OUT2 are the same file").
// Names are as the user gave them ("-" reads "standard output").
std::string FindClash(const std::vector<std::string>& inputs,
                      const std::vector<std::string>& outputs);

// An output being written: OpenOutput, writes to file, then FinishOutput
// (or AbandonOutput on the way out of a failure).
struct OpenedOutput {
  std::FILE* file = nullptr;
  std::string path;
  Target target = Target::kFile;
  int slot = -1;  // the entry of the fresh name in the table removed on signals
  std::string temp;
  mode_t mode = 0;
};
bool OpenOutput(const std::string& path, bool binary, OpenedOutput* out, std::string* error);
// Flushes and closes the stream (standard output is flushed, not closed)
// and, for a file, renames it into place; false with a reason on any error,
// the fresh name removed.
bool FinishOutput(OpenedOutput* out, std::string* error);
// Closes and removes what a failed run was writing (a file's fresh name).
void AbandonOutput(OpenedOutput* out);

// Writes path by the rule with what write() puts into the stream it is
// given (false from write() means it failed). A file that was there keeps
// its permissions; a new one gets those the umask allows. On any failure a
// file's name stays as it was, and error says why.
bool WriteOutput(const std::string& path, const std::function<bool(std::FILE*)>& write,
                 std::string* error);
// The same with size bytes at data.
bool WriteOutput(const std::string& path, const void* data, size_t size, std::string* error);

// A folder the program fills with new files of one run (numbered frames),
// checked by CheckOutputFolder to hold none of its names. It is opened
// once, so that every file goes into the folder that was checked even when
// its name is made to lead elsewhere during the run.
struct OutputFolder {
  std::string path;  // as the user gave it; messages name files path/name
  int fd = -1;       // the folder opened (-1: files are made by their whole names)
  bool staging = false;  // files can be written without a name first (StageFile)
  int stagedBelow = 0;   // staged files hold descriptors below this, half the process's limit
};
// Opens the folder (made if missing, as CheckOutputFolder allowed); false
// with a reason when it cannot be made or opened.
bool OpenOutputFolder(const std::string& path, OutputFolder* folder, std::string* error);
void CloseOutputFolder(OutputFolder* folder);

// One new file of the folder: created exclusively, so nothing that was
// there is written through or replaced, and removed again when it cannot
// be written whole or the program ends on a signal while it is written.
// Never a stream.
bool WriteFileInFolder(const OutputFolder& folder, const std::string& name, const void* data,
                       size_t size, std::string* error);

// A file of the folder written whole before it has a name, so that it can
// be written at any time on any thread and named later, in the order the
// files are to appear: a descriptor of the unnamed file, which vanishes
// when it is closed without a name and when the program ends however it
// ends. -1 when the folder cannot stage files or this one failed
// (WriteFileInFolder then writes it, and says why when it cannot).
int StageFile(const OutputFolder& folder, const void* data, size_t size);
// Gives a staged file its name and closes it. Where that fails (the name
// is taken, the disk is full), or nothing was staged (staged -1), the file
// is written by WriteFileInFolder from the same bytes, which refuses or
// fails as it would have; its result.
bool NameStagedFile(const OutputFolder& folder, int staged, const std::string& name,
                    const void* data, size_t size, std::string* error);

// SIGINT, SIGTERM, SIGHUP and SIGPIPE held back in the calling thread (and
// the threads it starts) until ReleaseSignals: worker threads hold them
// for good, so that the thread that writes files is the one that handles
// them.
void HoldSignals(sigset_t* before);
void ReleaseSignals(const sigset_t& before);

// Flushes and closes standard output; false with a reason on any error (a
// full disk, a closed pipe, a write that failed before).
bool CloseStandardOutput(std::string* error);

}  // namespace outfile
