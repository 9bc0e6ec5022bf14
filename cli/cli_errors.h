// How quendrel-cli ends: its exit codes and the messages it prints on
// standard error, each "quendrel-cli: ..." on a line of its own.
#ifndef QUENDREL_CLI_CLI_ERRORS_H
#define QUENDREL_CLI_CLI_ERRORS_H

#include <stdio.h>

// Exit codes.
#define CLI_EXIT_OK 0
#define CLI_EXIT_FILE 1   // input unreadable or refused, a request the file does not allow,
                          // or output not written
#define CLI_EXIT_USAGE 2  // arguments wrong whatever the file

// Prints "quendrel-cli: text" and the pointer to --help; returns CLI_EXIT_USAGE.
int UsageError(FILE *err, const char *text);
// The PATH of these messages is shortened as ShortenedText shortens it: a
// manifest's line may name a path of megabytes.

// Prints "quendrel-cli: PATH: text"; returns CLI_EXIT_FILE.
int FileError(FILE *err, const char *path, const char *text);
// Prints "quendrel-cli: PATH: text" as a warning: the run goes on.
void FileWarning(FILE *err, const char *path, const char *text);
// Prints "quendrel-cli: could not write PATH[: reason]"; returns CLI_EXIT_FILE.
int WriteError(FILE *err, const char *path, const char *reason);

#endif
