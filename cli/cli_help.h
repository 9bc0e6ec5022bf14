// The help text of quendrel-cli.
#ifndef QUENDREL_CLI_CLI_HELP_H
#define QUENDREL_CLI_CLI_HELP_H

// The text of --help.
const char *CliHelpText(void);

#endif
