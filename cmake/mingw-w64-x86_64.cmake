# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model, for std::thread): cmake -DCMAKE_TOOLCHAIN_FILE=this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(INTRO_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${INTRO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${INTRO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${INTRO_MINGW_PREFIX}-windres)

# Headers and libraries of the target come from its own root only; the
# build's own programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${INTRO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that run on a fresh Windows with nothing installed: the C++
# runtime, libgcc and the thread library linked in, no DLL beside the exe
# but the system's own. No link time in the header, so that the same
# sources make the same programs (and the same zip) wherever they are built.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
