// quendrel-cli as a function: parses the command line, reads the file with
// the program's reader, mixes it with the program's mixer and writes it with
// the program's writers. Messages go to err as "quendrel-cli: FILE: text".
#ifndef QUENDREL_CLI_CLI_COMMANDS_H
#define QUENDREL_CLI_CLI_COMMANDS_H

#include <stdio.h>

#include "cli_options.h"
#include "encoded_sound.h"

// Exit codes.
#define CLI_EXIT_OK 0
#define CLI_EXIT_FILE 1   // input unreadable or refused, a request the file does not allow,
                          // or output not written
#define CLI_EXIT_USAGE 2  // arguments wrong whatever the file

// Prints "quendrel-cli: text" and the pointer to --help; returns CLI_EXIT_USAGE.
int UsageError(FILE *err, const char *text);
// Prints "quendrel-cli: PATH: text"; returns CLI_EXIT_FILE.
int FileError(FILE *err, const char *path, const char *text);
// Prints "quendrel-cli: could not write PATH[: reason]"; returns CLI_EXIT_FILE.
int WriteError(FILE *err, const char *path, const char *reason);

// Converts the sound of a c command line as its target's C file holds it:
// read, mixed, taken through the chain and encoded (generic when no target
// is given). 0 with the messages printed; encoded is then empty. Any number
// of conversions may run at once on different threads, each with its own err.
int ConvertSoundForTarget(const CliOptions *options, EncodedSound *encoded, FILE *err);

// The bank command: the sounds of the manifest converted on threads threads
// (0: one for each processor) and written as one C unit.
int RunBank(const CliOptions *options, unsigned threads, FILE *err);

// sourceDateEpoch is the value of SOURCE_DATE_EPOCH, null when it is not set.
int RunCli(int argc, char **argv, const char *sourceDateEpoch, FILE *out, FILE *err);

#endif
