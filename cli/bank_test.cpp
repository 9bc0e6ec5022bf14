// The bank command: the manifest's grammar, the unit against the single
// sounds' exports for any number of threads, the unit built with gcc and
// arm-none-eabi-gcc and its table decoded, the bank's errors, and a signal
// between the renames of its saves (the rest of their order, and a
// dependency file that cannot be written, beside c's and wav's in
// save_order_test).
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#endif

#include <string>
#include <vector>

#include "bank_manifest.h"
#include "c_source_writer.h"
#include "bank_command.h"
#include "cli_commands.h"
#include "cli_options.h"
#include "cli_test_files.h"
#include "wav_test_files.h"

namespace {

// A sawtooth: the remainder runs from 0 to 199, so values run from -100 * scale to 99 * scale.
// Scale 150 gives -15000 to 14850 and scale 200 gives -20000 to 19800, within 16 bits; scale 1
// gives -100 to 99, within a signed 8-bit range. A larger scale must keep to the sample width it
// is written with.
std::vector<int> Wave(size_t count, int step, int scale) {
  std::vector<int> values;
  // The steps used here (3, 7 and 11) share no factor with 200, so a wave takes 200 different
  // values before it repeats. A decoder that slips by a few samples therefore gives visibly
  // different output.
  for (size_t i = 0; i < count; ++i) values.push_back((int)((i * step) % 200) * scale - 100 * scale);
  return values;
}

// --- The manifest's grammar.

struct GoodLine {
  const char *Text;
  const char *Name;
  const char *Path;  // with the manifest's folder before it
  // 0 is what the options are expected to hold when the line does not give them, and
  // SOUND_CODEC_PCM likewise for the codec. Lines with other options, such as --fader or --fit,
  // check that those are accepted and leave these four as they were.
  int Channels, Bits, Codec, Rate;
};

TEST(BankManifestTest, GoodLines) {
  // Quotes may open in the middle of a word: a"  "b.wav is read as a, then the two quoted blanks,
  // then b.wav, which makes one file name of three joined pieces. A quoted "#", as in 'a#b.wav',
  // is taken as part of the name.
  const GoodLine cases[] = {
      {"kick kick.wav", "kick", "sounds/kick.wav", 0, 0, SOUND_CODEC_PCM, 0},
      {"  kick\tkick.wav   # a comment", "kick", "sounds/kick.wav", 0, 0, SOUND_CODEC_PCM, 0},
      {"snare \"my drums/snare 1.wav\" --stereo --bits 16", "snare", "sounds/my drums/snare 1.wav", 2, 16,
       SOUND_CODEC_PCM, 0},
      {"hat 'a#b.wav' --codec=ulaw --rate 8000", "hat", "sounds/a#b.wav", 0, 0, SOUND_CODEC_ULAW, 8000},
      {"tom a\"  \"b.wav --codec ima-adpcm", "tom", "sounds/a  b.wav", 0, 0, SOUND_CODEC_IMA_ADPCM, 0},
      {"abs /data/x.wav --fader 0=50 --route 1=1:0 --first 2 --last 9", "abs", "/data/x.wav", 0, 0, SOUND_CODEC_PCM, 0},
      {"fit x.wav --fit 4K --target arm --trim-silence -60 --normalize", "fit", "sounds/x.wav", 0, 0, SOUND_CODEC_PCM, 0},
      // "#" starts a comment at the start of a word only: a note's name keeps its sharp.
      {"piano C#4.wav --rate 8000 # a comment", "piano", "sounds/C#4.wav", 0, 0, SOUND_CODEC_PCM, 8000},
      {"kick tone.wav#c", "kick", "sounds/tone.wav#c", 0, 0, SOUND_CODEC_PCM, 0},
      {"kick tone.wav #c --rate 8000", "kick", "sounds/tone.wav", 0, 0, SOUND_CODEC_PCM, 0},
      // Manifests saved with a byte-order mark and joined by cat.
      {"\xEF\xBB\xBFkick kick.wav", "kick", "sounds/kick.wav", 0, 0, SOUND_CODEC_PCM, 0},
  };
  for (const GoodLine &c : cases) {
    const std::string text = std::string("# head\r\n\r\n") + c.Text + "\r\n";
    BankManifest manifest;
    std::string error;
    // ASSERT here and on the size below, because the checks that follow read manifest[0], which
    // does not exist after a refused line.
    ASSERT_EQ(ParseBankManifest(text.data(), text.size(), "sounds/bank.txt", "out.c", &manifest, &error),
              BANK_MANIFEST_OK) << c.Text << ": " << error;
    ASSERT_EQ(manifest.size(), 1u) << c.Text;
    const BankSound &sound = *manifest[0];
    EXPECT_EQ(sound.Line, 3) << c.Text;
    EXPECT_EQ(sound.Name, c.Name) << c.Text;
    EXPECT_EQ(sound.Path, c.Path) << c.Text;
    // The path and the name are checked a second time in the parsed options, which come from the
    // command line built for the sound. The folder has to be put before the file there too, since
    // that is the path the options carry. These pointers lead into the sound's Words, so they hold
    // only while manifest lives.
    EXPECT_STREQ(sound.Options.InputPath, c.Path) << c.Text;
    EXPECT_STREQ(sound.Options.Name, c.Name) << c.Text;
    EXPECT_EQ(sound.Options.Channels, c.Channels) << c.Text;
    EXPECT_EQ(sound.Options.Bits, c.Bits) << c.Text;
    EXPECT_EQ((int)sound.Options.Codec, c.Codec) << c.Text;
    EXPECT_EQ(sound.Options.Rate, (unsigned)c.Rate) << c.Text;
  }
}

TEST(BankManifestTest, BadLinesNameTheManifestTheLineAndTheOption) {
  const struct {
    // A std::string and not a pointer, for the case with a NUL in it: its 12 characters are given
    // with their length, where a plain C string would end after "sn".
    std::string Text;
    const char *Error;
  } cases[] = {
      {"kick", "m.txt:2: expected NAME FILE [options]"},
      {"2kick a.wav", "m.txt:2: NAME: '2kick' is not a C identifier (letters, digits and '_', not a digit first, "
                      "not a keyword, at most 63 characters)"},
      {"kick \"a.wav", "m.txt:2: a double quote is not closed"},
      {"kick 'a.wav", "m.txt:2: a single quote is not closed"},
      {"kick a.wav --bits 12", "m.txt:2: --bits: the mix has 8 or 16 bits, not '12'"},
      {"kick a.wav --bits", "m.txt:2: --bits needs a value"},
      {"kick a.wav --frobnicate", "m.txt:2: unknown option '--frobnicate'"},
      {"kick a.wav b.wav", "m.txt:2: unexpected argument 'b.wav' (one input file per run)"},
      {"kick a.wav -o x.c", "m.txt:2: -o is an option of the bank, not of one sound"},
      {"kick a.wav --header=x.h", "m.txt:2: --header is an option of the bank, not of one sound"},
      {"kick a.wav --name snare", "m.txt:2: --name is an option of the bank, not of one sound"},
      {"kick a.wav --depfile x.d", "m.txt:2: --depfile is an option of the bank, not of one sound"},
      {"kick a.wav --separate", "m.txt:2: --separate does not apply to a sound of a bank (one array of the "
                                "encoded bytes)"},
      {"kick a.wav --codec ulaw --bits 16", "m.txt:2: --bits does not apply to --codec ulaw (it applies to pcm)"},
      {"KICK b.wav", "m.txt:2: the name KICK is taken by line 1 (names differ in more than case)"},
      {std::string("sn\0are b.wav", 12), "m.txt:2: a NUL character: the manifest must be text"},
      // Characters that show as nothing are named.
      {"snare\xEF\xBB\xBF b.wav", "m.txt:2: NAME: 'snare<U+FEFF>' is not a C identifier (letters, digits and '_', "
                                  "not a digit first, not a keyword, at most 63 characters)"},
      {"kick a.wav --bits 1\xE2\x80\x8B""6", "m.txt:2: --bits: the mix has 8 or 16 bits, not '1<U+200B>6'"},
      {"kick a.wav '--bits\t'", "m.txt:2: unknown option '--bits<U+0009>'"},
  };
  for (const auto &c : cases) {
    const std::string text = std::string("kick k.wav\n") + c.Text + "\nlater l.wav\n";
    BankManifest manifest;
    std::string error;
    EXPECT_EQ(ParseBankManifest(text.data(), text.size(), "m.txt", "out.c", &manifest, &error),
              BANK_MANIFEST_USAGE) << c.Text;
    EXPECT_EQ(error, c.Error) << c.Text;
    EXPECT_TRUE(manifest.empty()) << c.Text;  // the sounds of the lines before it too
  }
  BankManifest manifest;
  std::string error;
  const std::string comments = "# nothing\n\n   \n";
  // Three lines without a word are each accepted, so the refusal comes after the last one and its
  // message names the manifest without a line number.
  EXPECT_EQ(ParseBankManifest(comments.data(), comments.size(), "m.txt", "out.c", &manifest, &error),
            BANK_MANIFEST_USAGE);
  EXPECT_EQ(error, "m.txt: the manifest lists no sound (NAME FILE [options] a line)");
}

// --- The unit.

// A scratch folder with three sounds and a manifest of them.
struct BankFiles {
  std::string Folder;
  std::string Manifest;
  struct Sound {
    std::string Name, File;
    std::vector<std::string> Options;
  };
  std::vector<Sound> Sounds;

  // Four sounds come from three files: hat.wav is used twice with different options, so a bank
  // must keep apart two sounds that share an input. The set mixes mono and stereo, 8 and 16 bits
  // and three codecs.
  BankFiles() {
    Folder = MakeScratchFolder();
    WriteBytes(Folder + "/kick.wav", PcmWave(1, 8000, 16, Samples16(Wave(700, 7, 150))));
    WriteBytes(Folder + "/snare 2.wav", PcmWave(2, 22050, 16, Samples16(Wave(1100, 3, 200))));
    WriteBytes(Folder + "/hat.wav", PcmWave(1, 11025, 8, Samples8(Wave(900, 11, 1))));
    Sounds = {{"kick", "kick.wav", {"--bits", "16"}},
              {"snare", "snare 2.wav", {"--stereo", "--codec", "ima-adpcm", "--block", "128"}},
              {"hat", "hat.wav", {"--codec", "ulaw", "--rate", "8000", "--normalize"}},
              {"hat_signed", "hat.wav", {"--signed", "--first", "100", "--last", "599"}}};
    std::string text = "# the drums\n";
    for (const Sound &s : Sounds) {
      // The file is quoted because of "snare 2.wav": without quotes, 2.wav would be a word of its
      // own and be refused as an unexpected argument.
      text += s.Name + " \"" + s.File + "\"";
      for (const std::string &o : s.Options) text += " " + o;
      text += "\n\n";
    }
    Manifest = Folder + "/bank.txt";
    WriteBytes(Manifest, text);
  }
  // Also runs when an ASSERT leaves the test early. Paths made from Folder are good only while
  // this object lives.
  ~BankFiles() { RemoveScratchFolder(Folder); }
};

// Runs the bank command's arguments with the given number of threads, the
// date line left out.
int RunBankWith(std::vector<std::string> args, unsigned threads, std::string *errText) {
  // The program name goes in before pointers are taken, since inserting moves the strings and may
  // reallocate them. args is a copy, so the caller's list stays as it was, and it must outlive the
  // use of options, which may point into it.
  args.insert(args.begin(), "quendrel-cli");
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(&a[0]);
  // The closing null is not counted: the parser gets args.size() as the number of arguments.
  argv.push_back(nullptr);
  CliOptions options;
  char error[ERROR_TEXT_CAPACITY];
  EXPECT_EQ(ParseCliOptions((int)args.size(), argv.data(), &options, error), CLI_PARSE_RUN) << error;
  // RunBank is called directly, not through the command line, because the number of threads is its
  // parameter. It writes its messages to a FILE, so a temporary one collects them.
  FILE *err = tmpfile();
  // A global switch, set for this one call and put back to 0 after it, so that code running later
  // in the process does not inherit it. With a date in them, two units made at different moments
  // could differ for that reason alone.
  ExportWithoutDate = 1;
  int code = RunBank(&options, threads, err);
  ExportWithoutDate = 0;
  // A stream that was written must be repositioned before it is read; this also takes the reading
  // back to the first message.
  rewind(err);
  char block[4096];
  size_t got;
  errText->clear();
  while ((got = fread(block, 1, sizeof block, err)) > 0) errText->append(block, got);
  fclose(err);
  return code;
}

// The text of a sound from its macros to its descriptor's end.
std::string SoundBlock(const std::string &text, const std::string &name) {
  std::string upper;
  // toupper takes the value of an unsigned char or EOF, so a plain char that might be negative is
  // converted first.
  for (char c : name) upper += (char)toupper((unsigned char)c);
  // The text after the name is part of the search, so hat finds HAT_NUM_ELEMENTS and not
  // HAT_SIGNED_NUM_ELEMENTS. If it is not found, from is npos, the next search fails as well, and
  // the test below catches both.
  const size_t from = text.find("#define " + upper + "_NUM_ELEMENTS");
  const std::string descriptor = "const struct quendrel_sound " + name + "_sound = {";
  const size_t at = text.find(descriptor, from);
  if (from == std::string::npos || at == std::string::npos) return "<missing " + name + ">";
  const size_t end = text.find("};\r\n", at);
  // The 4 is the length of "};" with its CR and LF, so the closing line belongs to the block.
  return text.substr(from, end + 4 - from);
}

TEST(BankTest, UnitHoldsEachSoundAsCWritesItForAnyNumberOfThreads) {
  BankFiles files;
  const std::string out1 = files.Folder + "/one.c", outMany = files.Folder + "/many.c";
  std::string err;
  ASSERT_EQ(RunBankWith({"bank", files.Manifest, "-o", out1, "--header", files.Folder + "/one.h"}, 1, &err),
            CLI_EXIT_OK) << err;
  // Seven threads for four sounds: more workers than work, against the single thread of the run
  // before.
  ASSERT_EQ(RunBankWith({"bank", files.Manifest, "-o", outMany, "--header", files.Folder + "/many.h"}, 7, &err),
            CLI_EXIT_OK) << err;
  const std::string unit = ReadBytes(out1);
  std::string renamed = ReadBytes(outMany);
  const size_t nameAt = renamed.find("many.c");
  ASSERT_NE(nameAt, std::string::npos);
  // One replacement only: the unit is expected to give its own file name once. A second mention,
  // or another trace of the output's name, would leave the two texts different and fail the
  // comparison.
  renamed.replace(nameAt, 6, "one.c");
  EXPECT_EQ(unit, renamed) << "the unit depends on the number of threads";
  std::string header = ReadBytes(files.Folder + "/many.h");
  // In the header the name may stand several times, in capitals and as written, so each form is
  // replaced until none is left. The loops end because neither ONE_H nor one.h contains the text
  // searched for.
  for (size_t at; (at = header.find("MANY_H")) != std::string::npos;) header.replace(at, 6, "ONE_H");
  for (size_t at; (at = header.find("many.h")) != std::string::npos;) header.replace(at, 6, "one.h");
  EXPECT_EQ(ReadBytes(files.Folder + "/one.h"), header);

  for (const BankFiles::Sound &s : files.Sounds) {
    // The manifest's lines give no target, and their sounds are expected to match exports made
    // with --target generic. single.c is written over for each sound and read before the next.
    std::vector<std::string> args = {"c", files.Folder + "/" + s.File, "-o", files.Folder + "/single.c",
                                     "--name", s.Name, "--target", "generic"};
    args.insert(args.end(), s.Options.begin(), s.Options.end());
    CliRun single = RunQuendrelCli(args);
    ASSERT_EQ(single.Code, CLI_EXIT_OK) << single.Err;
    // Only the stretch from the sound's macros to its descriptor is compared, since what stands
    // around it, such as the bank's table and enum, has no counterpart in a single export.
    EXPECT_EQ(SoundBlock(unit, s.Name), SoundBlock(ReadBytes(files.Folder + "/single.c"), s.Name)) << s.Name;
  }
  // The indices follow the order of the manifest, and the table checked next has the same order.
  // That agreement is what makes quendrel_bank[SOUND_HAT] the sound hat.
  EXPECT_NE(unit.find("enum quendrel_bank_index {\r\n\tSOUND_KICK = 0,\r\n\tSOUND_SNARE = 1,\r\n\tSOUND_HAT = 2,\r\n"
                      "\tSOUND_HAT_SIGNED = 3\r\n};"),
            std::string::npos);
  EXPECT_NE(unit.find("const struct quendrel_sound *const quendrel_bank[QUENDREL_BANK_COUNT] = {\r\n"
                      "\t&kick_sound,\r\n\t&snare_sound,\r\n\t&hat_sound,\r\n\t&hat_signed_sound\r\n};\r\n"),
            std::string::npos);
  EXPECT_NE(unit.find("#define QUENDREL_BANK_COUNT 4\r\n"), std::string::npos);
  EXPECT_EQ(unit.find("* Date:"), std::string::npos);
  EXPECT_NE(header.find("extern const struct quendrel_sound *const quendrel_bank[QUENDREL_BANK_COUNT];"),
            std::string::npos);
  EXPECT_NE(header.find("extern const struct quendrel_sound snare_sound;"), std::string::npos);

  // --prefix names the table, its enum, the indices and the count.
  ASSERT_EQ(RunBankWith({"bank", files.Manifest, "-o", out1, "--prefix", "drums"}, 2, &err), CLI_EXIT_OK) << err;
  // This run wrote over one.c, which is possible here because its earlier text is already held in
  // unit.
  const std::string prefixed = ReadBytes(out1);
  EXPECT_NE(prefixed.find("enum drums_index {\r\n\tDRUMS_KICK = 0,"), std::string::npos);
  EXPECT_NE(prefixed.find("const struct quendrel_sound *const drums[DRUMS_COUNT] = {"), std::string::npos);
  EXPECT_EQ(prefixed.find("quendrel_bank"), std::string::npos);
}

TEST(BankTest, WrongManifestsAndFilesWriteNothing) {
  BankFiles files;
  const std::string out = files.Folder + "/out.c";
  struct Case {
    // Appended as the last line of the manifest. The expected codes divide by cause: a line that
    // is wrong in itself or clashes with another gives CLI_EXIT_USAGE, and a file that cannot be
    // opened or converted gives CLI_EXIT_FILE. Several names are refused for what is derived from
    // them: kick also takes kick_sound, hat also HAT_RATE, and snare also SOUND_SNARE.
    std::string Line;
    int Code;
    std::string Message;
  } cases[] = {
      {"bad kick.wav --bits 9", CLI_EXIT_USAGE, files.Manifest + ":11: --bits: the mix has 8 or 16 bits, not '9'"},
      {"gone gone.wav", CLI_EXIT_FILE, files.Folder + "/gone.wav: Could not open the file"},
      {"mono kick.wav --stereo", CLI_EXIT_FILE,
       files.Manifest + ":11: the sound mono was not converted: nothing is written"},
      {"avr kick.wav --target avr", CLI_EXIT_USAGE,
       files.Manifest + ":11: --target avr: the sounds of a bank are for one target, and line 1 gives arm"},
      {"kick_sound kick.wav", CLI_EXIT_USAGE, files.Manifest + ":11: the name kick_sound is the descriptor of kick (line 3)"},
      {"HAT_RATE kick.wav", CLI_EXIT_USAGE, files.Manifest + ":11: the name HAT_RATE is the macro of hat (line 7)"},
      {"SOUND_SNARE kick.wav", CLI_EXIT_USAGE, files.Manifest + ":11: the name SOUND_SNARE is the index of snare (line 5)"},
      {"class kick.wav", CLI_EXIT_USAGE, files.Manifest + ":11: NAME: 'class' is a C++ keyword"},
      {"uint8_t kick.wav", CLI_EXIT_USAGE, files.Manifest + ":11: NAME: 'uint8_t' is a name of <stdint.h>"},
      {"quendrel kick.wav", CLI_EXIT_USAGE,
       files.Manifest + ":11: NAME: 'quendrel' gives the descriptor quendrel_sound, a name of the decoder header"},
      {"quendrel_bank kick.wav", CLI_EXIT_USAGE,
       files.Manifest + ":11: the name quendrel_bank is the bank's table (--prefix names it otherwise)"},
  };
  const std::string good = ReadBytes(files.Manifest);
  for (const Case &c : cases) {
    std::string text = "first kick.wav --target arm\n" + good + c.Line + "\n";
    WriteBytes(files.Manifest, text);
    CliRun run = RunQuendrelCli({"bank", files.Manifest, "-o", out, "--header", files.Folder + "/out.h"});
    EXPECT_EQ(run.Code, c.Code) << c.Line << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Line << ": " << run.Err;
    // The cases share their output names, so a file left by one of them would fail those after it
    // too. ReadBytes gives "<missing>" for a file that is not there.
    EXPECT_EQ(ReadBytes(out), "<missing>") << c.Line;
    EXPECT_EQ(ReadBytes(files.Folder + "/out.h"), "<missing>") << c.Line;
  }
  // A path of megabytes is echoed by its ends.
  const std::string longName = std::string(10000000, 'x') + ".wav";
  WriteBytes(files.Manifest, good + "far " + longName + "\n");
  CliRun echoed = RunQuendrelCli({"bank", files.Manifest, "-o", out});
  EXPECT_EQ(echoed.Code, CLI_EXIT_FILE);
  // The name alone has 10000004 characters, so a message below 2000 shows that it was shortened.
  // The next checks look for its beginning, the dots at the cut, and its end together with the
  // reason.
  EXPECT_LT(echoed.Err.size(), 2000u);
  EXPECT_NE(echoed.Err.find("quendrel-cli: " + files.Folder + "/xxxx"), std::string::npos) << echoed.Err.substr(0, 300);
  EXPECT_NE(echoed.Err.find("xxx...xxx"), std::string::npos) << echoed.Err.substr(0, 300);
  EXPECT_NE(echoed.Err.find("xxxx.wav: Could not open the file"), std::string::npos) << echoed.Err.substr(0, 300);
  CliRun missing = RunQuendrelCli({"bank", files.Folder + "/none.txt", "-o", out});
  EXPECT_EQ(missing.Code, CLI_EXIT_FILE);
  EXPECT_NE(missing.Err.find(files.Folder + "/none.txt: Could not open the file: "), std::string::npos);
  // The output would overwrite an input of the bank. The usage code is expected although the
  // manifest still lists the long name that cannot be opened, which by itself gives CLI_EXIT_FILE.
  CliRun input = RunQuendrelCli({"bank", files.Manifest, "-o", files.Folder + "/kick.wav"});
  EXPECT_EQ(input.Code, CLI_EXIT_USAGE);
  // The mirror of the bank's options on a sound's line: an option of one sound is refused on the
  // bank's command line, and the message says where it belongs.
  CliRun option = RunQuendrelCli({"bank", files.Manifest, "-o", out, "--stereo"});
  EXPECT_EQ(option.Code, CLI_EXIT_USAGE);
  EXPECT_NE(option.Err.find("--stereo does not apply to the bank command (give it on the sound's line of the "
                            "manifest)"),
            std::string::npos);
}

// On avr a sound over avr-gcc's object limit is written as NAME_0, NAME_1,
// ...: a sound of such a name beside it is refused once the sizes are
// known, and accepted beside a sound that is not split.
TEST(BankTest, OnAvrASoundSplitIntoPartsMeetsTheSoundsNamedAsItsParts) {
  BankFiles files;
  // 40000 samples take at least 40000 bytes at 8 bits, over the 32767 bytes avr-gcc allows one
  // object, so drum has to be split and its second part is called drum_1.
  WriteBytes(files.Folder + "/long.wav", PcmWave(1, 8000, 8, Samples8(Wave(40000, 7, 1))));
  const std::string out = files.Folder + "/out.c";
  WriteBytes(files.Manifest, "drum long.wav --target avr\ndrum_1 kick.wav\n");
  CliRun split = RunQuendrelCli({"bank", files.Manifest, "-o", out});
  EXPECT_EQ(split.Code, CLI_EXIT_USAGE) << split.Err;
  EXPECT_NE(split.Err.find(files.Manifest + ":2: the name drum_1 is a part of the data of drum (line 1)"),
            std::string::npos)
      << split.Err;
  // The clash comes to light only after the sounds are converted, and still nothing may have been
  // written by then.
  EXPECT_EQ(ReadBytes(out), "<missing>");
  // Now drum has the 700 samples of kick.wav, which fit in one array, so the name drum_1 is free.
  WriteBytes(files.Manifest, "drum kick.wav --target avr\ndrum_1 kick.wav\n");
  CliRun whole = RunQuendrelCli({"bank", files.Manifest, "-o", out});
  EXPECT_EQ(whole.Code, CLI_EXIT_OK) << whole.Err;
  EXPECT_NE(ReadBytes(out).find("const uint8_t drum_1[DRUM_1_NUM_ELEMENTS] PROGMEM = {"), std::string::npos);
}

// --- A signal between the renames of its saves.

#ifndef _WIN32
// SIGTERM just after the first rename (strace sends it): the new dependency
// file is in place beside the old outputs and their old stamp, no temporary
// file is left, and make then makes the bank again instead of believing the
// old one fresh.
TEST(BankTest, ASignalBetweenTheRenamesLeavesABankThatIsMadeAgain) {
  std::string why;
  if (!CanTrace(&why)) GTEST_SKIP() << why;
  if (!HaveTool("make")) GTEST_SKIP() << "make is not installed";
  BankFiles files;
  const std::string f = files.Folder;
  const std::string cli = QUENDREL_CLI_PATH;
  // Starts with a blank because it is appended to the program's path, and is kept as one string so
  // that it can later be searched for in what make prints. Its paths are relative, so the commands
  // using it first change to the folder.
  const std::string bank = " bank bank.txt -o out.c --header out.h --depfile out.d --stamp out.stamp --no-date";
  // out.stamp lists no prerequisites here; they come from out.d. On the first run out.d does not
  // exist, which the "-" before include lets pass, and the missing stamp is reason enough to run
  // the recipe. The empty recipe of out.c and out.h ties both to the stamp.
  WriteBytes(f + "/Makefile", "out.stamp:\n\t" + cli + bank + "\nout.c out.h: out.stamp ;\n-include out.d\n");
  WriteBytes(files.Manifest, "kick kick.wav\n");
  std::string output;
  ASSERT_EQ(RunShell("cd " + f + " && make", &output), 0) << output;
  const std::string unit = ReadBytes(f + "/out.c"), header = ReadBytes(f + "/out.h");
  const std::string stamp = ReadBytes(f + "/out.stamp");
  // An empty text and not "<missing>": the stamp exists and has no content, so its time is what
  // counts.
  ASSERT_EQ(stamp, "");

  // make compares modification times, so the manifest must be clearly newer than the stamp, also
  // where file times are coarse.
  ASSERT_EQ(RunShell("sleep 0.05", &output), 0);
  WriteBytes(files.Manifest, "kick kick.wav\nhat hat.wav\n");
  // Three system calls are named because a rename can reach the kernel by any of them, depending
  // on the platform and its C library. The trace itself goes to /dev/null, so output holds what
  // the program prints.
  const int status = RunShell("cd " + f + " && " + kTraced + "-o /dev/null -e trace=rename,renameat,renameat2 " +
                                  "-e inject=rename,renameat,renameat2:signal=SIGTERM:when=1 " + cli + bank,
                              &output);
  // RunShell returns a wait status, which has to be taken apart first. 128 + SIGTERM, that is 143,
  // is the usual exit code for an end by that signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status << ": " << output;
  EXPECT_NE(ReadBytes(f + "/out.d").find("hat.wav"), std::string::npos) << "the dependency file was not put first";
  EXPECT_EQ(ReadBytes(f + "/out.c"), unit);
  EXPECT_EQ(ReadBytes(f + "/out.h"), header);
  EXPECT_EQ(TemporaryFiles(f), std::vector<std::string>());

  ASSERT_EQ(RunShell("cd " + f + " && make", &output), 0) << output;
  // make prints a recipe as it runs it, so the command in its output shows that the bank was made
  // again. hat.wav is older than the stamp; it is the changed manifest that has to make the stamp
  // out of date.
  EXPECT_NE(output.find(bank), std::string::npos) << "make believed the old bank fresh: " << output;
  EXPECT_NE(ReadBytes(f + "/out.c").find("hat_sound"), std::string::npos);
  EXPECT_NE(ReadBytes(f + "/out.h"), header);
}

// With -Werror a single warning in the generated C fails the build, and so the test. The leading
// blank lets it follow the compiler's name directly.
const char kWarnings[] = " -std=c99 -Wall -Wextra -pedantic -Werror";

// Prints every sample of every sound the program's table (or one sound)
// holds, decoded through the decoder header.
const char kPrintMain[] =
    "#include <stdio.h>\n"
    "#include \"quendrel_decoder.h\"\n"
    "#include SOUNDS_HEADER\n"
    "static void print_sound(const struct quendrel_sound *sound) {\n"
    "  int16_t samples[2 * 50];\n"
    "  size_t first = 0, got, i;\n"
    "  while ((got = quendrel_decode(sound, first, 50, samples)) > 0) {\n"
    "    for (i = 0; i < got * sound->channels; ++i) printf(\"%d\\n\", samples[i]);\n"
    "    first += got;\n"
    "  }\n"
    "  printf(\"end %lu\\n\", (unsigned long)first);\n"
    "}\n"
    "int main(void) {\n"
    "#ifdef BANK\n"
    "  int i;\n"
    "  for (i = 0; i < QUENDREL_BANK_COUNT; ++i) print_sound(quendrel_bank[i]);\n"
    "  print_sound(quendrel_bank[SOUND_HAT]);\n"
    "#else\n"
    "  print_sound(&SINGLE);\n"
    "#endif\n"
    "  return 0;\n"
    "}\n";

TEST(BankTest, UnitBuildsWithGccAndArmAndItsTableDecodesToTheSingleExports) {
  if (!HaveTool("gcc")) GTEST_SKIP() << "gcc is not installed";
  BankFiles files;
  const std::string &f = files.Folder;
  // One program serves both sides: with BANK it walks the table, otherwise it prints the
  // descriptor SINGLE names. It decodes 50 frames at a time into room for two channels and closes
  // each sound with its frame count, so a sound that is cut short or runs on changes the text as
  // well.
  WriteBytes(f + "/main.c", kPrintMain);
  std::string err, output;
  // Has to come before the single exports: they ask for no decoder header, and their programs
  // include the one written here.
  ASSERT_EQ(RunBankWith({"bank", files.Manifest, "-o", f + "/sounds.c", "--header", f + "/sounds.h", "--decoder",
                         f + "/quendrel_decoder.h"},
                        0, &err),
            CLI_EXIT_OK) << err;
  // The single quotes are for the shell: they keep the double quotes inside, so the macro becomes
  // "sounds.h" and can stand in an #include.
  ASSERT_EQ(RunShell("gcc" + std::string(kWarnings) + " -DBANK -DSOUNDS_HEADER='\"sounds.h\"' -I" + f + " -o " + f +
                    "/bank " + f + "/sounds.c " + f + "/main.c",
                &output),
            0) << output;
  std::string decoded;
  ASSERT_EQ(RunShell(f + "/bank", &decoded), 0);

  std::string expected;
  for (const BankFiles::Sound &s : files.Sounds) {
    std::vector<std::string> args = {"c", f + "/" + s.File, "-o", f + "/" + s.Name + ".c", "--header",
                                     f + "/" + s.Name + ".h", "--name", s.Name, "--target", "generic"};
    args.insert(args.end(), s.Options.begin(), s.Options.end());
    CliRun single = RunQuendrelCli(args);
    ASSERT_EQ(single.Code, CLI_EXIT_OK) << single.Err;
    ASSERT_EQ(RunShell("gcc" + std::string(kWarnings) + " -DSINGLE=" + s.Name + "_sound -DSOUNDS_HEADER='\"" + s.Name +
                      ".h\"' -I" + f + " -o " + f + "/single " + f + "/" + s.Name + ".c " + f + "/main.c",
                  &output),
              0) << output;
    std::string one;
    ASSERT_EQ(RunShell(f + "/single", &one), 0);
    // Each run must at least reach its closing line; a program printing nothing would otherwise
    // add nothing to expected without being noticed.
    EXPECT_NE(one.find("end "), std::string::npos);
    expected += one;
  }
  // The table's entries in the manifest's order, then SOUND_HAT again.
  std::string hat;
  {
    // The program prints hat once more through SOUND_HAT, which checks the enum against the table.
    // These options repeat those of hat in BankFiles and must change with them.
    CliRun again = RunQuendrelCli({"c", f + "/hat.wav", "-o", f + "/hat.c", "--name", "hat", "--target", "generic",
                                   "--codec", "ulaw", "--rate", "8000", "--normalize", "--header", f + "/hat.h"});
    ASSERT_EQ(again.Code, CLI_EXIT_OK);
    ASSERT_EQ(RunShell("gcc" + std::string(kWarnings) + " -DSINGLE=hat_sound -DSOUNDS_HEADER='\"hat.h\"' -I" + f +
                      " -o " + f + "/single " + f + "/hat.c " + f + "/main.c",
                  &output),
              0) << output;
    ASSERT_EQ(RunShell(f + "/single", &hat), 0);
  }
  // Compared as a plain condition, so a failure prints the message and not both lists of samples.
  EXPECT_TRUE(decoded == expected + hat) << "the bank's table decodes otherwise than the single exports";

  // By now the comparison on the host is done; what is left needs the cross compiler.
  if (!HaveTool("arm-none-eabi-gcc")) GTEST_SKIP() << "gcc-arm-none-eabi is not installed";
  ASSERT_EQ(RunBankWith({"bank", files.Manifest, "-o", f + "/arm.c", "--header", f + "/arm.h", "--decoder",
                         f + "/quendrel_decoder.h", "--prefix", "arm_bank"},
                        0, &err),
            CLI_EXIT_OK) << err;
  // Compiled with -c and not linked or run, since code for a Cortex-M0 does not run on the host.
  // What is checked is that it builds without warnings.
  EXPECT_EQ(RunShell("arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb -Os" + std::string(kWarnings) + " -I" + f + " -c -o " +
                    f + "/arm.o " + f + "/arm.c",
                &output),
            0) << output;
  // A user of the bank seen from outside: it reaches the table, an index and the count by the
  // names --prefix arm_bank gives them. snare is stereo, so one frame needs the two samples of s.
  WriteBytes(f + "/use.c",
             "#include \"quendrel_decoder.h\"\n#include \"arm.h\"\n"
             "int first_sample(void);\nint first_sample(void) {\n  int16_t s[2];\n"
             "  return quendrel_decode(arm_bank[ARM_BANK_SNARE], 0, 1, s) ? s[0] : ARM_BANK_COUNT;\n}\n");
  EXPECT_EQ(RunShell("arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb -Os" + std::string(kWarnings) + " -I" + f + " -c -o " +
                    f + "/use.o " + f + "/use.c",
                &output),
            0) << output;
}
#endif

}  // namespace
