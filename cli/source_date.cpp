// SOURCE_DATE_EPOCH for the C writer's clock.
#include "source_date.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "c_source_writer.h"

namespace {

struct tm FixedTime;  // the moment SOURCE_DATE_EPOCH gives, broken down in UTC

int FixedClock(struct tm *when) {
  *when = FixedTime;
  return 1;
}

}  // namespace

int UseSourceDateEpoch(const char *value, char *error) {
  error[0] = '\0';
  if (!value || !*value) {
    UseLocalTime();
    return 1;
  }
  // Digits only: no sign, no spaces, no fraction. Nineteen digits or more
  // would overflow before the date check below could refuse them.
  long long seconds = 0;
  size_t length = strlen(value);
  int digitsOnly = length < 19;
  for (size_t i = 0; digitsOnly && i < length; ++i) {
    if (value[i] < '0' || value[i] > '9') digitsOnly = 0;
    else seconds = seconds * 10 + (value[i] - '0');
  }
  if (!digitsOnly) {
    snprintf(error, ERROR_TEXT_CAPACITY,
             "SOURCE_DATE_EPOCH must be a whole number of seconds since 1970-01-01, not '%.64s'", value);
    return 0;
  }
  time_t moment = (time_t)seconds;
  struct tm *broken = (long long)moment == seconds ? gmtime(&moment) : 0;
  if (!broken) {
    snprintf(error, ERROR_TEXT_CAPACITY, "SOURCE_DATE_EPOCH %.64s is beyond the dates this system can write",
             value);
    return 0;
  }
  FixedTime = *broken;
  ExportClock = FixedClock;
  return 1;
}

void UseLocalTime(void) { ExportClock = 0; }
