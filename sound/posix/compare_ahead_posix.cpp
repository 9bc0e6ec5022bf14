// On Linux the handle of a comparing save holds the file there open.
#include "compare_ahead.h"

int ComparesAhead(HANDLE file, unsigned long long *place) { return PosixComparingPlace(file, place); }

int ExistingHoldsAt(HANDLE file, unsigned long long offset, const void *bytes, size_t length) {
  return PosixExistingHolds(file, offset, bytes, length);
}

int TakeHeldBytes(HANDLE file, unsigned long long offset, size_t length) {
  return PosixTakeHeldBytes(file, offset, length);
}
