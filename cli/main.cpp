// quendrel-cli: the window's WAV to C conversion for build pipelines.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "cli_commands.h"
#include "console_text.h"
#include "process_guards.h"

#ifdef _WIN32
#include "file_names.h"
#endif

namespace {

int RunMain(int argc, char **argv, const char *sourceDateEpoch) {
  GuardInterruptedSaves();
  int result = RunCli(argc, argv, sourceDateEpoch, stdout, stderr);
  if (fflush(stdout) != 0 && result == CLI_EXIT_OK) {
    PrintText(stderr, "quendrel-cli: could not write to standard output\n");
    result = CLI_EXIT_FILE;
  }
  return result;
}

}  // namespace

#ifdef _WIN32
// The arguments as the system holds them, in UTF-8: the ANSI ones would
// have every name outside the system's code page spelt by best fit.
int wmain(int argc, wchar_t **wideArguments) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8Text(wideArguments[i]));
  std::vector<char *> argv;
  for (std::string &argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  const wchar_t *epoch = _wgetenv(L"SOURCE_DATE_EPOCH");
  const std::string sourceDateEpoch = epoch ? Utf8Text(epoch) : std::string();
  return RunMain(argc, argv.data(), epoch ? sourceDateEpoch.c_str() : nullptr);
}
#else
int main(int argc, char **argv) { return RunMain(argc, argv, getenv("SOURCE_DATE_EPOCH")); }
#endif
