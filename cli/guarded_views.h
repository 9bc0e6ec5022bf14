// The mapped inputs the process guards (process_guards.h): a fixed table of
// views, each with the text a fault inside it prints, that the fault
// handlers read without taking a lock or allocating (safe in a signal
// handler), while the bank's threads add and remove views of their own.
#ifndef QUENDREL_CLI_GUARDED_VIEWS_H
#define QUENDREL_CLI_GUARDED_VIEWS_H

#include <stddef.h>

// Views guarded at once; one more is read unguarded (a fault in it is left
// to the system).
#define GUARDED_VIEW_SLOTS 32

// Adds the view with the text of a fault in it, lineEnd ending the line.
// 0 when every slot is taken.
int AddGuardedView(const void *view, size_t length, const char *path, const char *lineEnd);
// Takes the view off the table (nothing when it is not on it).
void RemoveGuardedView(const void *view);
// The text of the guarded view that holds address, its length in *length;
// null when no guarded view holds it.
const char *GuardedViewText(const void *address, size_t *length);

#endif
