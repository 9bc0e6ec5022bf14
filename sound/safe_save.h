// Saving a file so that a failed save never destroys the file it replaces.
// The window's two save commands and quendrel-cli's outputs all save
// through SaveFileSafely:
// - A regular file (or none yet) is written whole under a temporary name in
//   the target's own folder, flushed to the disk and closed, and only then
//   moved over the target in one step. The new file keeps the old one's
//   permissions (and its owner, where the process may set it). On any
//   failure the temporary file is removed and the target is as it was.
//   The temporary file is named after the target, "<name>.quendrel-XXXXXX.tmp"
//   beside it, so that one left by a program killed outright is known.
// - Saving over a file with several hard links gives the named path the new
//   file; the other names keep the old contents.
// - A symbolic link is followed: the file it points to is replaced, and the
//   link stays a link.
// - A target that exists and is not a regular file (a device, a FIFO, a
//   pipe) is written to directly: there is nothing to replace.
#ifndef QUENDREL_SOUND_SAFE_SAVE_H
#define QUENDREL_SOUND_SAFE_SAVE_H

#include "error_text.h"
#include "kernel.h"

// Writes the whole file into file, which is open for writing; path is the
// target as the caller named it (not the temporary file), for a writer whose
// text names its file. Nonzero when every byte was written.
typedef int (*SaveWriter)(HANDLE file, LPCSTR path, void *context);

// Saves path with writer: nonzero when path now holds the whole new file.
// On 0, reason (ERROR_TEXT_CAPACITY characters, or null) holds the system's
// text for what failed ("No space left on device"), or "" when the system
// gave none (the writer refused its record).
int SaveFileSafely(LPCSTR path, SaveWriter writer, void *context, char *reason);

// SaveFileSafely, except that a regular file already holding the very bytes
// the writer gives is left as it is, its time stamps too: the bytes are held
// against it as they come, and nothing is written, nor any temporary file
// made, before the first that differs. A build then sees nothing changed. *unchanged (when not null) is
// 1 when that happened, 0 when the file was written.
int SaveFileIfChanged(LPCSTR path, SaveWriter writer, void *context, char *reason, int *unchanged);

// What a save calls once its new file is ready to take the target's place,
// for saving several files as one: nonzero lets the save go on.
typedef int (*SaveNext)(void *context);

// SaveFileIfChanged, which calls next (when not null) once the new file is
// written whole, flushed to the disk and closed, or found to hold the
// target's very bytes, and before it takes the target's place; when next
// returns 0 the new file is removed and the target left as it was (reason
// is then ""). Files saved as a chain, each save the next of the one before,
// are all on the disk before the first of them takes its place, and then
// take their places last to first, one rename after another: an
// interruption between the renames is the only way to part them.
int SaveFileBeforeNext(LPCSTR path, SaveWriter writer, void *context, SaveNext next, void *nextContext,
                       char *reason, int *unchanged);

// SaveFileBeforeNext for SaveFileSafely: the new file takes the target's
// place even when it holds the target's very bytes.
int SaveFileSafelyBeforeNext(LPCSTR path, SaveWriter writer, void *context, SaveNext next, void *nextContext,
                             char *reason);

// The system's text for the last failure of a kernel call (GetLastError), as
// SaveFileSafely gives its reasons: ERROR_TEXT_CAPACITY characters, "" when
// the system gave none.
void LastErrorReason(char *reason);

// Removes the temporary files of the saves under way, for a program being
// interrupted (SIGINT, SIGTERM, SIGHUP; Ctrl+C or a closed console on
// Windows). It only deletes paths prepared beforehand: safe in a signal
// handler and in a console control handler's thread.
void RemovePendingSaveFiles(void);

// Nonzero when both paths name one existing file, however each names it
// (another spelling, a link): the same device and inode, or on Windows the
// same volume and file index.
int IsSameFile(LPCSTR first, LPCSTR second);

// Nonzero when saving to both paths would write one file: IsSameFile where
// both exist, and where one is still to be made, the same name in the same
// folder however each is spelt (./y.c, a folder through a link, a link to a
// file to be made; on Windows letter case and / for \).
int IsSameSaveTarget(LPCSTR first, LPCSTR second);

// Nonzero when path names the regular file that standard input reads
// (a shell's "< path").
int IsStandardInputFile(LPCSTR path);

#endif
