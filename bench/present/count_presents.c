/* Preloaded into the intro by present_bench.py: counts the frames the
 * window presents (SDL_RenderPresent, SDL_UpdateWindowSurface and
 * SDL_UpdateWindowSurfaceRects calls) in
 * a shared counter file named by PRESENT_COUNT_FILE, so a program built
 * without any counting of its own can be measured the same way. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static volatile uint64_t* Counter;

static void Open(void) {
  const char* name = getenv("PRESENT_COUNT_FILE");
  if (!name) return;
  const int fd = open(name, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  void* map = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map != MAP_FAILED) Counter = map;
}

static void Count(void) {
  static int opened;
  if (!opened) {
    opened = 1;
    Open();
  }
  if (Counter) __atomic_add_fetch(Counter, 1, __ATOMIC_RELAXED);
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  Count();
  real(renderer);
}

int SDL_UpdateWindowSurface(void* window) {
  static int (*real)(void*);
  if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  Count();
  return real(window);
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static int (*real)(void*, const void*, int);
  if (!real) real = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  Count();
  return real(window, rects, count);
}
