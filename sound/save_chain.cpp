// Files saved as one chain: each save the next of the one before.
#include "save_chain.h"

#include <stdio.h>

namespace {

struct ChainRun {
  const SaveChainFile *Files;
  int Count;
  SaveChainMode Mode;
  int Next;      // the file the next link saves
  int Failed;    // the first file that failed, or Count
  char Reason[ERROR_TEXT_CAPACITY];
};

int SaveRest(void *context) {
  ChainRun *run = (ChainRun *)context;
  if (run->Next == run->Count) return 1;
  const int index = run->Next++;
  const SaveChainFile &file = run->Files[index];
  char reason[ERROR_TEXT_CAPACITY];
  const int saved = run->Mode == SAVE_CHAIN_IF_CHANGED
                        ? SaveFileBeforeNext(file.Path, file.Writer, file.Context, SaveRest, run, reason, nullptr)
                        : SaveFileSafelyBeforeNext(file.Path, file.Writer, file.Context, SaveRest, run, reason);
  // The files after a failed one give up with no reason of their own.
  if (!saved && run->Failed == run->Count) {
    run->Failed = index;
    snprintf(run->Reason, sizeof run->Reason, "%s", reason);
  }
  return saved;
}

}  // namespace

int SaveFileChain(const SaveChainFile *files, int count, SaveChainMode mode, char *reason) {
  ChainRun run;
  run.Files = files;
  run.Count = count;
  run.Mode = mode;
  run.Next = 0;
  run.Failed = count;
  run.Reason[0] = '\0';
  SaveRest(&run);
  if (reason) snprintf(reason, ERROR_TEXT_CAPACITY, "%s", run.Failed == count ? "" : run.Reason);
  return run.Failed;
}
