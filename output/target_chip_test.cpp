// The written C on the parts it is written for: for each target and codec,
// the C file, its header and the decoder header are built with the target's
// compiler (no warning under -Wall -Wextra -pedantic), linked into a small
// firmware (testdata/firmware/decode_clip.c) that decodes the sound on an
// emulated chip (an ATmega328P and an ATmega2560 in simavr, a Cortex-M3 and
// a Cortex-M0 in QEMU) and prints a checksum of the samples; the test holds it against the
// host's decode of the same sound, and reads the symbol table to see the
// data in flash. generic is built and run on the host with gcc.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "decoder_header.h"
#include "target_c_writer.h"
#include "target_test_sound.h"

namespace {

const std::string kFirmware = QUENDREL_FIRMWARE_DIR;
const char kWarnings[] = " -std=c99 -Wall -Wextra -pedantic -Werror";

// What a command printed on standard output and error, and how it ended.
struct CommandResult {
  std::string Output;
  int Status;
};

CommandResult RunCommand(const std::string &command) {
  CommandResult result = {"", -1};
  FILE *pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) result.Output.append(chunk, n);
  result.Status = pclose(pipe);
  return result;
}

int HaveTool(const char *tool) { return RunCommand(std::string("command -v ") + tool).Status == 0; }

// The sounds, one a codec, of about frames frames.
struct Clip {
  const char *Codec;       // its name in the messages
  TestEncodedSound Sound;  // what is written
};

// Made by the program's encoder from a random walk with clicks.
std::vector<Clip> Clips(size_t frames) {
  std::vector<Clip> clips;
  clips.push_back({"pcm 8", EncodedSamples(RandomSamples(1, frames, 1), 1, 8000, SOUND_CODEC_PCM, 8, 0, 0)});
  clips.push_back({"pcm 16", EncodedSamples(RandomSamples(2, frames / 2, 2), 2, 22050, SOUND_CODEC_PCM, 16, 1, 0)});
  clips.push_back({"ulaw", EncodedSamples(RandomSamples(3, frames, 1), 1, 8000, SOUND_CODEC_ULAW, 8, 0, 0)});
  // Stereo blocks of 256 bytes hold 249 frames; the frames end within the
  // last block, whose padding is never decoded.
  clips.push_back({"ima-adpcm", EncodedSamples(RandomSamples(4, frames / 2 / 249 * 249 + 100, 2), 2, 16000,
                                               SOUND_CODEC_IMA_ADPCM, 4, 0, 256)});
  return clips;
}

// "sum 0123abcd frames 4000" as the firmware prints it and the host's
// decoder computes it.
std::string ExpectedLine(const EncodedSound &sound) {
  HostSound host = HostSoundOf(sound);
  uint32_t frames = 0;
  uint32_t sum = HostClipSum(&host, &frames);
  EXPECT_GT(frames, 0u) << "the clip is empty";
  // The decoding ends at the sound's frames, not at its data's end.
  EXPECT_EQ(sound.Frames, frames);
  char line[64];
  snprintf(line, sizeof line, "sum %08lx frames %lu", (unsigned long)sum, (unsigned long)frames);
  return line;
}

// The lines the firmware printed, its colour escapes dropped: the sum of
// the frames decoded from each frame and that of the stream. Both are to be
// what the host's decoder gives.
std::string PrintedLine(const std::string &output) {
  std::string plain = std::regex_replace(output, std::regex("\x1b\\[[0-9;]*m"), "");
  std::regex line("sum [0-9a-f]{8} frames [0-9]+");
  std::vector<std::string> lines;
  for (std::sregex_iterator i(plain.begin(), plain.end(), line), end; i != end; ++i) lines.push_back(i->str());
  // simavr shows what the UART sends twice: as it comes and line by line.
  if (lines.size() == 4 && lines[0] == lines[2] && lines[1] == lines[3]) lines.resize(2);
  if (lines.size() != 2) return "<" + std::to_string(lines.size()) + " lines printed>";
  if (lines[0] != lines[1]) return "<the stream differs: " + lines[1] + ">";
  return lines[0];
}

// Symbol addresses from nm's output: name -> address.
long long SymbolAddress(const std::string &nmOutput, const std::string &name) {
  std::smatch match;
  if (std::regex_search(nmOutput, match, std::regex("(^|\n)([0-9a-f]+) [A-Za-z] " + name + "(\n|$)")))
    return std::stoll(match[2].str(), nullptr, 16);
  return -1;
}

class TargetChip : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = (std::filesystem::temp_directory_path() /
              ("quendrel_chip_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!HasFailure()) std::filesystem::remove_all(Folder, ignored);
  }

  // Writes clip.c, clip.h and quendrel_decoder.h for target; the path of
  // the folder they are in.
  std::string WriteClip(const EncodedSound &sound, CTarget target) {
    std::string folder = Folder + "/" + CTargetName(target) + std::to_string(Written++);
    std::filesystem::create_directories(folder);
    TargetCOptions options;
    memset(&options, 0, sizeof options);
    options.Target = target;
    options.Name = "clip";
    EXPECT_NE(0, WriteTargetCSource((folder + "/clip.c").c_str(), &sound, &options));
    EXPECT_NE(0, WriteTargetCHeader((folder + "/clip.h").c_str(), &sound, &options));
    EXPECT_NE(0, WriteDecoderHeader((folder + "/quendrel_decoder.h").c_str(), target));
    return folder;
  }

  // Builds with the command, expecting no message at all.
  void Build(const std::string &what, const std::string &command) {
    CommandResult built = RunCommand(command);
    EXPECT_EQ(0, built.Status) << what << ": " << command << "\n" << built.Output;
    EXPECT_EQ("", built.Output) << what << ": " << command;
  }

  // The AVR firmware of the sound for mcu: runs it in simavr and checks
  // what it printed and where its data lies.
  void RunOnAvr(const Clip &clip, const char *mcu) {
    const std::string folder = WriteClip(clip.Sound.Sound, C_TARGET_AVR);
    const std::string elf = folder + "/firmware.elf";
    const std::string what = std::string(mcu) + ", " + clip.Codec;
    Build(what, "avr-gcc -mmcu=" + std::string(mcu) + " -Os" + kWarnings + " -I" + folder + " " + kFirmware +
                    "/decode_clip.c " + folder + "/clip.c -o " + elf);
    CommandResult run = RunCommand("timeout 120 simavr -m " + std::string(mcu) + " -f 16000000 " + elf);
    EXPECT_EQ(ExpectedLine(clip.Sound.Sound), PrintedLine(run.Output)) << what << "\n" << run.Output;
    // Flash addresses are below 0x800000 in the ELF file, RAM's above; the
    // RAM holds far less than the data.
    CommandResult nm = RunCommand("avr-nm " + elf);
    const int parts = clip.Sound.Sound.Bytes > 32767 ? (int)((clip.Sound.Sound.Bytes + 16383) / 16384) : 1;
    for (int part = 0; part < parts; ++part) {
      const std::string name = parts == 1 ? "clip" : "clip_" + std::to_string(part);
      const long long address = SymbolAddress(nm.Output, name);
      EXPECT_GE(address, 0) << what << ": no " << name << "\n" << nm.Output;
      EXPECT_LT(address, 0x800000) << what << ": " << name << " is not in flash";
      if (address > HighestPart) HighestPart = address;
    }
    CommandResult size = RunCommand("avr-size -A " + elf);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(size.Output, match, std::regex("\n\\.data +([0-9]+)"))) << size.Output;
    EXPECT_LT(std::stoul(match[1].str()), 256u) << what << "\n" << size.Output;
  }

  std::string Folder;
  int Written = 0;
  long long HighestPart = -1;  // the highest address of a part RunOnAvr found
};

TEST_F(TargetChip, GenericBuildsWithGccAndGxxAndDecodesOnTheHostAsTheHeaderDoes) {
  if (!HaveTool("gcc")) GTEST_SKIP() << "gcc is not installed";
  for (const Clip &clip : Clips(3000)) {
    const std::string folder = WriteClip(clip.Sound.Sound, C_TARGET_GENERIC);
    const std::string program = folder + "/decode_clip";
    Build(clip.Codec, "gcc -O2" + std::string(kWarnings) + " -I" + folder + " " + kFirmware + "/decode_clip.c " +
                          folder + "/clip.c -o " + program);
    EXPECT_EQ(ExpectedLine(clip.Sound.Sound), PrintedLine(RunCommand(program).Output)) << clip.Codec;
    // The header and the decoder also serve a C++ program (an Arduino
    // sketch) that links the C file.
    if (!HaveTool("g++")) continue;
    Build(clip.Codec, "gcc -O2" + std::string(kWarnings) + " -c " + folder + "/clip.c -o " + folder + "/clip.o");
    Build(clip.Codec, "g++ -O2 -x c++ -std=c++11 -Wall -Wextra -pedantic -Werror -I" + folder + " " + kFirmware +
                          "/decode_clip.c -x none " + folder + "/clip.o -o " + program + "_cpp");
    EXPECT_EQ(ExpectedLine(clip.Sound.Sound), PrintedLine(RunCommand(program + "_cpp").Output)) << clip.Codec;
  }
}

TEST_F(TargetChip, AvrDecodesOnAnEmulatedAtmega328p) {
  if (!HaveTool("avr-gcc") || !HaveTool("simavr") || !HaveTool("avr-nm") || !HaveTool("avr-size"))
    GTEST_SKIP() << "gcc-avr, avr-libc or simavr is not installed";
  for (const Clip &clip : Clips(3000)) RunOnAvr(clip, "atmega328p");
}

TEST_F(TargetChip, AvrReadsSplitDataPastTheFirst64KiBOnAnEmulatedAtmega2560) {
  if (!HaveTool("avr-gcc") || !HaveTool("simavr") || !HaveTool("avr-nm") || !HaveTool("avr-size"))
    GTEST_SKIP() << "gcc-avr, avr-libc or simavr is not installed";
  // Seven parts, the last ones beyond 64 KiB of flash.
  Clip ulaw = {"ulaw", EncodedSamples(RandomSamples(5, 100000, 1), 1, 8000, SOUND_CODEC_ULAW, 8, 0, 0)};
  RunOnAvr(ulaw, "atmega2560");
  EXPECT_GT(HighestPart, 0xFFFF);
  for (const Clip &clip : Clips(3000)) RunOnAvr(clip, "atmega2560");
  // IMA ADPCM over the object limit: its blocks cross the parts.
  Clip ima = {"ima-adpcm split", EncodedSamples(RandomSamples(6, 70000, 1), 1, 8000, SOUND_CODEC_IMA_ADPCM, 4, 0, 256)};
  RunOnAvr(ima, "atmega2560");
}

TEST_F(TargetChip, ArmDecodesOnAnEmulatedCortexM3AndM0) {
  if (!HaveTool("arm-none-eabi-gcc") || !HaveTool("qemu-system-arm") || !HaveTool("arm-none-eabi-nm"))
    GTEST_SKIP() << "gcc-arm-none-eabi, libnewlib-arm-none-eabi or qemu-system-arm is not installed";
  struct Board {
    const char *Cpu;      // -mcpu
    const char *Machine;  // QEMU's board
  } boards[] = {{"cortex-m3", "lm3s6965evb"}, {"cortex-m0", "microbit"}};
  for (const Board &board : boards) {
    const std::string cpu = std::string("arm-none-eabi-gcc -mcpu=") + board.Cpu + " -mthumb -Os";
    for (const Clip &clip : Clips(3000)) {
      const std::string what = std::string(board.Cpu) + ", " + clip.Codec;
      const std::string folder = WriteClip(clip.Sound.Sound, C_TARGET_ARM);
      const std::string elf = folder + "/firmware.elf";
      Build(what, cpu + kWarnings + " -I" + folder + " -c " + kFirmware + "/decode_clip.c -o " + folder + "/main.o");
      Build(what, cpu + kWarnings + " -I" + folder + " -c " + folder + "/clip.c -o " + folder + "/clip.o");
      // The start-up is the test's own, not written output: no -pedantic.
      Build(what, cpu + " -Wall -c " + kFirmware + "/cortex_m_start.c -o " + folder + "/start.o");
      Build(what, cpu + " " + folder + "/main.o " + folder + "/clip.o " + folder +
                      "/start.o -nostartfiles --specs=rdimon.specs -T " + kFirmware + "/cortex_m.ld -o " + elf);
      CommandResult run = RunCommand("timeout 120 qemu-system-arm -M " + std::string(board.Machine) +
                                     " -nographic -monitor none -semihosting-config enable=on,target=native -kernel " +
                                     elf);
      EXPECT_EQ(ExpectedLine(clip.Sound.Sound), PrintedLine(run.Output)) << what << "\n" << run.Output;
      // Flash is at 0, RAM at 0x20000000; the data is 4-byte aligned.
      CommandResult nm = RunCommand("arm-none-eabi-nm " + elf);
      const long long address = SymbolAddress(nm.Output, "clip");
      EXPECT_GE(address, 0) << nm.Output;
      EXPECT_LT(address, 0x20000000) << what << ": the data is not in flash";
      EXPECT_EQ(0, address % 4) << what;
    }
  }
}

}  // namespace
