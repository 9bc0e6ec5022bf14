// The command line of quendrel-cli dispatched to its commands.
#include "cli_commands.h"

#include <string.h>

#include <string>
#include <vector>

#include "bank_command.h"
#include "c_source_writer.h"
#include "cli_help.h"
#include "cli_options.h"
#include "depfile.h"
#include "export_command.h"
#include "export_jobs.h"
#include "info_command.h"
#include "source_date.h"

#ifndef QUENDREL_VERSION
#define QUENDREL_VERSION "1.0.0"
#endif

namespace {

// The export and its --stamp (the export saves its dependency file with its
// outputs, the bank its own): a name the rule cannot hold is refused before
// anything is written.
int RunExportWithDepfile(const CliOptions *options, FILE *err) {
  std::string target;
  std::vector<std::string> inputs;
  ExportDepfileNames(options, &target, &inputs);
  if (options->DepfilePath && CheckDepfileNames(target, inputs, err) != CLI_EXIT_OK) return CLI_EXIT_USAGE;
  int result = RunExport(options, err);
  if (result == CLI_EXIT_OK && options->StampPath) result = SaveStamp(options->StampPath, err);
  return result;
}

}  // namespace

int RunCli(int argc, char **argv, const char *sourceDateEpoch, FILE *out, FILE *err) {
  CliOptions options;
  char error[ERROR_TEXT_CAPACITY];
  switch (ParseCliOptions(argc, argv, &options, error)) {
    case CLI_PARSE_HELP:
      fputs(CliHelpText(), out);
      return CLI_EXIT_OK;
    case CLI_PARSE_VERSION:
      fprintf(out, "%s %s\n", CLI_PROGRAM_NAME, QUENDREL_VERSION);
      return CLI_EXIT_OK;
    case CLI_PARSE_ERROR:
      return UsageError(err, error);
    default:
      break;
  }
  if (options.Command == CLI_COMMAND_INFO) return RunInfo(&options, out, err);
  if (options.Command == CLI_COMMAND_C || options.Command == CLI_COMMAND_BANK || options.Command == CLI_COMMAND_BIN) {
    if (!UseSourceDateEpoch(sourceDateEpoch, error)) return UsageError(err, error);
  }
  ExportWithoutDate = options.NoDate;
  int result = options.Command == CLI_COMMAND_BANK ? RunBank(&options, 0, err) : RunExportWithDepfile(&options, err);
  ExportWithoutDate = 0;
  UseLocalTime();
  return result;
}
