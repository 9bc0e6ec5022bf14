// The table of guarded views.
#include "guarded_views.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "cli_options.h"
#include "process_guards.h"

namespace {

// Keeps a fixed table that a fault handler can search without a lock. Taken reserves a slot among
// threads that add views, while Start shows it to readers, so the other fields are filled in
// between and Start is stored last. Removal runs in reverse: Start is cleared before Taken, or it
// could wipe the view of the slot's next owner.
struct GuardedView {
  std::atomic<int> Taken;            // 1 while a thread holds the slot
  std::atomic<const char *> Start;   // the view once its fields are set; null while not guarded
  size_t Length;                     // bytes of the view
  char Text[4200];                   // what a fault prints
  size_t TextLength;
};

GuardedView Views[GUARDED_VIEW_SLOTS];

}  // namespace

int AddGuardedView(const void *view, size_t length, const char *path, const char *lineEnd) {
  for (GuardedView &slot : Views) {
    // A failed exchange overwrites expected, so it is set afresh for each slot.
    int expected = 0;
    if (!slot.Taken.compare_exchange_strong(expected, 1)) continue;
    int size = snprintf(slot.Text, sizeof slot.Text, "%s: %.4000s: %s%s", CLI_PROGRAM_NAME, path,
                        CLI_INPUT_CHANGED_TEXT, lineEnd);
    // When the text is cut, snprintf returns the length it wanted, so the length kept is measured
    // instead.
    slot.TextLength = size > 0 && (size_t)size < sizeof slot.Text ? (size_t)size : strlen(slot.Text);
    slot.Length = length;
    slot.Start.store((const char *)view, std::memory_order_release);
    return 1;
  }
  return 0;
}

void RemoveGuardedView(const void *view) {
  for (GuardedView &slot : Views) {
    if (slot.Taken.load() && slot.Start.load(std::memory_order_acquire) == view) {
      slot.Start.store(nullptr, std::memory_order_release);
      slot.Taken.store(0);
      return;
    }
  }
}

const char *GuardedViewText(const void *address, size_t *length) {
  const char *at = (const char *)address;
  for (GuardedView &slot : Views) {
    const char *start = slot.Start.load(std::memory_order_acquire);
    if (start && at >= start && at < start + slot.Length) {
      *length = slot.TextLength;
      return slot.Text;
    }
  }
  return nullptr;
}
