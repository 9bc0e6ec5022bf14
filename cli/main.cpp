// quendrel-cli: the window's WAV to C conversion for build pipelines.
#include <stdio.h>
#include <stdlib.h>

#include "cli_commands.h"
#include "process_guards.h"

int main(int argc, char **argv) {
  GuardInterruptedSaves();
  int result = RunCli(argc, argv, getenv("SOURCE_DATE_EPOCH"), stdout, stderr);
  if (fflush(stdout) != 0 && result == CLI_EXIT_OK) {
    fprintf(stderr, "quendrel-cli: could not write to standard output\n");
    result = CLI_EXIT_FILE;
  }
  return result;
}
