#include "sinks.h"

#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "contact_sheet.h"
#include "hw/backend.h"
#include "files/output_file.h"
#include "files/png_frame.h"

namespace capture {
namespace {

constexpr int kPixels = hw::kDisplayBytes;
constexpr int kPaletteBytes = hw::kRecordBytes - hw::kDisplayBytes;
constexpr int kRgbBytes = kPixels * 3;

SinkChoice Choice;
uint64_t Refresh = 0;  // the number of the next refresh
// The two streams, each written by the one output rule (a file under a
// fresh name, renamed into place when the stream ends).
outfile::OpenedOutput Raw, Rgb;
std::FILE* RawOut = nullptr;
std::FILE* RgbOut = nullptr;

[[noreturn]] void Fail(const std::string& message);

std::FILE* OpenStream(const std::string& path, outfile::OpenedOutput* out) {
  std::string error;
  if (!outfile::OpenOutput(path, true, out, &error)) Fail(error);
  return out->file;
}

void WriteOrFail(std::FILE* out, const void* data, size_t bytes, const std::string& name) {
  if (std::fwrite(data, 1, bytes, out) != bytes)
    Fail("cannot write " + name + ": " + std::strerror(errno));
}

void CloseStream(outfile::OpenedOutput* out) {
  std::string error;
  if (!outfile::FinishOutput(out, &error)) Fail(error);
}

// ---- RGB frames ------------------------------------------------------------

// The frame last written and the record it was made from. Each palette
// entry is kept as four bytes r, g, b, 0, so that a pixel is one 4-byte
// store; the frame has one spare byte for the last pixel's fourth.
std::vector<uint8_t> RgbFrame;
std::vector<uint8_t> RgbSource;
bool RgbValid = false;
uint32_t RgbEntry[256];

void SetRgbPalette(const uint8_t* palette6) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t bytes[4] = {pngframe::Expand6To8(palette6[3 * i]),
                              pngframe::Expand6To8(palette6[3 * i + 1]),
                              pngframe::Expand6To8(palette6[3 * i + 2]), 0};
    std::memcpy(&RgbEntry[i], bytes, 4);
  }
}

// Converts the eight pixels from pixel `first` on. The last one is stored
// as three bytes, so that the pixel after the eight keeps its red.
inline void ConvertEight(const uint8_t* pixels, int first) {
  uint8_t* out = RgbFrame.data() + 3 * first;
  for (int k = 0; k < 7; ++k) std::memcpy(out + 3 * k, &RgbEntry[pixels[first + k]], 4);
  std::memcpy(out + 21, &RgbEntry[pixels[first + 7]], 3);
}

void WriteRgbFrame(const uint8_t* record) {
  const uint8_t* palette = record + kPixels;
  uint8_t* const seen = RgbSource.data();
  if (!RgbValid || std::memcmp(palette, seen + kPixels, kPaletteBytes) != 0) {
    SetRgbPalette(palette);
    for (int i = 0; i < kPixels; i += 8) ConvertEight(record, i);
    std::memcpy(seen, record, hw::kRecordBytes);
    RgbValid = true;
  } else {
    // The same palette: only the pixels that changed, eight at a time.
    for (int i = 0; i < kPixels; i += 8) {
      uint64_t now, before;
      std::memcpy(&now, record + i, 8);
      std::memcpy(&before, seen + i, 8);
      if (now == before) continue;
      ConvertEight(record, i);
      std::memcpy(seen + i, &now, 8);
    }
  }
  WriteOrFail(RgbOut, RgbFrame.data(), kRgbBytes, Choice.rgb);
}

// ---- PNG pictures ----------------------------------------------------------

// One PNG refresh on its way to disk. A picture without a record is the
// same as the one before it in the queue.
struct PngPicture {
  uint64_t refresh = 0;
  std::vector<uint8_t> record;
  std::vector<uint8_t> png;
  bool encoded = false;  // png holds the bytes (or failed says why not)
  bool failed = false;
};

std::vector<uint8_t> PngRecordBefore;  // the record of the last PNG refresh taken
std::vector<uint8_t> PngBytesBefore;   // the bytes of the last picture written

// Shared with the encoders, under PngLock: the pictures not yet written in
// refresh order, and those of them that no encoder has taken yet.
std::mutex PngLock;
std::condition_variable PngWork;     // a picture to encode, or the end
std::condition_variable PngEncoded;  // a picture encoded
std::deque<std::unique_ptr<PngPicture>> PngQueue;
std::deque<PngPicture*> PngToEncode;
bool PngStopping = false;
std::vector<std::thread> PngEncoders;
size_t PngQueueLimit = 0;  // pictures queued before the show waits for the oldest

// The processors this process may run on (an affinity mask counts).
unsigned UsableProcessors() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

void EncodePictures() {
  std::unique_lock<std::mutex> lock(PngLock);
  for (;;) {
    PngWork.wait(lock, [] { return PngStopping || !PngToEncode.empty(); });
    if (PngToEncode.empty()) return;
    PngPicture* picture = PngToEncode.front();
    PngToEncode.pop_front();
    lock.unlock();
    const int sx = Choice.aspect ? 5 : 1, sy = Choice.aspect ? 6 : 1;
    const bool ok = pngframe::EncodePalettePng(320, 200, picture->record.data(),
                                               picture->record.data() + kPixels, sx, sy,
                                               &picture->png);
    std::vector<uint8_t>().swap(picture->record);
    lock.lock();
    picture->encoded = true;
    picture->failed = !ok;
    PngEncoded.notify_all();
  }
}

void StopEncoders() {
  {
    std::lock_guard<std::mutex> lock(PngLock);
    PngStopping = true;
    PngToEncode.clear();
  }
  PngWork.notify_all();
  for (std::thread& encoder : PngEncoders) encoder.join();
  PngEncoders.clear();
  PngQueue.clear();
}

std::string PngName(uint64_t refresh) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05llu.png", static_cast<unsigned long long>(refresh));
  return name;
}

// Writes one file of the PNG folder, whole under a fresh name and renamed
// into place, so that a failed or interrupted run never leaves a half
// frame. A name that holds anything but a plain file is refused.
void WritePngFile(uint64_t refresh, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (!outfile::WriteFileInFolder(Choice.png + "/" + PngName(refresh), bytes.data(), bytes.size(),
                                  &error))
    Fail(error);
}

// Writes the encoded pictures at the head of the queue, in order; waits for
// the oldest while more than `keep` pictures are queued.
void WritePictures(size_t keep) {
  std::unique_lock<std::mutex> lock(PngLock);
  while (!PngQueue.empty()) {
    if (!PngQueue.front()->encoded) {
      if (PngQueue.size() <= keep) return;
      PngEncoded.wait(lock);
      continue;
    }
    std::unique_ptr<PngPicture> picture = std::move(PngQueue.front());
    PngQueue.pop_front();
    lock.unlock();
    if (picture->failed) Fail("cannot encode " + Choice.png + "/" + PngName(picture->refresh));
    if (picture->png.empty())
      WritePngFile(picture->refresh, PngBytesBefore);
    else {
      WritePngFile(picture->refresh, picture->png);
      PngBytesBefore = std::move(picture->png);
    }
    lock.lock();
  }
}

void QueuePicture(const uint8_t* record) {
  auto picture = std::make_unique<PngPicture>();
  picture->refresh = Refresh;
  const bool repeat = !PngRecordBefore.empty() &&
                      std::memcmp(record, PngRecordBefore.data(), hw::kRecordBytes) == 0;
  if (!repeat) {
    PngRecordBefore.assign(record, record + hw::kRecordBytes);
    picture->record = PngRecordBefore;
  }
  {
    std::lock_guard<std::mutex> lock(PngLock);
    picture->encoded = repeat;
    if (!repeat) PngToEncode.push_back(picture.get());
    PngQueue.push_back(std::move(picture));
  }
  if (!repeat) PngWork.notify_one();
  WritePictures(PngQueueLimit);
}

void OpenPngDirectory() {
  const std::string& dir = Choice.png;
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
    Fail("cannot create " + dir + ": " + std::strerror(errno));
#ifdef __GLIBC__
  // Each encode makes and frees a compressor's state of some 300 KB: keep
  // freed memory for the next one instead of handing it back to the
  // system every time (which costs more than the encode).
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  const unsigned encoders = UsableProcessors();
  PngQueueLimit = 4 * encoders;
  PngStopping = false;
  // The encoders hold back the signals that end a run for good, so that the
  // thread writing the files is the one that removes their fresh names.
  sigset_t before;
  outfile::HoldSignals(&before);
  for (unsigned i = 0; i < encoders; ++i) PngEncoders.emplace_back(EncodePictures);
  outfile::ReleaseSignals(before);
}

void Fail(const std::string& message) {
  if (!PngEncoders.empty()) StopEncoders();
  outfile::AbandonOutput(&Raw);
  outfile::AbandonOutput(&Rgb);
  RawOut = RgbOut = nullptr;
  std::fprintf(stderr, "intro-capture: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace

void OpenSinks(const SinkChoice& choice) {
  Choice = choice;
  Refresh = 0;
  RgbValid = false;
  PngRecordBefore.clear();
  PngBytesBefore.clear();
  if (!Choice.png.empty()) OpenPngDirectory();
  if (!Choice.raw.empty()) RawOut = OpenStream(Choice.raw, &Raw);
  if (!Choice.rgb.empty()) {
    RgbOut = OpenStream(Choice.rgb, &Rgb);
    RgbFrame.assign(kRgbBytes + 1, 0);
    RgbSource.assign(hw::kRecordBytes, 0);
  }
}

void TakeRefresh(const uint8_t* record) {
  if (RawOut) WriteOrFail(RawOut, record, hw::kRecordBytes, Choice.raw);
  if (RgbOut) WriteRgbFrame(record);
  if (!Choice.png.empty() && Refresh % Choice.every == 0) QueuePicture(record);
  if (!Choice.sheet.empty()) ContactSheetRefresh(Refresh, hw::RetraceWaits(), record);
  ++Refresh;
}

void EndStreams() {
  RawOut = RgbOut = nullptr;
  CloseStream(&Raw);
  CloseStream(&Rgb);
}

void FinishSinks() {
  EndStreams();
  if (!Choice.png.empty()) {
    WritePictures(0);
    StopEncoders();
  }
  std::string error;
  if (!Choice.sheet.empty() && !WriteContactSheet(Choice.sheet, &error)) Fail(error);
}

}  // namespace capture
