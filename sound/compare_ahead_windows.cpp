// On Windows a comparing save holds the bytes against the file there on a
// thread of its own, through a pipe: no handle compares ahead.
#include "compare_ahead.h"

int ComparesAhead(HANDLE, unsigned long long *) { return 0; }

int ExistingHoldsAt(HANDLE, unsigned long long, const void *, size_t) { return 0; }

int TakeHeldBytes(HANDLE, unsigned long long, size_t) { return 0; }
