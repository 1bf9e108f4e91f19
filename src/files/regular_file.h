// Opening an input file without trusting what its name points at.
#pragma once

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

// Opens path for reading when it names a regular file (a symbolic link is
// followed to what it names) and refuses anything else before reading a
// byte: a directory, a FIFO, a device or a socket. The open never blocks,
// even on a FIFO without a writer, and the kind is checked again on the
// opened descriptor, so a name swapped in between is caught too. On failure
// returns nullptr and, when why is given, the reason in a few words
// ("No such file or directory", "Is a directory", "Not a regular file (a
// FIFO)").
std::FILE* OpenRegularFile(const char* path, std::string* why);

// The most an input file may hold: far more than images.dat or any single
// picture takes, and little enough to read whole into memory.
inline constexpr int64_t kMaxInputFileBytes = int64_t{4} << 20;

// Reads the whole of a regular file (opened as OpenRegularFile does) into
// bytes. False, with the reason in a few words when why is given, for a
// file that cannot be opened, a read error or a file larger than
// kMaxInputFileBytes.
bool ReadInputFile(const char* path, std::vector<uint8_t>* bytes, std::string* why);
