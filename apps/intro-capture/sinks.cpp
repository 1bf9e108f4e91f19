#include "sinks.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "pngframe/png_frame.h"

namespace capture {
namespace {

SinkChoice Choice;
uint64_t Refresh = 0;  // the number of the next refresh
std::FILE* RawOut = nullptr;
std::FILE* RgbOut = nullptr;

[[noreturn]] void Fail(const std::string& message);

std::FILE* OpenStream(const std::string& path) {
  if (path == "-") return stdout;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Fail("cannot write " + path + ": " + std::strerror(errno));
  return file;
}

void WriteOrFail(std::FILE* out, const void* data, size_t bytes, const std::string& name) {
  if (std::fwrite(data, 1, bytes, out) != bytes)
    Fail("cannot write " + name + ": " + std::strerror(errno));
}

void CloseStream(std::FILE* out, const std::string& name) {
  if (!out) return;
  if (out == stdout ? std::fflush(out) != 0 : std::fclose(out) != 0)
    Fail("cannot write " + name + ": " + std::strerror(errno));
}

// ---- RGB frames ------------------------------------------------------------

// The frame last written and the picture it was made from: a frame is
// converted only where its picture differs from the one before.
std::vector<uint8_t> RgbFrame;
std::unique_ptr<hw::Picture> RgbSource;
bool RgbValid = false;

void WriteRgbFrame(const hw::Picture& picture) {
  if (RgbValid)
    hw::UpdatePictureRgb(picture, *RgbSource, RgbFrame.data());
  else
    hw::PictureToRgb(picture, RgbFrame.data());
  hw::CopyPicture(picture, RgbSource.get());
  RgbValid = true;
  WriteOrFail(RgbOut, RgbFrame.data(), hw::kRgbFrameBytes, Choice.rgb);
}

// ---- PNG pictures ----------------------------------------------------------

// One PNG refresh on its way to disk, its picture packed. A refresh
// without a picture is the same as the one before it in the queue.
struct PngPicture {
  uint64_t refresh = 0;
  std::vector<uint8_t> picture;
  std::vector<uint8_t> png;
  bool encoded = false;  // png holds the bytes (or failed says why not)
  bool failed = false;
};

int PngDirectory = -1;
std::vector<uint8_t> PngPictureBefore;  // the packed picture of the last PNG refresh taken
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
    auto unpacked = std::make_unique<hw::Picture>();
    hw::UnpackPicture(picture->picture, unpacked.get());
    const bool ok = pngframe::EncodePicturePng(*unpacked, sx, sy, &picture->png);
    std::vector<uint8_t>().swap(picture->picture);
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

// Creates (or replaces) one file of the PNG directory. A name that is a
// link, or anything but a plain file, is refused rather than written
// through.
void WritePngFile(uint64_t refresh, const std::vector<uint8_t>& bytes) {
  const std::string name = PngName(refresh);
  const std::string path = Choice.png + "/" + name;
  const int fd = openat(PngDirectory, name.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) Fail("cannot write " + path + ": " + std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Fail("cannot write " + path + ": not a plain file");
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int reason = n < 0 ? errno : ENOSPC;
      close(fd);
      Fail("cannot write " + path + ": " + std::strerror(reason));
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) Fail("cannot write " + path + ": " + std::strerror(errno));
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

void QueuePicture(const hw::Picture& shown) {
  auto picture = std::make_unique<PngPicture>();
  picture->refresh = Refresh;
  std::vector<uint8_t> packed = hw::PackPicture(shown);
  const bool repeat = packed == PngPictureBefore;
  if (!repeat) {
    PngPictureBefore = std::move(packed);
    picture->picture = PngPictureBefore;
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
  PngDirectory = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (PngDirectory < 0) Fail("cannot create " + dir + ": " + std::strerror(errno));
  const unsigned encoders = UsableProcessors();
  PngQueueLimit = 4 * encoders;
  PngStopping = false;
  for (unsigned i = 0; i < encoders; ++i) PngEncoders.emplace_back(EncodePictures);
}

void Fail(const std::string& message) {
  if (!PngEncoders.empty()) StopEncoders();
  std::fprintf(stderr, "intro-capture: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace

void OpenSinks(const SinkChoice& choice) {
  Choice = choice;
  Refresh = 0;
  RgbValid = false;
  PngPictureBefore.clear();
  PngBytesBefore.clear();
  if (!Choice.png.empty()) OpenPngDirectory();
  if (!Choice.raw.empty()) RawOut = OpenStream(Choice.raw);
  if (!Choice.rgb.empty()) {
    RgbOut = OpenStream(Choice.rgb);
    RgbFrame.assign(hw::kRgbFrameBytes, 0);
    if (!RgbSource) RgbSource = std::make_unique<hw::Picture>();
  }
}

void TakeRefresh(const uint8_t* record, const hw::Picture& picture) {
  if (RawOut) WriteOrFail(RawOut, record, hw::kRecordBytes, Choice.raw);
  if (RgbOut) WriteRgbFrame(picture);
  if (!Choice.png.empty() && Refresh % Choice.every == 0) QueuePicture(picture);
  if (!Choice.sheet.empty()) ContactSheetRefresh(Refresh, hw::RetraceWaits(), picture);
  ++Refresh;
}

void EndStreams() {
  CloseStream(RawOut, Choice.raw);
  CloseStream(RgbOut, Choice.rgb);
  RawOut = RgbOut = nullptr;
}

void FinishSinks() {
  EndStreams();
  if (!Choice.png.empty()) {
    WritePictures(0);
    StopEncoders();
    close(PngDirectory);
    PngDirectory = -1;
  }
  std::string error;
  if (!Choice.sheet.empty() && !WriteContactSheet(Choice.sheet, &error)) Fail(error);
}

}  // namespace capture
