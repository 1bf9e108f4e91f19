// Writing an output file without clobbering what its name points at.
//
// An output is never written in place: a new file is created exclusively,
// under a fresh name in the same directory, filled, and renamed over the
// output's name. So a failed write leaves the old file as it was, and
// nothing is ever written through a symbolic link, into a FIFO or onto a
// device: a name that holds anything but a regular file is refused.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace outfile {

// Whether path can take an output: a non-empty name that holds nothing yet
// or a regular file (not a directory, FIFO, device, socket or symbolic
// link), in a directory that exists and can be written. Programs call it
// for every output before doing any work; false with a one-line reason
// ("cannot write PATH: ...").
bool CheckOutput(const std::string& path, std::string* error);

// Replaces path with what write() puts into the stream it is given (false
// from write() means it failed). A file that was there keeps its
// permissions; a new one gets those the umask allows. On any failure path
// stays as it was, the new file is removed, and error says why.
bool ReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                 std::string* error);

// The same with size bytes at data.
bool ReplaceFile(const std::string& path, const void* data, size_t size, std::string* error);

}  // namespace outfile
