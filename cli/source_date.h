// The time written in the C header's date line. By default the current local
// time; a build sets SOURCE_DATE_EPOCH (seconds since 1970-01-01 00:00 UTC)
// to get the same bytes on every run, and then that moment is written in UTC,
// whatever the machine's time zone.
#ifndef QUENDREL_CLI_SOURCE_DATE_H
#define QUENDREL_CLI_SOURCE_DATE_H

#include "cli_options.h"

// Sets the C writer's clock from the variable's value: null (not set) or an
// empty value keeps the local time. 0, with the reason in the error text
// (ERROR_TEXT_CAPACITY characters), when the value is not a decimal number
// of seconds that the C library can turn into a date.
int UseSourceDateEpoch(const char *value, char *error);

// Back to the local time.
void UseLocalTime(void);

#endif
