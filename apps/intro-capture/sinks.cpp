#include "sinks.h"
#include "files/program.h"

#include <malloc.h>
#include <sched.h>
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
#include <utility>
#include <vector>

#include "contact_sheet.h"
#include "files/output_file.h"
#include "files/png_frame.h"
#include "hw/backend.h"
#include "present/geometry.h"
#include "present/scaler.h"

namespace capture {
namespace {

SinkChoice Choice;
uint64_t Refresh = 0;  // the number of the next refresh
// The two streams, each written by the one output rule (a file under a
// fresh name, renamed into place when the stream ends).
outfile::OpenedOutput Raw, Rgb;
std::FILE* RawOut = nullptr;
std::FILE* RgbOut = nullptr;

[[noreturn]] void Fail(const std::string& message);

// A stream is written a whole record or frame at a time, each straight to
// the file in one write: no buffer to copy through.
std::FILE* OpenStream(const std::string& path, outfile::OpenedOutput* out) {
  std::string error;
  if (!outfile::OpenOutput(path, true, out, &error)) Fail(error);
  std::setvbuf(out->file, nullptr, _IONBF, 0);
  return out->file;
}

void WriteOrFail(std::FILE* out, const void* data, size_t bytes, const std::string& name) {
  if (std::fwrite(data, 1, bytes, out) != bytes)
    Fail(outfile::CannotWrite(name, std::strerror(errno)));
}

void CloseStream(outfile::OpenedOutput* out) {
  std::string error;
  if (!outfile::FinishOutput(out, &error)) Fail(error);
}

// ---- RGB frames ------------------------------------------------------------

// The frame last written: at the picture's own size its RGB, converted only
// where the picture differs from the one before; with --size the frame in
// its look.
std::unique_ptr<hw::ShownRgb> RgbShown;
std::vector<uint8_t> RgbFrame;  // --size
present::LookFrame RgbLook;     // --size

void WriteRgbFrame(const hw::Picture& picture) {
  if (Choice.width) {
    present::DrawLookRgb(picture, RgbFrame.data(), &RgbLook);
    WriteOrFail(RgbOut, RgbFrame.data(), RgbFrame.size(), Choice.rgb);
    return;
  }
  hw::ShowInRgb(picture, RgbShown.get());
  WriteOrFail(RgbOut, RgbShown->rgb, hw::kRgbFrameBytes, Choice.rgb);
}

// ---- PNG pictures ----------------------------------------------------------

// The PNG bytes of one picture, shared by the refreshes that show it.
struct PngPicture;
struct PngBytes {
  std::vector<uint8_t> png;
  bool done = false;    // png holds the bytes (or failed says why not)
  bool failed = false;
  std::vector<PngPicture*> waiting;  // refreshes queued for these bytes before they were done
};

// One PNG refresh on its way to disk: its picture packed until it is
// encoded (none for a refresh that repeats the picture before it), then its
// file staged (written without a name) when the folder allows.
struct PngPicture {
  uint64_t refresh = 0;
  std::vector<uint8_t> picture;
  std::shared_ptr<PngBytes> bytes;
  int staged = -1;     // the staged file, until it is named
  bool ready = false;  // staged, or left for the writer to write (or its encode failed)
  PngPicture() = default;
  PngPicture(const PngPicture&) = delete;
  PngPicture& operator=(const PngPicture&) = delete;
  // A staged file never named vanishes with its descriptor.
  ~PngPicture() {
    if (staged >= 0) close(staged);
  }
};

outfile::OutputFolder PngFolder;
std::unique_ptr<hw::Picture> PngShownBefore;  // the picture of the last PNG refresh taken
bool PngShownValid = false;
std::shared_ptr<PngBytes> PngBytesLast;  // the show's: the bytes of the last picture queued
std::vector<uint8_t> PngBytesBefore;     // one processor: the bytes of the last picture written

// Shared with the encoders and the writer, under PngLock: the pictures not
// yet written, in refresh order, those of them that no encoder has taken
// yet, and those whose bytes are done but whose file is not staged yet.
std::mutex PngLock;
std::condition_variable PngWork;     // a picture to encode or stage, or the end
std::condition_variable PngEncoded;  // the oldest picture ready, or the end
std::condition_variable PngWritten;  // a picture written, or the writer stopped
std::deque<std::unique_ptr<PngPicture>> PngQueue;
std::deque<PngPicture*> PngToEncode;
std::deque<PngPicture*> PngToStage;
// Files are staged by two encoders at a time: staging a file takes about
// as long as naming one, so two keep ahead of the one writer, and more
// only slow it down where the file system serialises their work and its
// own (making a file's inode and naming one share locks).
constexpr unsigned kStagers = 2;
unsigned PngStaging = 0;  // files being staged
bool PngStopping = false;   // the encoders and the writer end now
bool PngClosing = false;    // no more pictures: the writer ends when the queue is empty
std::string PngFailure;     // why the writer stopped ("" while it has not)
bool PngWriterDone = false;
bool ShowWaiting = false;   // the show's thread waits for the writer
std::vector<std::thread> PngEncoders;
// On one processor the show's thread encodes and writes each picture
// itself, as it comes: handing it to other threads would only add their
// switches.
bool PngInline = false;
std::thread PngWriter;
size_t PngQueueLimit = 0;  // pictures queued before the show waits for the oldest
// Each queued picture may hold a staged file open: the queue stays far
// below the usual limit of 1024 descriptors a process.
constexpr size_t kMostQueued = 256;

int ScaleX() { return Choice.aspect ? present::kAspectScaleX : 1; }
int ScaleY() { return Choice.aspect ? present::kAspectScaleY : 1; }

// The processors this process may run on (an affinity mask counts).
unsigned UsableProcessors() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// The picture's RGB frame, each pixel repeated scaleX times across and
// scaleY times down.
std::vector<uint8_t> ScaledRgb(const hw::Picture& picture, int scaleX, int scaleY) {
  std::vector<uint8_t> frame(hw::kRgbFrameBytes);
  hw::PictureToRgb(picture, frame.data());
  if (scaleX == 1 && scaleY == 1) return frame;
  const size_t outPitch = static_cast<size_t>(hw::kScreenWidth) * scaleX * 3;
  std::vector<uint8_t> rgb(outPitch * hw::kScreenHeight * scaleY);
  present::RepeatPixels(frame.data(), hw::kScreenWidth, hw::kScreenHeight, 3, scaleX, scaleY,
                        rgb.data(), outPitch);
  return rgb;
}

// A picture drawn through one palette is exact as a palette PNG of that
// palette, which is several times quicker to make than an RGB one and
// smaller; one whose rows were drawn through different palettes is a
// palette PNG of the colours it shows when they are at most 256 (as every
// such picture of the show is), else RGB.
bool EncodePicture(const hw::Picture& picture, int scaleX, int scaleY,
                   std::vector<uint8_t>* png) {
  if (hw::HasOnePalette(picture))
    return pngframe::EncodePalettePng(hw::kScreenWidth, hw::kScreenHeight, picture.pixels,
                                      picture.palettes[0], scaleX, scaleY, png);
  std::vector<uint8_t> indices(hw::kDisplayBytes);
  uint8_t table[3 * 256];
  if (const int colours = hw::PictureToIndexed(picture, indices.data(), table); colours > 0)
    return pngframe::EncodeIndexedFramePng(hw::kScreenWidth, hw::kScreenHeight, indices.data(),
                                           table, colours, scaleX, scaleY, png);
  const std::vector<uint8_t> rgb = ScaledRgb(picture, scaleX, scaleY);
  return pngframe::EncodeRgbFramePng(hw::kScreenWidth * scaleX, hw::kScreenHeight * scaleY,
                                     rgb.data(), png);
}

// With --size, whether a flat frame is the picture's pixels repeated (a
// whole multiple of 320x200 that the 4:3 letterbox fills), and how often.
bool Repeats(int* scaleX, int* scaleY) {
  if (Choice.look != present::Look::kFlat || Choice.width % hw::kScreenWidth ||
      Choice.height % hw::kScreenHeight ||
      Choice.width * 3 != Choice.height * 4)
    return false;
  *scaleX = Choice.width / hw::kScreenWidth;
  *scaleY = Choice.height / hw::kScreenHeight;
  return true;
}

// A picture of --size in its look; a flat one that repeats pixels as a
// scaled picture (a palette PNG where it can be).
bool EncodeSized(const hw::Picture& picture, std::vector<uint8_t>* png) {
  int sx = 1, sy = 1;
  if (Repeats(&sx, &sy)) return EncodePicture(picture, sx, sy, png);
  present::LookFrame frame;
  frame.look = Choice.look;
  frame.width = Choice.width;
  frame.height = Choice.height;
  std::vector<uint8_t> rgb(static_cast<size_t>(Choice.width) * Choice.height * 3);
  present::DrawLookRgb(picture, rgb.data(), &frame);
  return pngframe::EncodeRgbFramePng(Choice.width, Choice.height, rgb.data(), png);
}

// The PNG of one refresh's picture, as the options ask for it.
bool EncodeFrame(const hw::Picture& picture, std::vector<uint8_t>* png) {
  return Choice.width ? EncodeSized(picture, png)
                      : EncodePicture(picture, ScaleX(), ScaleY(), png);
}

std::string PngName(uint64_t refresh) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05llu.png", static_cast<unsigned long long>(refresh));
  return name;
}

std::string PngPath(uint64_t refresh) { return Choice.png + "/" + PngName(refresh); }

// Under PngLock: whether an encoder may stage a file now.
bool CanStage() { return !PngToStage.empty() && PngStaging < kStagers; }

// Under PngLock: the picture is ready for the writer; wakes it when the
// picture is the oldest (the writer waits for that one only).
void MarkReady(PngPicture* picture) {
  picture->ready = true;
  if (!PngQueue.empty() && picture == PngQueue.front().get()) PngEncoded.notify_one();
}

// Under PngLock: a picture whose bytes are done goes to be staged, or
// straight to the writer where files cannot be staged (or there is nothing
// to write).
void BytesDone(PngPicture* picture) {
  if (PngFolder.staging && !picture->bytes->failed) {
    // A stager at work takes the next file itself: an encoder is woken
    // only when none is (a wake-up costs the show's thread more than a
    // refresh of a still picture).
    PngToStage.push_back(picture);
    if (PngStaging == 0 && PngToStage.size() == 1) PngWork.notify_one();
  } else {
    MarkReady(picture);
  }
}

// The encoders' work: a picture's file to stage first (the writer waits
// for those) while fewer than kStagers are being staged, else the next
// picture to encode; an encoded picture and the refreshes that repeat it go
// to be staged.
void EncodePictures() {
  std::unique_lock<std::mutex> lock(PngLock);
  for (;;) {
    PngWork.wait(lock, [] { return PngStopping || CanStage() || !PngToEncode.empty(); });
    if (PngStopping) return;
    if (CanStage()) {
      PngPicture* picture = PngToStage.front();
      PngToStage.pop_front();
      ++PngStaging;
      if (CanStage()) PngWork.notify_one();  // a second stager for the files left
      lock.unlock();
      const std::vector<uint8_t>& png = picture->bytes->png;
      const int staged = outfile::StageFile(PngFolder, png.data(), png.size());
      lock.lock();
      --PngStaging;
      picture->staged = staged;
      MarkReady(picture);
      continue;
    }
    PngPicture* picture = PngToEncode.front();
    PngToEncode.pop_front();
    lock.unlock();
    auto unpacked = std::make_unique<hw::Picture>();
    hw::UnpackPicture(picture->picture, unpacked.get());
    PngBytes* bytes = picture->bytes.get();
    const bool ok = EncodeFrame(*unpacked, &bytes->png);
    std::vector<uint8_t>().swap(picture->picture);
    lock.lock();
    bytes->done = true;
    bytes->failed = !ok;
    BytesDone(picture);
    for (PngPicture* repeat : bytes->waiting) BytesDone(repeat);
    bytes->waiting.clear();
  }
}

void StopEncoders() {
  {
    std::lock_guard<std::mutex> lock(PngLock);
    PngStopping = true;
    PngToEncode.clear();
    PngToStage.clear();
  }
  PngWork.notify_all();
  PngEncoded.notify_all();
  for (std::thread& encoder : PngEncoders) encoder.join();
  PngEncoders.clear();
  if (PngWriter.joinable()) PngWriter.join();
  PngQueue.clear();
  PngBytesLast.reset();
}

// Names the files of the ready pictures in refresh order, each file whole
// (staged whole, or made whole or not at all by outfile::WriteFileInFolder),
// so that a failed or interrupted run never leaves a half frame; one
// thread, so that the frames appear in order and the folder always holds
// frames 0 ... n with no gap. Stops at the first file that cannot be
// written (the last one tried) and leaves the reason in PngFailure for the
// show's thread, which ends the run.
void WritePictures() {
  std::unique_lock<std::mutex> lock(PngLock);
  std::vector<std::unique_ptr<PngPicture>> ready;
  for (;;) {
    PngEncoded.wait(lock, [] {
      return PngStopping || (!PngQueue.empty() && PngQueue.front()->ready) ||
             (PngClosing && PngQueue.empty());
    });
    if (PngStopping || PngQueue.empty()) break;
    // All the pictures ready at the front at once, so that the lock is
    // taken once for many files.
    while (!PngQueue.empty() && PngQueue.front()->ready) {
      ready.push_back(std::move(PngQueue.front()));
      PngQueue.pop_front();
    }
    if (ShowWaiting && PngQueue.size() <= PngQueueLimit / 2) PngWritten.notify_one();
    lock.unlock();
    std::string error;
    for (const std::unique_ptr<PngPicture>& picture : ready) {
      const PngBytes& bytes = *picture->bytes;
      const std::string name = PngName(picture->refresh);
      if (bytes.failed) {
        error = "cannot encode " + program::Quoted(PngPath(picture->refresh));
      } else {
        outfile::NameStagedFile(PngFolder, std::exchange(picture->staged, -1), name,
                                bytes.png.data(), bytes.png.size(), &error);
      }
      if (!error.empty()) break;
    }
    ready.clear();
    lock.lock();
    if (!error.empty()) {
      PngFailure = error;
      break;
    }
  }
  PngWriterDone = true;
  PngWritten.notify_all();
}

// Ends the run when the writer has stopped on a failure.
void CheckWriter() {
  std::string failure;
  {
    std::lock_guard<std::mutex> lock(PngLock);
    failure = PngFailure;
  }
  if (!failure.empty()) Fail(failure);
}

// The one-processor way: the picture encoded (unless it is the one
// before) and its file staged and named at once, as the writer names
// them. The signals that end a run wait while the file is made, so that
// the run ends with it whole.
void WritePictureNow(const hw::Picture& shown) {
  if (!PngShownValid || !hw::SamePicture(shown, *PngShownBefore)) {
    hw::CopyPicture(shown, PngShownBefore.get());
    PngShownValid = true;
    if (!EncodeFrame(shown, &PngBytesBefore))
      Fail("cannot encode " + program::Quoted(PngPath(Refresh)));
  }
  sigset_t before;
  outfile::HoldSignals(&before);
  std::string error;
  const int staged = outfile::StageFile(PngFolder, PngBytesBefore.data(), PngBytesBefore.size());
  const bool written = outfile::NameStagedFile(PngFolder, staged, PngName(Refresh),
                                               PngBytesBefore.data(), PngBytesBefore.size(),
                                               &error);
  outfile::ReleaseSignals(before);
  if (!written) Fail(error);
}

void QueuePicture(const hw::Picture& shown) {
  if (PngInline) return WritePictureNow(shown);
  auto picture = std::make_unique<PngPicture>();
  picture->refresh = Refresh;
  const bool repeat = PngShownValid && hw::SamePicture(shown, *PngShownBefore);
  if (!repeat) {
    hw::CopyPicture(shown, PngShownBefore.get());
    PngShownValid = true;
    picture->picture = hw::PackPicture(shown);
    PngBytesLast = std::make_shared<PngBytes>();
  }
  picture->bytes = PngBytesLast;
  {
    std::unique_lock<std::mutex> lock(PngLock);
    PngPicture* queued = picture.get();
    PngQueue.push_back(std::move(picture));
    if (!repeat) {
      PngToEncode.push_back(queued);
      PngWork.notify_one();
    } else if (queued->bytes->done) {
      BytesDone(queued);
    } else {
      queued->bytes->waiting.push_back(queued);
    }
    // The show waits while the writer is far behind, until it has caught
    // up half way.
    if (PngQueue.size() > PngQueueLimit) {
      ShowWaiting = true;
      PngWritten.wait(lock, [] { return PngWriterDone || PngQueue.size() <= PngQueueLimit / 2; });
      ShowWaiting = false;
    }
  }
  CheckWriter();
}

void OpenPngDirectory() {
  std::string error;
  outfile::CloseOutputFolder(&PngFolder);
  if (!outfile::OpenOutputFolder(Choice.png, &PngFolder, &error)) Fail(error);
#ifdef __GLIBC__
  // Each encode makes and frees a compressor's state of some 300 KB: keep
  // freed memory for the next one instead of handing it back to the
  // system every time (which costs more than the encode).
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  const unsigned encoders = UsableProcessors();
  PngQueueLimit = std::min<size_t>(4 * encoders, kMostQueued);
  PngStopping = PngClosing = PngWriterDone = false;
  PngFailure.clear();
  if (!PngShownBefore) PngShownBefore = std::make_unique<hw::Picture>();
  PngShownValid = false;
  PngInline = encoders == 1;
  if (PngInline) return;
  // The encoders and the writer hold back the signals that end a run for
  // good: the show's thread takes them and removes the file being written.
  sigset_t before;
  outfile::HoldSignals(&before);
  for (unsigned i = 0; i < encoders; ++i) PngEncoders.emplace_back(EncodePictures);
  PngWriter = std::thread(WritePictures);
  outfile::ReleaseSignals(before);
}

void Fail(const std::string& message) {
  if (!PngEncoders.empty()) StopEncoders();
  outfile::AbandonOutput(&Raw);
  outfile::AbandonOutput(&Rgb);
  RawOut = RgbOut = nullptr;
  std::fprintf(stderr, "%s: %s\n", program::Name().data(), message.c_str());
  std::exit(1);
}

}  // namespace

void OpenSinks(const SinkChoice& choice) {
  Choice = choice;
  Refresh = 0;
  if (RgbShown) RgbShown->valid = false;
  PngBytesBefore.clear();
  if (!Choice.png.empty()) OpenPngDirectory();
  if (!Choice.raw.empty()) RawOut = OpenStream(Choice.raw, &Raw);
  if (!Choice.rgb.empty()) {
    RgbOut = OpenStream(Choice.rgb, &Rgb);
    RgbFrame.assign(static_cast<size_t>(Choice.width) * Choice.height * 3, 0);
    RgbLook.look = Choice.look;
    RgbLook.width = Choice.width;
    RgbLook.height = Choice.height;
    RgbLook.drawn = false;
    if (!RgbShown) RgbShown = std::make_unique<hw::ShownRgb>();
  }
}

void WriteRefresh(const uint8_t* record, const hw::Picture& picture) {
  if (RawOut) WriteOrFail(RawOut, record, hw::kRecordBytes, Choice.raw);
  if (RgbOut) WriteRgbFrame(picture);
  if (!Choice.png.empty() && Refresh % Choice.every == 0) QueuePicture(picture);
  if (!Choice.sheet.empty()) ContactSheetRefresh(Refresh, hw::RetraceWaits(), picture);
  ++Refresh;
}

void EndStreams() {
  RawOut = RgbOut = nullptr;
  CloseStream(&Raw);
  CloseStream(&Rgb);
}

void FinishSinks() {
  EndStreams();
  if (!Choice.png.empty() && !PngInline) {
    {
      std::lock_guard<std::mutex> lock(PngLock);
      PngClosing = true;
    }
    PngEncoded.notify_all();
    PngWriter.join();
    CheckWriter();
    StopEncoders();
  }
  outfile::CloseOutputFolder(&PngFolder);
  std::string error;
  if (!Choice.sheet.empty() && !WriteContactSheet(Choice.sheet, &error)) Fail(error);
}

}  // namespace capture
