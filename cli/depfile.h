// The dependency file of --depfile: one rule in the syntax of Make, as
// compilers write theirs with -MD, naming the output and every file read to
// make it, so that Make, Ninja and CMake run the command again when any of
// them changes.
#ifndef QUENDREL_CLI_DEPFILE_H
#define QUENDREL_CLI_DEPFILE_H

#include <stdio.h>

#include <string>
#include <vector>

// A path as a word of a Make rule: a space or tab after a backslash and
// itself escaped with one ('\ '), '#' as '\#', '$' as '$$'.
std::string DepfileWord(const std::string &path);

// "OUTPUT: \" and one input a line, the last without the backslash.
std::string DepfileText(const std::string &output, const std::vector<std::string> &inputs);

// Saves the dependency file at path; prints the message and returns
// CLI_EXIT_FILE when it cannot, CLI_EXIT_OK when it is saved.
int SaveDepfile(const char *path, const std::string &output, const std::vector<std::string> &inputs, FILE *err);

#endif
