#include "screenshots.h"

#include <SDL_events.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "files/program.h"
#include "present/frame.h"
#include "present/geometry.h"
#include "present/screenshot_folder.h"

namespace hw::window {
namespace {

// A screenshot shows the picture at 4:3, each pixel 5 wide and 6 tall: the
// frame of a window of that size.
constexpr int kShotWidth = present::kAspectWidth, kShotHeight = present::kAspectHeight;

struct Job {
  std::unique_ptr<Picture> picture = std::make_unique<Picture>();
  uint64_t index = 0;
  bool tube = false;
  WindowPixels window;
};

// The writer's state, made once and never destroyed: the writer thread may
// still use it while the process ends.
struct Writer {
  PictureEncoder encoder = nullptr;
  uint32_t doneEvent = 0;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Job> queue;  // guarded by lock; the front one is being written
  bool refusing = false;  // guarded by lock: this burst's line is said (till the queue empties)
  std::string note;       // guarded by lock
  // The file being written, if any, and the end: its name is entered and
  // the file made under fileLock (never held while bytes are written), so
  // EndScreenshots either finds it made and removes it, or stops it being
  // made at all.
  std::mutex fileLock;
  std::string writing;  // guarded by fileLock
  bool ending = false;  // guarded by fileLock
};

Writer& State() {
  static Writer* const state = new Writer;
  return *state;
}

// Creates path exclusively (O_EXCL: never through a link, never onto
// anything there) and writes bytes to it; false with errno's reason, and
// *taken when the name was not free.
bool WriteNew(const std::string& path, const std::vector<uint8_t>& bytes, bool* taken,
              std::string* error) {
  Writer& w = State();
  *taken = false;
  int fd = -1;
  {
    std::lock_guard<std::mutex> guard(w.fileLock);
    if (w.ending) {
      *error = "the run is ending";
      return false;
    }
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      *taken = errno == EEXIST;
      *error = std::strerror(errno);
      return false;
    }
    w.writing = path;
  }
  int failed = 0;
  for (size_t done = 0; !failed && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failed = n < 0 ? errno : ENOSPC;
    else done += static_cast<size_t>(n);
  }
  if (close(fd) != 0 && !failed) failed = errno;
  std::lock_guard<std::mutex> guard(w.fileLock);
  if (failed && !w.ending) unlink(path.c_str());
  w.writing.clear();
  if (failed) *error = std::strerror(failed);
  return !failed;
}

// Writes one job; returns the title's note.
std::string Write(const Job& job) {
  Writer& w = State();
  if (!w.encoder) return "no screenshot: no picture writer";
  int width = kShotWidth, height = kShotHeight;
  std::vector<uint8_t> rgb;
  if (job.tube) {
    // The tube at three rows a scan line, with its border and nothing more.
    const present::TubeLayout shot = present::ScreenshotTube();
    width = shot.width;
    height = shot.height;
    rgb.resize(static_cast<size_t>(width) * height * 3);
    present::TubeState drawing;
    present::TubeFrameRgb(*job.picture, width, height, rgb.data(), &drawing);
  } else {
    std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
    present::MakeFrame(*job.picture, width, height, frame.data(), width * 4);
    rgb.resize(frame.size() * 3);
    present::FrameToRgb(frame.data(), width, height, rgb.data());
  }
  std::vector<uint8_t> png, windowPng;
  if (!w.encoder(width, height, rgb.data(), &png))
    return "no screenshot: the picture could not be encoded";
  const bool readBack = !job.window.rgb.empty();
  if (readBack && !w.encoder(job.window.width, job.window.height, job.window.rgb.data(), &windowPng))
    return "no screenshot: the window's pixels could not be encoded";
  const std::string folder = present::ScreenshotFolder();
  for (int n = 1; n <= present::kScreenshotAttempts; ++n) {
    const std::string name = folder + "/" + present::ScreenshotName(job.index, n);
    bool taken = false;
    std::string error;
    if (!WriteNew(name + ".png", png, &taken, &error)) {
      if (taken) continue;
      return "no screenshot: cannot write " + program::Quoted(name + ".png") + ": " + error;
    }
    if (readBack) {
      if (!WriteNew(name + "-window.png", windowPng, &taken, &error)) {
        unlink((name + ".png").c_str());
        if (taken) continue;
        return "no screenshot: cannot write " + program::Quoted(name + "-window.png") + ": " + error;
      }
      std::fprintf(stderr, "%s: presented refresh %llu as %s\n", program::Name().data(),
                   static_cast<unsigned long long>(job.index),
                   program::Quoted(name + "-window.png").c_str());
    }
    return "screenshot saved to " + program::Quoted(name + ".png");
  }
  return "no screenshot: no free file name in " + program::Quoted(folder);
}

void RunWriter() {
  Writer& w = State();
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(w.lock);
      w.changed.wait(lock, [&w] { return !w.queue.empty(); });
      job = &w.queue.front();  // stays put: others are added at the back
    }
    const std::string note = Write(*job);
    {
      // A run that is ending hears no more of its screenshots.
      std::lock_guard<std::mutex> guard(w.fileLock);
      if (w.ending) return;
    }
    std::fprintf(stderr, "%s: %s\n", program::Name().data(), note.c_str());
    {
      std::lock_guard<std::mutex> lock(w.lock);
      w.queue.pop_front();
      if (w.queue.empty()) w.refusing = false;  // the burst is over
      w.note = note;
    }
    w.changed.notify_all();
    SDL_Event done{};
    done.type = w.doneEvent;
    SDL_PushEvent(&done);
  }
}

}  // namespace

void StartScreenshots(PictureEncoder encoder, uint32_t doneEvent) {
  Writer& w = State();
  w.encoder = encoder;
  w.doneEvent = doneEvent;
  std::thread(RunWriter).detach();
}

std::string AskScreenshot(const Picture& picture, uint64_t index, bool tube, WindowPixels window) {
  Writer& w = State();
  std::unique_lock<std::mutex> lock(w.lock);
  if (static_cast<int>(w.queue.size()) >= kScreenshotQueue) {
    const std::string why = "no screenshot: " + std::to_string(kScreenshotQueue) +
                            " are being written already";
    if (!w.refusing) std::fprintf(stderr, "%s: %s\n", program::Name().data(), why.c_str());
    w.refusing = true;
    return why;
  }
  Job job;
  CopyPicture(picture, job.picture.get());
  job.index = index;
  job.tube = tube;
  job.window = std::move(window);
  w.queue.push_back(std::move(job));
  lock.unlock();
  w.changed.notify_all();
  return "";
}

std::string TakeScreenshotNote() {
  Writer& w = State();
  std::lock_guard<std::mutex> lock(w.lock);
  std::string note;
  note.swap(w.note);
  return note;
}

void EndScreenshots(int waitMs) {
  Writer& w = State();
  {
    std::unique_lock<std::mutex> lock(w.lock);
    w.changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&w] { return w.queue.empty(); });
  }
  std::lock_guard<std::mutex> guard(w.fileLock);
  w.ending = true;
  if (!w.writing.empty()) unlink(w.writing.c_str());
}

}  // namespace hw::window
