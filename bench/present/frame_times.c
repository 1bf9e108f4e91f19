/* Preloaded into the intro by first_frame.py: stamps, on the monotonic
 * clock, the moments of the window's start-up into a shared file named by
 * FRAME_TIMES_FILE (64-bit slots, see first_frame.py), so that any
 * build of the intro can be timed alike. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

enum {
  kLoaded,       /* the libraries loaded: this library's constructor */
  kInitStart,    /* SDL_Init called */
  kInitEnd,      /* SDL_Init returned */
  kWindowMade,   /* SDL_CreateWindow returned */
  kSurface,      /* SDL_GetWindowSurface first returned */
  kShown,        /* SDL_ShowWindow called (the show set graphics mode) */
  kPosted,       /* the first refresh posted: SDL_PushEvent of the first event
                    type the program registered (SDL_USEREVENT) */
  kFirstStart,   /* the first frame's present called */
  kFirstEnd,     /* the first frame's present returned */
  kSlots
};

static volatile uint64_t* Slots;

static uint64_t Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

static void Stamp(int slot) {
  if (Slots && !Slots[slot]) Slots[slot] = Now();
}

__attribute__((constructor)) static void Open(void) {
  const uint64_t loaded = Now();
  const char* name = getenv("FRAME_TIMES_FILE");
  if (!name) return;
  const int fd = open(name, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  void* map = mmap(NULL, kSlots * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return;
  Slots = map;
  Slots[kLoaded] = loaded;
}

#define REAL(name, type) \
  static __typeof__(type) real; \
  if (!real) real = (__typeof__(type))dlsym(RTLD_NEXT, name)

int SDL_Init(uint32_t flags) {
  REAL("SDL_Init", int (*)(uint32_t));
  Stamp(kInitStart);
  const int result = real(flags);
  Stamp(kInitEnd);
  return result;
}

void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, uint32_t flags) {
  REAL("SDL_CreateWindow", void* (*)(const char*, int, int, int, int, uint32_t));
  void* window = real(title, x, y, w, h, flags);
  Stamp(kWindowMade);
  return window;
}

void* SDL_GetWindowSurface(void* window) {
  REAL("SDL_GetWindowSurface", void* (*)(void*));
  void* surface = real(window);
  Stamp(kSurface);
  return surface;
}

int SDL_PushEvent(void* event) {
  REAL("SDL_PushEvent", int (*)(void*));
  const uint32_t kUserEvent = 0x8000;
  if (*(const uint32_t*)event == kUserEvent) Stamp(kPosted);
  return real(event);
}

void SDL_ShowWindow(void* window) {
  REAL("SDL_ShowWindow", void (*)(void*));
  Stamp(kShown);
  real(window);
}

static void Presenting(void) { Stamp(kFirstStart); }
static void Presented(void) { Stamp(kFirstEnd); }

void SDL_RenderPresent(void* renderer) {
  REAL("SDL_RenderPresent", void (*)(void*));
  Presenting();
  real(renderer);
  Presented();
}

int SDL_UpdateWindowSurface(void* window) {
  REAL("SDL_UpdateWindowSurface", int (*)(void*));
  Presenting();
  const int result = real(window);
  Presented();
  return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  REAL("SDL_UpdateWindowSurfaceRects", int (*)(void*, const void*, int));
  Presenting();
  const int result = real(window, rects, count);
  Presented();
  return result;
}
