// The writes of a save that compares first (SaveFileIfChanged) held against
// the file there out of order: a writer that makes its bytes in pieces on
// several threads, and knows where each piece goes, compares each piece on
// the thread that made it, and the writes in order then only take the
// pieces found alike, where they would compare every byte on one thread.
// Where the save gives no such handle (on Windows, or once a byte has
// differed) the writes compare as they go, as any other write.
#ifndef QUENDREL_SOUND_COMPARE_AHEAD_H
#define QUENDREL_SOUND_COMPARE_AHEAD_H

#include <stddef.h>

#include "kernel.h"

// Nonzero when file's writes are still held against the file there, with
// the bytes written so far into *place (where the next write goes).
int ComparesAhead(HANDLE file, unsigned long long *place);

// Nonzero when the file there holds length bytes at offset as bytes holds
// them. Any thread may ask, while file is open and ComparesAhead said so.
int ExistingHoldsAt(HANDLE file, unsigned long long offset, const void *bytes, size_t length);

// Takes length bytes that ExistingHoldsAt found alike at offset as written,
// when offset is where the next write goes and nothing has differed;
// otherwise 0, and the bytes are to be written as usual.
int TakeHeldBytes(HANDLE file, unsigned long long offset, size_t length);

#endif
