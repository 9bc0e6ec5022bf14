// What quendrel-cli does when the process is stopped from outside or its
// mapped input goes away under it:
// - Interrupted (Ctrl+C, SIGTERM, SIGHUP; on Windows Ctrl+C, Ctrl+Break or a
//   closed console), it removes the temporary files of the saves under way
//   and then ends as the interruption would have ended it: the targets stay
//   as they were, and nothing is left beside them.
// - A page of the mapped input that cannot be read any more (another program
//   truncated the file: SIGBUS on Linux, an in-page error on Windows, a
//   read access violation under Wine) ends
//   the program with exit 1 and "PROGRAM: FILE: the input file changed while
//   it was read" on standard error, the temporary files removed as above.
//   Only a fault inside the guarded view is taken; any other fault is left
//   to the system.
#ifndef QUENDREL_CLI_PROCESS_GUARDS_H
#define QUENDREL_CLI_PROCESS_GUARDS_H

#include <stddef.h>

// Installs the interruption handlers; an interruption the process was told
// to ignore when it started (nohup) stays ignored.
void GuardInterruptedSaves(void);

// Guards reads of the view of length bytes mapped from the file at path,
// until UnguardMappedInput(view). Threads may guard views of their own at
// once (up to GUARDED_VIEW_SLOTS of them).
void GuardMappedInput(const void *view, size_t length, const char *path);
void UnguardMappedInput(const void *view);

// The message a fault of the guarded view prints.
#define CLI_INPUT_CHANGED_TEXT "the input file changed while it was read"

#endif
