// The dependency file of --depfile: one rule in the syntax of Make, as
// compilers write theirs with -MD, naming the output (or the stamp) and
// every file read to make it, so that Make, Ninja and CMake run the command
// again when any of them changes.
#ifndef QUENDREL_CLI_DEPFILE_H
#define QUENDREL_CLI_DEPFILE_H

#include <stdio.h>

#include <string>
#include <vector>

// A path as a word of a Make rule: a space or tab after a backslash and
// itself escaped with one ('\ '), '#' as '\#', '$' as '$$', ':' as '\:'
// (on Windows, a drive's colon as compilers write it, 'C:/').
std::string DepfileWord(const std::string &path);

// Why path cannot be a word of the rule (GNU Make and Ninja read no escape
// for it, or Make would read it as more than a file name: ';' starts a
// recipe, '=' a variable, '|' the order-only files, a newline ends the
// rule), or null when it can. target: the path is the rule's target, where
// '%' makes a pattern.
const char *DepfileRefusal(const std::string &path, bool target);

// "OUTPUT: \" and one input a line, the last without the backslash.
std::string DepfileText(const std::string &output, const std::vector<std::string> &inputs);

// Prints the refusal and returns CLI_EXIT_USAGE when the target or one of
// the inputs cannot be written into the rule; CLI_EXIT_OK when every one
// can. Asked before any file is written.
int CheckDepfileNames(const std::string &target, const std::vector<std::string> &inputs, FILE *err);

// Makes the stamp at path new (an empty file), once every output is in its
// place: a rule whose outputs keep their time when unchanged names it as
// its target. Prints the message and returns CLI_EXIT_FILE when it cannot.
int SaveStamp(const char *path, FILE *err);

#endif
