// Command-line parsing: what is accepted, and the usage errors with their
// messages and exit code.
#include "cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_test_files.h"

namespace {

struct UsageCase {
  std::vector<std::string> Args;
  const char *Message;
};

TEST(CliOptionsTest, BadArgumentsAreUsageErrors) {
  const UsageCase cases[] = {
      {{}, "missing command (info, c or wav)"},
      {{"convert", "a.wav"}, "unknown command 'convert' (expected info, c or wav)"},
      {{"info"}, "missing input file"},
      {{"info", "a.wav", "b.wav"}, "unexpected argument 'b.wav' (one input file per run)"},
      {{"c", "a.wav"}, "the c command needs an output file (-o PATH)"},
      {{"wav", "a.wav", "-o"}, "--output needs a value"},
      {{"c", "a.wav", "--output="}, "--output: the output path is empty"},
      {{"c", "a.wav", "-o", "x.c", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"c", "a.wav", "-o", "x.c", "-x"}, "unknown option '-x'"},
      {{"c", "a.wav", "-o", "x.c", "--signed=yes"}, "--signed takes no value"},
      {{"c", "a.wav", "-o", "x.c", "--bits", "12"}, "--bits: the mix has 8 or 16 bits, not '12'"},
      {{"c", "a.wav", "-o", "x.c", "--fader", "8=50"}, "--fader: strip numbers run from 0 to 7 in '8=50'"},
      {{"c", "a.wav", "-o", "x.c", "--fader=0=101"},
       "--fader: the position must be a whole number from 0 to 100 in '0=101'"},
      {{"c", "a.wav", "-o", "x.c", "--fader", "0=-5"},
       "--fader: the position must be a whole number from 0 to 100 in '0=-5'"},
      {{"c", "a.wav", "-o", "x.c", "--route", "1=1"}, "--route: expected STRIP=IN:OUT with channel numbers, not '1=1'"},
      {{"c", "a.wav", "-o", "x.c", "--first", "-1"}, "--first: expected a frame number, not '-1'"},
      {{"c", "a.wav", "-o", "x.c", "--last", "99999999999"}, "--last: expected a frame number, not '99999999999'"},
      {{"c", "a.wav", "-o", "x.c", "--first", "5", "--last", "4"}, "--first 5 lies after --last 4"},
      {{"wav", "a.wav", "-o", "x.wav", "--signed"}, "--signed does not apply to the wav command (it saves the whole mix)"},
      {{"wav", "a.wav", "-o", "x.wav", "--last", "3"}, "--last does not apply to the wav command (it saves the whole mix)"},
      {{"info", "a.wav", "--stereo"}, "--stereo does not apply to the info command"},
      {{"info", "a.wav", "-o", "x.c"}, "--output does not apply to the info command"},
      {{"c", "a.wav", "-o", "x.c", "--name", "2beep"},
       "--name: '2beep' is not a C identifier (letters, digits and '_', not a digit first, not a keyword, at "
       "most 63 characters)"},
      {{"c", "a.wav", "-o", "x.c", "--name=beep-2"},
       "--name: 'beep-2' is not a C identifier (letters, digits and '_', not a digit first, not a keyword, at "
       "most 63 characters)"},
      {{"c", "a.wav", "-o", "x.c", "--name", "static"},
       "--name: 'static' is not a C identifier (letters, digits and '_', not a digit first, not a keyword, at "
       "most 63 characters)"},
      {{"c", "a.wav", "-o", "x.c", "--name="},
       "--name: '' is not a C identifier (letters, digits and '_', not a digit first, not a keyword, at most "
       "63 characters)"},
      {{"c", "a.wav", "-o", "x.c", "--name", std::string(64, 'a')},
       "--name: 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' is not a C identifier "
       "(letters, digits and '_', not a digit first, not a keyword, at most 63 characters)"},
      {{"c", "a.wav", "-o", "x.c", "--name"}, "--name needs a value"},
      {{"c", "a.wav", "-o", "x.c", "--stdint=1"}, "--stdint takes no value"},
      {{"c", "a.wav", "-o", "x.c", "--header", "x.c"}, "--header: the header and the C file must be different files"},
      {{"c", "a.wav", "-o", "x.c", "--header="}, "--header: the header path is empty"},
      {{"c", "a.wav", "-o", "x.c", "--header", "-"}, "--header: the header cannot go to standard output; name a file"},
      {{"wav", "a.wav", "-o", "x.wav", "--stdint"}, "--stdint does not apply to the wav command (it saves the whole mix)"},
      {{"wav", "a.wav", "-o", "x.wav", "--header", "x.h"},
       "--header does not apply to the wav command (it saves the whole mix)"},
      {{"info", "a.wav", "--const"}, "--const does not apply to the info command"},
      {{"info", "a.wav", "--name", "beep"}, "--name does not apply to the info command"},
  };
  for (const UsageCase &c : cases) {
    CliRun run = RunQuendrelCli(c.Args);
    std::string expected = std::string("quendrel-cli: ") + c.Message +
                           "\nTry 'quendrel-cli --help' for more information.\n";
    EXPECT_EQ(CLI_EXIT_USAGE, run.Code) << c.Message;
    EXPECT_EQ(expected, run.Err);
    EXPECT_EQ("", run.Out) << c.Message;
  }
}

TEST(CliOptionsTest, HelpAndVersionGoToStandardOutput) {
  const std::vector<std::string> helps[] = {{"--help"}, {"-h"}, {"c", "a.wav", "--help"}};
  for (const std::vector<std::string> &args : helps) {
    CliRun run = RunQuendrelCli(args);
    EXPECT_EQ(CLI_EXIT_OK, run.Code);
    EXPECT_EQ(0u, run.Out.find("Usage: quendrel-cli info FILE\n"));
    EXPECT_EQ("", run.Err);
  }
  CliRun version = RunQuendrelCli({"--version"});
  EXPECT_EQ(CLI_EXIT_OK, version.Code);
  EXPECT_EQ("quendrel-cli 1.0.0\n", version.Out);
  EXPECT_EQ("", version.Err);
}

// The options point into args, which the caller keeps.
int Parse(std::vector<std::string> &args, CliOptions *options) {
  args.insert(args.begin(), "quendrel-cli");
  std::vector<char *> argv;
  for (std::string &arg : args) argv.push_back(&arg[0]);
  char error[CLI_ERROR_CAPACITY];
  return ParseCliOptions((int)argv.size(), argv.data(), options, error);
}

TEST(CliOptionsTest, OptionsAndOperandsInAnyOrder) {
  CliOptions options;
  std::vector<std::string> mixed = {"-oout.c", "--stereo", "c",     "--bits=16",  "--mono", "in.wav",
                                    "--fader", "1=30",     "--route=1=0:1", "--separate", "--last", "9"};
  ASSERT_EQ(CLI_PARSE_RUN, Parse(mixed, &options));
  EXPECT_EQ(CLI_COMMAND_C, options.Command);
  EXPECT_STREQ("in.wav", options.InputPath);
  EXPECT_STREQ("out.c", options.OutputPath);
  EXPECT_EQ(1, options.Channels);  // the last of --stereo and --mono counts
  EXPECT_EQ(16, options.Bits);
  EXPECT_TRUE(options.FaderGiven[1] && !options.FaderGiven[0]);
  EXPECT_EQ(30, options.FaderPos[1]);
  EXPECT_TRUE(options.RouteGiven[1]);
  EXPECT_EQ(0, options.RouteIn[1]);
  EXPECT_EQ(1, options.RouteOut[1]);
  EXPECT_TRUE(options.Separate && !options.Signed);
  EXPECT_TRUE(options.LastGiven && !options.FirstGiven);
  EXPECT_EQ(9, options.Last);

  // After "--" an argument that looks like an option is a file name.
  std::vector<std::string> ended = {"wav", "--output", "x.wav", "--", "-odd.wav"};
  ASSERT_EQ(CLI_PARSE_RUN, Parse(ended, &options));
  EXPECT_STREQ("-odd.wav", options.InputPath);
  EXPECT_STREQ("x.wav", options.OutputPath);
}

}  // namespace
