// Tests only, not on Windows: a shell command run to its end with what it
// printed captured, and whether the shell finds a tool (the tests that build
// and run the written C with the host's and the chips' toolchains skip where
// one is missing).
#ifndef QUENDREL_SOUND_TESTING_SHELL_COMMAND_H
#define QUENDREL_SOUND_TESTING_SHELL_COMMAND_H

#ifndef _WIN32
#include <string>

// Runs a shell command: its status as pclose gives it (-1 when it could not
// be started), what it printed (standard error too) in *output.
int RunShell(const std::string &command, std::string *output);
// Nonzero when the shell finds the tool.
int HaveTool(const char *tool);
#endif

#endif
