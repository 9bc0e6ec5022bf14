// The temporary files of the saves under way: their names, and the list a
// program being interrupted removes them from (RemovePendingSaveFiles in
// safe_save.h). Used by the two SaveFileSafely of Linux and Windows only.
#ifndef QUENDREL_SOUND_SAVE_TEMP_FILES_H
#define QUENDREL_SOUND_SAVE_TEMP_FILES_H

#include <stddef.h>

// Characters of a pending file's path, its terminator included.
constexpr size_t SAVE_TEMP_PATH_CAPACITY = 4096;

// The temporary name of a save of target (a full path, or one the save
// resolved): "<target>.quendrel-XXXXXX.tmp" into path (capacity characters),
// so that one left behind by a program killed outright says what it was
// for. seed differs from process to process (the process id and the time);
// the six characters differ at every call. The target's last component is
// cut to keep the name within nameLimit characters. 0 when the result does
// not fit capacity.
int MakeSaveTempName(char *path, size_t capacity, const char *target, size_t nameLimit,
                     unsigned long long seed);

// Puts the temporary file at path on the list: -1 when the list is full or
// the path too long (the file is then not removed on an interruption, and
// the save goes on), else its slot for ReleaseSaveTempFile.
int HoldSaveTempFile(const char *path);
// Takes the slot off the list (-1: nothing).
void ReleaseSaveTempFile(int slot);

// Nonzero when the two files can be read and hold the same bytes: the new
// file of a save that leaves an unchanged target as it is.
int SaveFilesHoldSameBytes(const char *first, const char *second);

#endif
