// The few kernel services the sound core calls: files, global memory, the
// file-name part of a path and the reader's one window call (the title).
// On Windows they come from the system; on Linux from the small POSIX layer
// in sound/posix/, so that the same code runs under the sanitizers, the
// fuzzer and the benchmarks.
#ifndef QUENDREL_SOUND_KERNEL_H
#define QUENDREL_SOUND_KERNEL_H

#ifdef _WIN32
#include <windows.h>
#include <shlwapi.h>
#else
#include "posix/kernel_posix.h"
#endif

#endif
