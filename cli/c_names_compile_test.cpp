// The names of the written C, compiled: for each case the C file, its
// header and the decoder header are written with the names as they are,
// accepted by the checks or not, and built with gcc and g++ (avr-gcc and
// avr-g++ for avr, arm-none-eabi-gcc and -g++ for arm) under -Wall -Wextra
// -pedantic -Werror, the C file and a
// program that includes the header and the decoder header each as C and as
// C++, and linked in all four pairings. A name the checks accept builds in
// each; a name they refuse fails in one, whose message the test shows.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bank_writer.h"
#include "c_names.h"
#include "c_text.h"
#include "cli_scratch_test.h"
#include "cli_test_files.h"
#include "decoder_header.h"
#include "safe_save.h"
#include "target_c_parts.h"
#include "target_c_writer.h"
#include "target_test_sound.h"

namespace {

// The compilers of a target, with the part's flags.
struct Toolchain {
  std::string C, Cxx;
  std::string Link;  // links the program's objects
};

Toolchain ToolchainOf(CTarget target) {
  switch (target) {
    case C_TARGET_AVR:
      return {"avr-gcc -mmcu=atmega2560 -Os", "avr-g++ -mmcu=atmega2560 -Os", "avr-g++ -mmcu=atmega2560"};
    case C_TARGET_ARM:
      // Debian's toolchain has no libstdc++ for the part, and the objects
      // need none.
      return {"arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -Os", "arm-none-eabi-g++ -mcpu=cortex-m3 -mthumb -Os",
              "arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb --specs=nosys.specs"};
    default:
      return {"gcc -O1", "g++ -O1", "g++"};
  }
}

const char kCFlags[] = " -std=c99 -Wall -Wextra -pedantic -Werror";
const char kCxxFlags[] = " -x c++ -std=c++11 -Wall -Wextra -pedantic -Werror";

// One case: the sounds of a file (one: the target's C file; more, or
// Bank: a bank), their target and the bank's prefix.
struct NameCase {
  std::vector<std::string> Names;
  CTarget Target;
  bool Bank;
  const char *Prefix;  // the bank's, or null
  bool SplitFirst;     // the first sound's data over avr-gcc's object limit
};

// A short sound; the first of a case that splits it holds 40000 bytes.
TestEncodedSound SoundFor(bool split) {
  const size_t frames = split ? 40000 : 300;
  return EncodedOver(SOUND_CODEC_PCM, 1, 8, 0, 0, frames, RandomBytes(3, frames));
}

// What the checks say: "" when they accept every name of the case.
std::string CheckedBy(const NameCase &c, const std::vector<TestEncodedSound> &sounds) {
  char message[ERROR_TEXT_CAPACITY];
  const CNameUse use = c.Target == C_TARGET_AVR ? C_NAME_AVR_SOUND : C_NAME_SOUND;
  if (!c.Bank) return CheckSoundCName(c.Names[0].c_str(), use, message) ? "" : message;
  if (c.Prefix && !CheckBankPrefixCName(c.Prefix, message)) return message;
  CFileNames file;
  TakeBankCNames(&file, c.Prefix);
  for (size_t i = 0; i < c.Names.size(); ++i)
    if (!TakeSoundCNames(&file, c.Names[i].c_str(), use, TargetPartCount(&sounds[i].Sound, c.Target), c.Prefix,
                         c.Names[i], message))
      return message;
  return "";
}

struct BankSave {
  const BankText *Bank;
  int Header;
};

int WriteBankSaved(HANDLE file, LPCSTR path, void *context) {
  BankSave *save = (BankSave *)context;
  return save->Header ? WriteBankHeaderToHandle(file, path, save->Bank) : WriteBankSourceToHandle(file, path, save->Bank);
}

// A program that uses every sound of the case through the header, as C
// or (cxx) as C++, where a struct's name is a type of its own.
std::string ProgramText(const NameCase &c, bool cxx) {
  std::string text = "#include \"unit.h\"\n#include \"quendrel_decoder.h\"\n\n";
  text += cxx ? "static quendrel_stream stream;\n" : "static struct quendrel_stream stream;\n";
  text += "\nint main(void)\n{\n\tint16_t out[2];\n\tsize_t frames = 0;\n";
  for (const std::string &name : c.Names)
    text += "\tframes += quendrel_decode(&" + name + "_sound, 0, 1, out) + " + UpperCase(name.c_str()) + "_FRAMES;\n";
  if (c.Bank) {
    BankText bank;
    bank.Prefix = c.Prefix;
    text += "\tframes += quendrel_decode(" + BankTableName(&bank) + "[" + BankIndexName(&bank, c.Names[0]) +
            "], 0, 1, out) + " + BankCountName(&bank) + ";\n";
  }
  text += std::string(cxx ? "\tconst quendrel_sound *first = &" : "\tconst struct quendrel_sound *first = &") +
          c.Names[0] + "_sound;\n";
  text += "\tquendrel_stream_start(&stream, first, 0);\n";
  text += "\tframes += quendrel_stream_read(&stream, 1, out);\n\treturn (int)frames;\n}\n";
  return text;
}

class CNamesCompile : public CliScratchTest {
 protected:

  // Writes the case's files into the folder.
  void WriteCase(const NameCase &c, const std::vector<TestEncodedSound> &sounds) {
    const std::string unit = Folder + "/unit.c", header = Folder + "/unit.h";
    if (c.Bank) {
      BankText bank;
      bank.Target = c.Target;
      bank.Prefix = c.Prefix;
      bank.DecoderPath = nullptr;
      for (size_t i = 0; i < c.Names.size(); ++i) bank.Entries.push_back({c.Names[i], "s.wav", &sounds[i].Sound});
      BankSave source = {&bank, 0}, declarations = {&bank, 1};
      ASSERT_TRUE(SaveFileSafely(unit.c_str(), WriteBankSaved, &source, nullptr));
      ASSERT_TRUE(SaveFileSafely(header.c_str(), WriteBankSaved, &declarations, nullptr));
    } else {
      TargetCOptions options;
      memset(&options, 0, sizeof options);
      options.Target = c.Target;
      options.Name = c.Names[0].c_str();
      ASSERT_TRUE(WriteTargetCSource(unit.c_str(), &sounds[0].Sound, &options));
      ASSERT_TRUE(WriteTargetCHeader(header.c_str(), &sounds[0].Sound, &options));
    }
    ASSERT_TRUE(WriteDecoderHeader((Folder + "/quendrel_decoder.h").c_str(), c.Target));
    WriteBytes(Folder + "/main.c", ProgramText(c, false));
    WriteBytes(Folder + "/main_cxx.c", ProgramText(c, true));
  }

  // Builds the case: "" when every step succeeds, else the first that
  // failed and what the compiler said.
  std::string Build(CTarget target) {
    const Toolchain tools = ToolchainOf(target);
    const std::string f = Folder + "/";
    const std::string steps[] = {
        tools.C + kCFlags + " -c " + f + "unit.c -o " + f + "unit_c.o",
        tools.Cxx + kCxxFlags + " -c " + f + "unit.c -o " + f + "unit_cxx.o",
        tools.C + kCFlags + " -I" + f + " -c " + f + "main.c -o " + f + "main_c.o",
        tools.Cxx + kCxxFlags + " -I" + f + " -c " + f + "main_cxx.c -o " + f + "main_cxx.o",
        tools.Link + " " + f + "main_c.o " + f + "unit_c.o -o " + f + "c_c",
        tools.Link + " " + f + "main_cxx.o " + f + "unit_cxx.o -o " + f + "cxx_cxx",
        tools.Link + " " + f + "main_c.o " + f + "unit_cxx.o -o " + f + "c_cxx",
        tools.Link + " " + f + "main_cxx.o " + f + "unit_c.o -o " + f + "cxx_c",
    };
    for (const std::string &step : steps) {
      std::string output;
      if (RunShell(step, &output) != 0) return step + "\n" + output;
      if (!output.empty()) return step + " (warned)\n" + output;
    }
    return "";
  }

  void RunCases(const std::vector<NameCase> &cases) {
    for (const NameCase &c : cases) {
      std::vector<TestEncodedSound> sounds;
      for (size_t i = 0; i < c.Names.size(); ++i) sounds.push_back(SoundFor(c.SplitFirst && i == 0));
      const std::string what = c.Names.back() + " (" + CTargetName(c.Target) + (c.Bank ? ", bank" : "") + ")";
      WriteCase(c, sounds);
      const std::string refused = CheckedBy(c, sounds);
      const std::string failed = Build(c.Target);
      if (refused.empty()) {
        EXPECT_EQ("", failed) << what << ": accepted, but does not build";
      } else {
        EXPECT_NE("", failed) << what << ": refused (" << refused << "), but builds";
        printf("%s: refused: %s\n  which fails: %.300s\n", what.c_str(), refused.c_str(), failed.c_str());
      }
    }
  }

};

TEST_F(CNamesCompile, NamesTheChecksAcceptBuildAsCAndCxxAndThoseTheyRefuseDoNot) {
  if (!HaveTool("gcc") || !HaveTool("g++")) GTEST_SKIP() << "gcc or g++ is not installed";
  const CTarget g = C_TARGET_GENERIC;
  RunCases({
      {{"kick"}, g, false, nullptr, false},
      {{"Door_Bell2"}, g, false, nullptr, false},
      {{"_kick"}, g, false, nullptr, false},
      {{"data"}, g, false, nullptr, false},
      {{"sound"}, g, false, nullptr, false},
      {{"static"}, g, false, nullptr, false},
      {{"class"}, g, false, nullptr, false},
      {{"this"}, g, false, nullptr, false},
      {{"true"}, g, false, nullptr, false},
      {{"and"}, g, false, nullptr, false},
      {{"std"}, g, false, nullptr, false},
      {{"NULL"}, g, false, nullptr, false},
      {{"size_t"}, g, false, nullptr, false},
      {{"uint8_t"}, g, false, nullptr, false},
      {{"INT16_MAX"}, g, false, nullptr, false},
      {{"quendrel_decode"}, g, false, nullptr, false},
      {{"QUENDREL_IMA_ADPCM"}, g, false, nullptr, false},
      {{"quendrel_stream"}, g, false, nullptr, false},
      {{"quendrel"}, g, false, nullptr, false},
      {{"main"}, g, false, nullptr, false},
      {{"__attribute__"}, g, false, nullptr, false},
      {{"kick", "snare", "kick_2", "KICK2"}, g, true, nullptr, false},
      {{"kick", "kick_sound"}, g, true, nullptr, false},
      {{"kick", "KICK_RATE"}, g, true, nullptr, false},
      {{"kick", "SOUND_KICK"}, g, true, nullptr, false},
      {{"kick_rate", "sound_kick"}, g, true, nullptr, false},
      {{"quendrel_bank"}, g, true, nullptr, false},
      {{"count"}, g, true, "drums", false},
      {{"max"}, g, true, "INT8", false},
      {{"kick"}, g, true, "new", false},
  });
}

TEST_F(CNamesCompile, OnAvrTheNamesOfPgmspaceAndOfSplitDataAlso) {
  if (!HaveTool("avr-gcc") || !HaveTool("avr-g++")) GTEST_SKIP() << "gcc-avr or avr-libc is not installed";
  const CTarget avr = C_TARGET_AVR;
  RunCases({
      {{"kick"}, avr, false, nullptr, true},
      {{"kick", "snare"}, avr, true, nullptr, true},
      {{"PROGMEM"}, avr, false, nullptr, false},
      {{"PGM_P"}, avr, false, nullptr, false},
      {{"memcpy_P"}, avr, false, nullptr, false},
      {{"PRId8"}, avr, false, nullptr, false},
      {{"class"}, avr, false, nullptr, false},
      {{"kick", "kick_0"}, avr, true, nullptr, false},  // kick is not split
      {{"kick", "kick_1"}, avr, true, nullptr, true},
      {{"kick", "kick_part_address"}, avr, true, nullptr, false},
  });
}

TEST_F(CNamesCompile, OnArmAsOnTheHost) {
  if (!HaveTool("arm-none-eabi-gcc") || !HaveTool("arm-none-eabi-g++"))
    GTEST_SKIP() << "gcc-arm-none-eabi or libnewlib-arm-none-eabi is not installed";
  const CTarget arm = C_TARGET_ARM;
  RunCases({
      {{"kick"}, arm, false, nullptr, false},
      {{"kick", "snare"}, arm, true, nullptr, false},
      {{"class"}, arm, false, nullptr, false},
      {{"kick", "kick_sound"}, arm, true, nullptr, false},
  });
}

// quendrel-cli's c writes a unit with --const, or for a target, that links
// from C++ and into it.
TEST_F(CNamesCompile, EachUnitOfCLinksCompiledAsCxx) {
  if (!HaveTool("g++")) GTEST_SKIP() << "g++ is not installed";
  const std::string f = Folder + "/";
  WriteBytes(f + "beep.wav", PcmWave(1, 8000, 16, Samples16(std::vector<int>(500, 1000))));
  const std::vector<std::vector<std::string>> commands = {
      {"--const", "--stdint", "--separate", "--stereo"},
      {"--const", "--stdint"},
      {"--codec", "ulaw"},
  };
  for (const std::vector<std::string> &options : commands) {
    std::vector<std::string> args = {"c", f + "beep.wav", "-o", f + "beep.c", "--header", f + "beep.h", "--name", "beep"};
    args.insert(args.end(), options.begin(), options.end());
    if (options[0] == "--const" && options.size() > 2) {
      // Two channels to keep apart: beep0 and beep1.
      WriteBytes(f + "beep.wav", PcmWave(2, 8000, 16, Samples16(std::vector<int>(1000, 1000))));
    }
    if (options[0] == "--codec") args.insert(args.end(), {"--decoder", f + "quendrel_decoder.h"});
    const CliRun run = RunQuendrelCli(args);
    ASSERT_EQ(0, run.Code) << run.Err;
    const bool target = options[0] == "--codec";
    const bool separate = options.size() > 2;
    std::string program = "#include \"beep.h\"\n";
    if (target) program += "#include \"quendrel_decoder.h\"\n";
    program += "int main(void)\n{\n";
    if (target) program += "\tint16_t out[1];\n\treturn (int)quendrel_decode(&beep_sound, 0, 1, out) + beep[0];\n";
    else if (separate) program += "\treturn beep0[0] + beep1[0] + BEEP_NUM_ELEMENTS;\n";
    else program += "\treturn beep[0] + BEEP_NUM_ELEMENTS;\n";
    program += "}\n";
    WriteBytes(f + "main.c", program);
    const std::string what = options[0] + (separate ? " --separate" : "");
    for (const char *unit : {"gcc -std=c99 -c", "g++ -x c++ -c"}) {
      for (const char *main : {"gcc -std=c99 -c", "g++ -x c++ -c"}) {
        std::string output;
        const int status = RunShell(std::string(unit) + " -Wall -Wextra -Werror " + f + "beep.c -o " + f +
                                        "beep.o && " + main + " -Wall -Wextra -Werror -I" + f + " " + f +
                                        "main.c -o " + f + "main.o && g++ " + f + "main.o " + f + "beep.o -o " + f +
                                        "program",
                                    &output);
        EXPECT_EQ(0, status) << what << ": the unit by " << unit << ", the program by " << main << "\n" << output;
      }
    }
  }
}

}  // namespace
