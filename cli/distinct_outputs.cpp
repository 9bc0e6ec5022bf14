// Outputs that are the input, or one another.
#include "distinct_outputs.h"

#include <string.h>

#include "cli_errors.h"
#include "safe_save.h"

// Compares the named paths in pairs and stops at the first pair that is one file, so a command
// line with several clashes gets one message. A clash is printed as a usage error and gives 0,
// which RunExport turns into CLI_EXIT_USAGE before it calls ReadOriginal. A null path drops out of
// its comparisons.
int OutputsAreOtherFiles(const CliOptions *options, FILE *err) {
  // Null means standard input below: with no path to compare, the outputs are checked through
  // IsStandardInputFile instead.
  const char *input = strcmp(options->InputPath, "-") == 0 ? nullptr : options->InputPath;
  // With "-o -" the output is null, and just the header and decoder are checked.
  const char *output = strcmp(options->OutputPath, "-") == 0 ? nullptr : options->OutputPath;
  const char *header = options->HeaderPath;
  const char *decoder = options->DecoderPath;
  char text[ERROR_TEXT_CAPACITY];
  // Standard input redirected from a file ("< in.wav") reads that file.
  const char *fromInput = "the input file, read from standard input";
  if (input && output && IsSameFile(input, output)) {
    snprintf(text, sizeof text, "the output %s is the input file %s", output, input);
  } else if (input && header && IsSameFile(input, header)) {
    snprintf(text, sizeof text, "the header %s is the input file %s", header, input);
  } else if (!input && output && IsStandardInputFile(output)) {
    snprintf(text, sizeof text, "the output %s is %s", output, fromInput);
  } else if (!input && header && IsStandardInputFile(header)) {
    // Two outputs may not exist yet, so their save targets are compared.
    snprintf(text, sizeof text, "the header %s is %s", header, fromInput);
  } else if (output && header && IsSameSaveTarget(output, header)) {
    snprintf(text, sizeof text, "the header %s is the C file %s", header, output);
  } else if (input && decoder && IsSameFile(input, decoder)) {
    snprintf(text, sizeof text, "the decoder header %s is the input file %s", decoder, input);
  } else if (!input && decoder && IsStandardInputFile(decoder)) {
    snprintf(text, sizeof text, "the decoder header %s is %s", decoder, fromInput);
  } else if (output && decoder && IsSameSaveTarget(output, decoder)) {
    snprintf(text, sizeof text, "the decoder header %s is the C file %s", decoder, output);
  } else if (header && decoder && IsSameSaveTarget(header, decoder)) {
    snprintf(text, sizeof text, "the decoder header %s is the header %s", decoder, header);
  } else {
    // Leaves before UsageError, since no branch has filled text.
    return 1;
  }
  UsageError(err, text);
  return 0;
}
