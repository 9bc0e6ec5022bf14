// Several files saved as one, each through the safe save: every file is
// written whole and flushed to the disk before any takes its place, and
// then they take their places one rename after another, the last of the
// list first and the first last. A file that cannot be written (its folder
// missing, read-only, a file where its folder should be, a full disk)
// replaces none of them; only an interruption or a failed rename between
// the renames parts them.
#ifndef QUENDREL_SOUND_SAVE_CHAIN_H
#define QUENDREL_SOUND_SAVE_CHAIN_H

#include "safe_save.h"

// One file of a chain.
typedef struct SaveChainFile {
  LPCSTR Path;        // the target
  SaveWriter Writer;  // writes its whole new file
  void *Context;      // the writer's
} SaveChainFile;

// How each file of a chain is saved.
enum SaveChainMode {
  SAVE_CHAIN_REPLACE = 0,     // as SaveFileSafely: every file written anew
  SAVE_CHAIN_IF_CHANGED = 1   // as SaveFileIfChanged: a file that would not change keeps its time stamps
};

// Saves files[0] to files[count - 1] as one. Returns count when every file
// is in its place; otherwise the index of the file that failed (the first
// to fail, where the others then give up), its reason in reason
// (ERROR_TEXT_CAPACITY characters, or null) as SaveFileSafely gives it.
int SaveFileChain(const SaveChainFile *files, int count, SaveChainMode mode, char *reason);

#endif
