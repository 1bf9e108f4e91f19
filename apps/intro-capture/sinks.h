// The capture's sinks: where the refreshes of a headless run go.
//
// One session per run: OpenSinks, then WriteRefresh for every refresh in
// order, EndStreams at the show's key wait, FinishSinks after the show. Any
// failure (a path that cannot be written, a full disk, a closed pipe) prints
// one line "intro-capture: ..." on standard error and ends the program with
// exit code 1; the PNG frames written whole up to that point stay, a
// stream's file is renamed into place only when the stream is complete.
// The outputs are checked before the show (the program's PrepareRun).
#pragma once

#include <cstdint>
#include <string>

#include "hw/picture.h"
#include "present/look.h"

namespace capture {

struct SinkChoice {
  std::string raw;    // --raw: file name, "-" for standard output, empty for none
  std::string rgb;    // --rgb: the same
  std::string png;    // --png: directory (created if missing), empty for none
  uint64_t every = 1; // with png: only refreshes whose number is a multiple of it
  bool aspect = false;  // with png: 1600x1200 pictures (each pixel 5 x 6)
  std::string sheet;  // --sheet: the contact sheet's file name, empty for none
  int width = 0, height = 0;  // --size: --rgb and --png frames of that size; 0: 320x200
  present::Look look = present::Look::kFlat;  // of the sized frames
};

// Opens the streams and the PNG directory, and starts the PNG encoders.
void OpenSinks(const SinkChoice& choice);

// One refresh, numbered from 0 in the order of the calls: its record
// (hw::kRecordBytes: the Display bytes, then the DAC, at the retrace), which
// --raw writes, and its picture (what the monitor drew), which --rgb, --png
// and --sheet show.
//
// The RGB stream converts only the rows that changed since the refresh
// before (the show holds a picture still for many refreshes). PNG pictures
// are palette PNGs when they show at most 256 colours (of one palette, or
// gathered from several), else RGB. On several processors they are encoded
// on all the processors the program may run on and written in refresh
// order by one writer thread; on one, the calling thread encodes and
// writes each at once. Either way the directory always holds frames
// 0 ... n with no gap, the first file that cannot be written is the last
// one tried, and the bytes are the same. A refresh the same as the PNG
// refresh before it is written with that refresh's bytes, without encoding
// it again.
void WriteRefresh(const uint8_t* record, const hw::Picture& picture);

// Ends the two streams (closes them, or flushes standard output).
void EndStreams();

// Waits for the PNG encoders and writes the last pictures, stops the
// encoders and writes the contact sheet.
void FinishSinks();

}  // namespace capture
