// Device number macros for the Windows build: major() comes with
// posix_seams.h, which every source there includes first.
#pragma once
