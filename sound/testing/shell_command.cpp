// Tests only: shell commands run through popen.
#include "shell_command.h"

#ifndef _WIN32
#include <stdio.h>

int RunShell(const std::string &command, std::string *output) {
  output->clear();
  FILE *pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char block[4096];
  // Reading to the end before pclose keeps a command with much output from blocking on a full
  // pipe.
  size_t got;
  while ((got = fread(block, 1, sizeof block, pipe)) > 0) output->append(block, got);
  return pclose(pipe);
}

int HaveTool(const char *tool) {
  // The output is dropped; only the exit status counts.
  std::string output;
  return RunShell(std::string("command -v ") + tool, &output) == 0;
}
#endif
