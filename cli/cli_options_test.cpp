// Command-line parsing: what is accepted, and the usage errors with their
// messages and exit code.
#include "cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_test_files.h"

namespace {

// Checks the command line from both ends. Rejected arguments, help and version run the whole
// command through RunQuendrelCli, which hands back exit code, standard output and standard error
// to compare. Accepted arguments go through Parse straight to ParseCliOptions, and the tests then
// read the filled CliOptions fields. The tests create none of the inputs they name, so a usage
// error has to be found before the input is needed. The message texts are compared in full, so a
// reworded message has to be changed here too.
struct UsageCase {
  // The words after the program name, which RunQuendrelCli puts in front itself; an empty list is
  // thus a run with no arguments at all.
  std::vector<std::string> Args;
  // The part of the error between the "quendrel-cli: " prefix and the hint about --help, without a
  // line end; the loop below adds both.
  const char *Message;
};

// A run reports one error even where a row could earn several, so the rows also fix which check
// wins. For example, info with --target avr alone is refused for --target, but adding --count-code
// makes the target legitimate, and the row that also has --decoder expects the complaint about
// --decoder. Reordering the checks in the parser can therefore break rows whose own option was not
// touched.
TEST(CliOptionsTest, BadArgumentsAreUsageErrors) {
  // Many rows sit just past a limit: --fit 4096M is 4096 * 1048576 = 4294967296, one above the
  // largest budget; the name of 64 letters is one too long; block 258 leaves 2 when divided by 4,
  // and 260 leaves 4 when divided by the 8 of a stereo mix. That stereo row gives --block before
  // --codec and --stereo, so the size can be judged only once all arguments are read. In
  // "--first", "-1" the second word is taken as the value despite its dash, and so is refused as a
  // number rather than as an unknown option.
  const UsageCase cases[] = {
      {{}, "missing command (info, c, wav, bank or bin)"},
      {{"convert", "a.wav"}, "unknown command 'convert' (expected info, c, wav, bank or bin)"},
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
      {{"info", "a.wav", "--separate"}, "--separate does not apply to the info command"},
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
      {{"c", "a.wav", "-o", "x.c", "--name", "class"}, "--name: 'class' is a C++ keyword"},
      {{"c", "a.wav", "-o", "x.c", "--name", "NULL"}, "--name: 'NULL' is a name of <stddef.h>"},
      {{"c", "a.wav", "-o", "x.c", "--name", "PROGMEM"}, "--name: 'PROGMEM' is a name of <avr/pgmspace.h>"},
      {{"c", "a.wav", "-o", "x.c", "--name", "quendrel_decode"}, "--name: 'quendrel_decode' is a name of the decoder header"},
      {{"c", "a.wav", "-o", "x.c", "--name", "quendrel", "--codec", "ulaw"},
       "--name: 'quendrel' gives the descriptor quendrel_sound, a name of the decoder header"},
      {{"bank", "m.txt", "-o", "x.c", "--prefix", "this"}, "--prefix: 'this' is a C++ keyword"},
      {{"c", "a.wav", "-o", "x.c", "--fit", "32K", "--count-code"},
       "--count-code needs --target avr or arm, the part whose code it counts"},
      {{"info", "a.wav", "--count-code", "--target", "generic"},
       "--count-code: --target generic has no figure for the code (its compiler is yours): give --target avr or arm"},
      {{"c", "a.wav", "-o", "x.c", "--target", "avr", "--count-code"},
       "--count-code counts the code into --fit's budget: give --fit BYTES too"},
      {{"info", "a.wav", "--target", "avr"}, "--target does not apply to the info command"},
      {{"info", "a.wav", "--target", "avr", "--decoder", "d.h", "--count-code"},
       "--decoder does not apply to the info command"},
      {{"info", "a.wav", "--count-code", "--target", "arm", "--compare"}, "--count-code does not apply to info --compare"},
      {{"wav", "a.wav", "-o", "x.wav", "--count-code"}, "--count-code does not apply to the wav command"},
      {{"bank", "m.txt", "-o", "x.c", "--count-code"},
       "--count-code does not apply to the bank command (its sounds share one decoder)"},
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
      // The conversion options.
      {{"c", "a.wav", "-o", "x.c", "--trim-silence"}, "--trim-silence needs a value"},
      {{"c", "a.wav", "-o", "x.c", "--trim-silence", "60"},
       "--trim-silence: expected a level in dBFS, 0 or below (such as -60), not '60'"},
      {{"c", "a.wav", "-o", "x.c", "--trim-silence=-6x"},
       "--trim-silence: expected a level in dBFS, 0 or below (such as -60), not '-6x'"},
      {{"c", "a.wav", "-o", "x.c", "--trim-silence", "-inf"},
       "--trim-silence: expected a level in dBFS, 0 or below (such as -60), not '-inf'"},
      {{"c", "a.wav", "-o", "x.c", "--trim-silence", "-."},
       "--trim-silence: expected a level in dBFS, 0 or below (such as -60), not '-.'"},
      {{"c", "a.wav", "-o", "x.c", "--normalize=1"}, "--normalize takes no value"},
      {{"c", "a.wav", "-o", "x.c", "--rate", "999"},
       "--rate: the rate is a whole number of hertz from 1000 to 192000, not '999'"},
      {{"c", "a.wav", "-o", "x.c", "--rate", "192001"},
       "--rate: the rate is a whole number of hertz from 1000 to 192000, not '192001'"},
      {{"c", "a.wav", "-o", "x.c", "--rate", "8000.5"},
       "--rate: the rate is a whole number of hertz from 1000 to 192000, not '8000.5'"},
      {{"wav", "a.wav", "-o", "x.wav", "--rate"}, "--rate needs a value"},
      {{"c", "a.wav", "-o", "x.c", "--dither=on"}, "--dither takes no value"},
      {{"c", "a.wav", "-o", "x.c", "--dither", "--bits", "16"},
       "--dither applies when the result is narrowed to 8 bits, not to --bits 16"},
      {{"c", "a.wav", "-o", "x.c", "--codec", "alaw"}, "--codec: expected pcm, ulaw, ima-adpcm or qoa, not 'alaw'"},
      {{"wav", "a.wav", "-o", "x.wav", "--codec", "qoa"},
       "--codec qoa: a QOA stream has no WAV form (write it with the bin or c command)"},
      {{"bin", "a.wav", "-o", "x.bin", "--decoder", "d.h"},
       "--decoder does not apply to the bin command (the c command writes it)"},
      {{"bin", "a.wav", "-o", "x.bin", "--separate"},
       "--separate does not apply to the bin command (it writes the encoded bytes as one run)"},
      {{"c", "a.wav", "-o", "x.c", "--codec", "ulaw", "--bits", "8"},
       "--bits does not apply to --codec ulaw (it applies to pcm)"},
      {{"c", "a.wav", "-o", "x.c", "--codec", "ima-adpcm", "--signed"},
       "--signed does not apply to --codec ima-adpcm (it applies to pcm)"},
      {{"c", "a.wav", "-o", "x.c", "--codec", "ulaw", "--dither"},
       "--dither does not apply to --codec ulaw (it applies to pcm)"},
      {{"c", "a.wav", "-o", "x.c", "--block", "256"}, "--block applies to --codec ima-adpcm only"},
      {{"c", "a.wav", "-o", "x.c", "--effort", "fast", "--codec", "ulaw"},
       "--effort applies to --codec ima-adpcm only"},
      {{"c", "a.wav", "-o", "x.c", "--codec", "ima-adpcm", "--effort", "slow"},
       "--effort: expected best or fast, not 'slow'"},
      {{"c", "a.wav", "-o", "x.c", "--codec", "ima-adpcm", "--block", "0"},
       "--block: expected a number of bytes, not '0'"},
      {{"c", "a.wav", "-o", "x.c", "--codec", "ima-adpcm", "--block", "258"},
       "--block: a block of a mono mix is 8 to 65532 bytes in steps of 4, not 258"},
      {{"c", "a.wav", "-o", "x.c", "--codec", "ima-adpcm", "--block", "4"},
       "--block: a block of a mono mix is 8 to 65532 bytes in steps of 4, not 4"},
      {{"c", "a.wav", "-o", "x.c", "--codec", "ima-adpcm", "--block", "65536"},
       "--block: a block of a mono mix is 8 to 65532 bytes in steps of 4, not 65536"},
      {{"wav", "a.wav", "-o", "x.wav", "--block", "260", "--codec", "ima-adpcm", "--stereo"},
       "--block: a block of a stereo mix is 16 to 65528 bytes in steps of 8, not 260"},
      {{"c", "a.wav", "-o", "x.c", "--decoder="}, "--decoder: the decoder header's path is empty"},
      {{"c", "a.wav", "-o", "x.c", "--decoder", "-"},
       "--decoder: the decoder header cannot go to standard output; name a file"},
      {{"c", "a.wav", "-o", "x.c", "--decoder", "x.c"},
       "--decoder: the decoder header must be a file of its own, not the C file or --header's"},
      {{"c", "a.wav", "-o", "x.c", "--header", "x.h", "--decoder", "x.h"},
       "--decoder: the decoder header must be a file of its own, not the C file or --header's"},
      {{"wav", "a.wav", "-o", "x.wav", "--decoder", "d.h"},
       "--decoder does not apply to the wav command (it saves the whole mix)"},
      {{"info", "a.wav", "--decoder", "d.h"}, "--decoder does not apply to the info command"},
      {{"c", "a.wav", "-o", "x.c", "--target", "pic"}, "--target: expected generic, avr or arm, not 'pic'"},
      {{"wav", "a.wav", "-o", "x.wav", "--target", "avr"},
       "--target does not apply to the wav command (it saves the whole mix)"},
      {{"info", "a.wav", "--target=arm"}, "--target does not apply to the info command"},
      {{"c", "a.wav", "-o", "x.c", "--target", "arm", "--separate"},
       "--separate does not apply to the C file of --target, --decoder, --fit, a codec or --name with conversion "
       "options (one array of the encoded bytes)"},
      {{"c", "a.wav", "-o", "x.c", "--name", "n", "--normalize", "--separate"},
       "--separate does not apply to the C file of --target, --decoder, --fit, a codec or --name with conversion "
       "options (one array of the encoded bytes)"},
      {{"c", "a.wav", "-o", "x.c", "--fit", "0"},
       "--fit: expected a number of bytes from 1 to 4294967295, with an optional K or M (1024-based), such as "
       "32K, not '0'"},
      {{"c", "a.wav", "-o", "x.c", "--fit", "32KB"},
       "--fit: expected a number of bytes from 1 to 4294967295, with an optional K or M (1024-based), such as "
       "32K, not '32KB'"},
      {{"c", "a.wav", "-o", "x.c", "--fit", "4096M"},
       "--fit: expected a number of bytes from 1 to 4294967295, with an optional K or M (1024-based), such as "
       "32K, not '4096M'"},
      {{"info", "a.wav", "--fit", "-1"},
       "--fit: expected a number of bytes from 1 to 4294967295, with an optional K or M (1024-based), such as "
       "32K, not '-1'"},
      {{"c", "a.wav", "-o", "x.c", "--fit", "1K", "--rate", "8000"},
       "--fit chooses the rate itself: give --fit or --rate, not both"},
  };
  for (const UsageCase &c : cases) {
    // Each row gets a run of its own, with fresh output streams, so text from one row cannot show
    // up in the next.
    CliRun run = RunQuendrelCli(c.Args);
    // This is the whole of standard error, not a part to search for: a second message, a warning
    // or a missing line end fails the row.
    std::string expected = std::string("quendrel-cli: ") + c.Message +
                           "\nTry 'quendrel-cli --help' for more information.\n";
    // The message serves as the row's label, since the code alone would not tell which of the rows
    // failed; the comparison of the error text prints both strings and needs no label.
    EXPECT_EQ(CLI_EXIT_USAGE, run.Code) << c.Message;
    EXPECT_EQ(expected, run.Err);
    // Nothing may reach standard output on a usage error, so a caller that pipes the output never
    // takes an error text for data.
    EXPECT_EQ("", run.Out) << c.Message;
  }
}

TEST(CliOptionsTest, HelpAndVersionGoToStandardOutput) {
  // The last case lacks the -o that the c command demands, which the table above lists as a usage
  // error. With --help present the run must still succeed, so the request for help has to win over
  // the checks of the finished options.
  const std::vector<std::string> helps[] = {{"--help"}, {"-h"}, {"c", "a.wav", "--help"}};
  for (const std::vector<std::string> &args : helps) {
    CliRun run = RunQuendrelCli(args);
    EXPECT_EQ(CLI_EXIT_OK, run.Code);
    // Position 0 means the text begins with the usage line; a later position or npos fails. The
    // rest of the help is left open, so options can be described anew without touching this test.
    EXPECT_EQ(0u, run.Out.find("Usage: quendrel-cli info FILE "));
    EXPECT_EQ("", run.Err);
  }
  CliRun version = RunQuendrelCli({"--version"});
  EXPECT_EQ(CLI_EXIT_OK, version.Code);
  // Compared in full, with the number and the line end, so a new version number has to be entered
  // here as well.
  EXPECT_EQ("quendrel-cli 1.0.0\n", version.Out);
  EXPECT_EQ("", version.Err);
}

// The options point into args, which the caller keeps.
int Parse(std::vector<std::string> &args, CliOptions *options) {
  // The parser expects the program name in front, as main receives it. The insertion changes the
  // caller's vector, so each vector is good for one call: a second one would leave the first
  // "quendrel-cli" among the arguments as an operand.
  args.insert(args.begin(), "quendrel-cli");
  std::vector<char *> argv;
  // The pointers are taken only after the insertion, which moves the strings and would leave
  // earlier pointers stale. &arg[0] gives writable text with its closing null, even for an empty
  // string.
  for (std::string &arg : args) argv.push_back(&arg[0]);
  char error[ERROR_TEXT_CAPACITY];
  // The list has no closing null pointer, unlike the one in RunQuendrelCli, so the count is what
  // bounds it. The error text is dropped here; callers see only the result code.
  return ParseCliOptions((int)argv.size(), argv.data(), options, error);
}

// One CliOptions object serves all the parses in this test, so ParseCliOptions has to set every
// field anew. The third parse shows it: it names neither codec nor block, and must find PCM and
// the default block after the second parse asked for ima-adpcm and 512. Each parse is an ASSERT
// because the field checks after it mean nothing if it failed.
TEST(CliOptionsTest, OptionsAndOperandsInAnyOrder) {
  CliOptions options;
  // Covers the ways to attach a value: directly to the short option (-oout.c), after an equals
  // sign (--bits=16) and as the next word (--fader 1=30). In --route=1=0:1 only the first equals
  // sign ends the option's name; the value 1=0:1 then sends strip 1 from input 0 to output 1.
  std::vector<std::string> mixed = {"-oout.c", "--stereo", "c",     "--bits=16",  "--mono", "in.wav",
                                    "--fader", "1=30",     "--route=1=0:1", "--separate", "--last", "9"};
  ASSERT_EQ(CLI_PARSE_RUN, Parse(mixed, &options));
  EXPECT_EQ(CLI_COMMAND_C, options.Command);
  EXPECT_STREQ("in.wav", options.InputPath);
  EXPECT_STREQ("out.c", options.OutputPath);
  EXPECT_EQ(1, options.Channels);  // the last of --stereo and --mono counts
  EXPECT_EQ(16, options.Bits);
  // The arrays are indexed by strip number, and the Given flags tell a strip that was named from
  // one left alone; only strip 1 was named here.
  EXPECT_TRUE(options.FaderGiven[1] && !options.FaderGiven[0]);
  EXPECT_EQ(30, options.FaderPos[1]);
  EXPECT_TRUE(options.RouteGiven[1]);
  EXPECT_EQ(0, options.RouteIn[1]);
  EXPECT_EQ(1, options.RouteOut[1]);
  EXPECT_TRUE(options.Separate && !options.Signed);
  // The flags keep an absent --first apart from a given one, which the frame number alone could
  // not do for frame 0.
  EXPECT_TRUE(options.LastGiven && !options.FirstGiven);
  EXPECT_EQ(9, options.Last);

  // After "--" an argument that looks like an option is a file name.
  // The conversion options, and info taking them.
  std::vector<std::string> chain = {"info",  "in.wav",          "--trim-silence", "-60.5", "--normalize",
                                    "--rate=8000", "--codec", "ima-adpcm", "--block", "512",
                                    "--stereo", "--effort", "fast"};
  ASSERT_EQ(CLI_PARSE_RUN, Parse(chain, &options));
  EXPECT_EQ(1, options.EffortFast);
  EXPECT_EQ(CLI_COMMAND_INFO, options.Command);
  EXPECT_TRUE(options.TrimGiven);
  // The value begins with a dash and is still taken as the level, not as an option. -60.5 has an
  // exact binary form, so the comparison does not hang on rounding.
  EXPECT_DOUBLE_EQ(-60.5, options.TrimDb);
  EXPECT_TRUE(options.Normalize && !options.Dither && options.CodecGiven);
  EXPECT_EQ(8000u, options.Rate);
  EXPECT_EQ(SOUND_CODEC_IMA_ADPCM, options.Codec);
  // 512 passes the stereo rule: it lies between 16 and 65528 and is 64 steps of 8. The rule
  // depends on --stereo, which comes after --block in the list.
  EXPECT_EQ(512, ImaBlockBytes(&options));
  EXPECT_TRUE(UsesConversionChain(&options));
  std::vector<std::string> forC = {"c",        "in.wav", "-o",  "x.c", "--target", "avr", "--decoder",
                                   "decode.h", "--fit",  "32K", "--trim-silence", "0"};
  ASSERT_EQ(CLI_PARSE_RUN, Parse(forC, &options));
  EXPECT_EQ(CLI_TARGET_AVR, options.Target);
  EXPECT_STREQ("decode.h", options.DecoderPath);
  EXPECT_TRUE(options.FitGiven);
  // K counts 1024 bytes: 32 * 1024 = 32768.
  EXPECT_EQ(32768ul, options.FitBytes);
  // Zero is the top of the accepted range, "0 or below"; the table of errors has 60 as a value
  // above it.
  EXPECT_DOUBLE_EQ(0.0, options.TrimDb);
  EXPECT_EQ(SOUND_CODEC_PCM, options.Codec);
  // Without --block the function answers with the default size, even though the codec here is PCM
  // and has no blocks.
  EXPECT_EQ(IMA_ADPCM_DEFAULT_BLOCK, ImaBlockBytes(&options));
  // The accepted side of the --fit limits: 1 is the smallest budget, 4294967295 the largest, and
  // 4095M = 4095 * 1048576 = 4293918720 the largest whole number of M that fits. "3k" shows that
  // the suffix may be in lower case. The ul endings keep the constants in unsigned long, the type
  // of the column, which has only 32 bits on Windows.
  const struct {
    const char *Text;
    unsigned long Bytes;
  } budgets[] = {{"1", 1}, {"2M", 2097152}, {"4095M", 4293918720ul}, {"4294967295", 4294967295ul}, {"3k", 3072}};
  for (const auto &budget : budgets) {
    std::vector<std::string> fit = {"wav", "in.wav", "-o", "x.wav", "--fit", budget.Text};
    // The budget's text labels a failure. The command is wav, so this also shows that --fit is not
    // limited to the c command.
    ASSERT_EQ(CLI_PARSE_RUN, Parse(fit, &options)) << budget.Text;
    EXPECT_EQ(budget.Bytes, options.FitBytes) << budget.Text;
  }
  std::vector<std::string> plain = {"c", "in.wav", "-o", "x.c", "--bits", "16", "--name", "beep"};
  ASSERT_EQ(CLI_PARSE_RUN, Parse(plain, &options));
  // Neither a sample width nor a name turns the conversion chain on by itself. The errors above
  // speak of "--name with conversion options" for the same reason: the name alone leaves the plain
  // C file.
  EXPECT_FALSE(UsesConversionChain(&options));
  std::vector<std::string> infoMix = {"info", "in.wav", "--stereo", "--first", "3"};
  // Only the result counts here: info accepts the options that choose the mix and its frames,
  // although it refuses those that shape an output file.
  ASSERT_EQ(CLI_PARSE_RUN, Parse(infoMix, &options));

  // Without the "--" the last word would read as -o with the value dd.wav, just as -oout.c gave
  // out.c above: it would name the output and leave the run without an input.
  std::vector<std::string> ended = {"wav", "--output", "x.wav", "--", "-odd.wav"};
  ASSERT_EQ(CLI_PARSE_RUN, Parse(ended, &options));
  EXPECT_STREQ("-odd.wav", options.InputPath);
  EXPECT_STREQ("x.wav", options.OutputPath);
}

}  // namespace
