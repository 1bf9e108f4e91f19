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

// One new file of a folder the program fills and checked to hold none of
// its names (a numbered frame): created exclusively, so nothing that was
// there is written through or replaced, and removed again when it cannot
// be written whole or the program ends on a signal while it is written.
// Never a stream.
bool WriteFileInFolder(const std::string& path, const void* data, size_t size,
                       std::string* error);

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
