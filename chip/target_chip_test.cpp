// The written C on the parts it is written for. A matrix: each chip (the
// ATmegas in simavr, the Cortex-Ms in QEMU) x every codec x both link
// orders x data below and past the first 64 KiB of flash where the chip has
// room. Each case builds the C file, its header and the decoder header with
// the target's compiler (no warning under -Wall -Wextra -Wconversion
// -pedantic), links them with a small firmware (testdata/firmware/
// decode_clip.c), sound or firmware first, that decodes the sound on the
// emulated chip and prints a checksum of the samples; the test holds it
// against the host's decode of the same sound, and reads the symbol table to
// see where the data and the decoder's table lie. The small sounds are
// built a second time with QUENDREL_NO_SOURCE, as a firmware that reads no
// bank image builds them. generic is built and run on the host with gcc.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "decoder_header.h"
#include "scratch_folder_test.h"
#include "shell_command.h"
#include "symbol_address.h"
#include "target_c_writer.h"
#include "target_test_sound.h"

namespace {

const std::string kFirmware = QUENDREL_FIRMWARE_DIR;
const char kWarnings[] = " -std=c99 -Wall -Wextra -Wconversion -pedantic -Werror";

// What a command printed on standard output and error.
std::string OutputOf(const std::string &command) {
  std::string output;
  RunShell(command, &output);
  return output;
}

// A sound of the matrix, one a codec.
struct Clip {
  const char *Codec;       // its name in the messages
  TestEncodedSound Sound;  // what is written
  int Chunk;               // frames the firmware decodes a call; 0: its own 37
};

// Made by the program's encoder from a random walk with clicks, of about
// frames frames.
std::vector<Clip> Clips(size_t frames) {
  std::vector<Clip> clips;
  clips.push_back({"pcm 8", EncodedSamples(RandomSamples(1, frames, 1), 1, 8000, SOUND_CODEC_PCM, 8, 0, 0), 0});
  clips.push_back({"pcm 16", EncodedSamples(RandomSamples(2, frames / 2, 2), 2, 22050, SOUND_CODEC_PCM, 16, 1, 0), 0});
  clips.push_back({"ulaw", EncodedSamples(RandomSamples(3, frames, 1), 1, 8000, SOUND_CODEC_ULAW, 8, 0, 0), 0});
  // Stereo blocks of 256 bytes hold 249 frames; the frames end within the
  // last block, whose padding is never decoded.
  clips.push_back({"ima-adpcm", EncodedSamples(RandomSamples(4, frames / 2 / 249 * 249 + 100, 2), 2, 16000,
                                               SOUND_CODEC_IMA_ADPCM, 4, 0, 256), 0});
  // Past the first QOA frame of 5120.
  clips.push_back({"qoa", EncodedSamples(RandomSamples(5, frames * 2, 1), 1, 8000, SOUND_CODEC_QOA, 3, 0, 0), 0});
  return clips;
}

// Sounds of about 70 KB of data, more than an AVR object may be (split
// into parts there) and past the first 64 KiB of flash; the PCM ones of the
// other signedness than the small ones.
std::vector<Clip> LargeClips() {
  std::vector<Clip> clips;
  clips.push_back({"pcm 8", EncodedSamples(RandomSamples(11, 70000, 1), 1, 8000, SOUND_CODEC_PCM, 8, 1, 0), 0});
  clips.push_back({"pcm 16", EncodedSamples(RandomSamples(12, 17600, 2), 2, 22050, SOUND_CODEC_PCM, 16, 0, 0), 0});
  clips.push_back({"ulaw", EncodedSamples(RandomSamples(13, 70000, 1), 1, 8000, SOUND_CODEC_ULAW, 8, 0, 0), 0});
  // Mono blocks of 260 bytes (513 frames), which cross the parts of 16 KiB.
  clips.push_back({"ima-adpcm", EncodedSamples(RandomSamples(14, 140000, 1), 1, 16000, SOUND_CODEC_IMA_ADPCM, 4, 0,
                                               260), 0});
  // quendrel_decode_at decodes a QOA frame from its start: calls of 509
  // frames (which divides no frame) keep the run short on the emulators.
  clips.push_back({"qoa", EncodedSamples(RandomSamples(15, 88000, 2), 2, 22050, SOUND_CODEC_QOA, 3, 0, 0), 509});
  return clips;
}

// On an AVR, data of 16 KiB to 32767 bytes: one object, not split, yet more
// than a part holds.
std::vector<Clip> OneObjectClips() {
  std::vector<Clip> clips;
  clips.push_back({"pcm 8", EncodedSamples(RandomSamples(16, 20000, 1), 1, 8000, SOUND_CODEC_PCM, 8, 0, 0), 0});
  clips.push_back({"ima-adpcm", EncodedSamples(RandomSamples(17, 40000, 1), 1, 8000, SOUND_CODEC_IMA_ADPCM, 4, 0,
                                               256), 0});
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

// A chip of the matrix.
struct Chip {
  const char *Name;   // avr-gcc's -mmcu or arm-none-eabi-gcc's -mcpu
  const char *Board;  // QEMU's machine; nullptr for an ATmega in simavr
  int RoomPast64KiB;  // 1 when the flash holds the large sounds
};

// The far reads begin above 64 KiB of flash: the 644P is the largest part
// without them, the 1284P the smallest with them.
const Chip kChips[] = {
    {"atmega328p", nullptr, 0},   // 32 KiB
    {"atmega644p", nullptr, 0},   // 64 KiB
    {"atmega1284p", nullptr, 1},  // 128 KiB
    {"atmega2560", nullptr, 1},   // 256 KiB
    {"cortex-m0", "microbit", 1},
    {"cortex-m3", "lm3s6965evb", 1},
};

// One case of the matrix, and what it found wrong.
struct ChipCase {
  const Chip *On;
  const Clip *Sound;
  int Large;       // one of the large sounds
  int OneObject;   // one of the sounds of one object over 16 KiB
  int SoundFirst;  // the sound's object linked before the firmware's
  int NoSource;    // built with QUENDREL_NO_SOURCE
  std::string Folder;    // where its files are
  std::string Expected;  // the line the host's decoder gives
  std::vector<std::string> Problems;

  std::string Name() const {
    return std::string(On->Name) + ", " + Sound->Codec + (Large ? " past 64 KiB" : "") +
           (OneObject ? " of one object over 16 KiB" : "") +
           (SoundFirst ? ", sound first" : ", firmware first") + (NoSource ? ", without source reads" : "");
  }
  void Check(bool good, const std::string &problem) {
    if (!good) Problems.push_back(problem);
  }
  // Builds with the command, expecting no message at all.
  bool Build(const std::string &command) {
    std::string output;
    const int status = RunShell(command, &output);
    Check(status == 0 && output.empty(), command + "\n" + output);
    return status == 0;
  }
};

// The firmware's options: the clip's frames a call, and the decoder's
// switch.
std::string FirmwareOptions(const ChipCase &c) {
  return (c.Sound->Chunk ? " -DCHUNK=" + std::to_string(c.Sound->Chunk) : "") +
         (c.NoSource ? " -DQUENDREL_NO_SOURCE" : "");
}

// The AVR case: the firmware run in simavr, and where the linker put the
// data's parts and the decoder's table of steps.
void RunOnAvr(ChipCase *c) {
  const std::string &folder = c->Folder;
  const std::string elf = folder + "/firmware.elf";
  const std::string main = kFirmware + "/decode_clip.c", clip = folder + "/clip.c";
  if (!c->Build("avr-gcc -mmcu=" + std::string(c->On->Name) + " -Os" + kWarnings + FirmwareOptions(*c) + " -I" +
                folder + " " +
                (c->SoundFirst ? clip + " " + main : main + " " + clip) + " -o " + elf))
    return;
  const std::string run = OutputOf("timeout 120 simavr -m " + std::string(c->On->Name) + " -f 16000000 " + elf);
  const std::string printed = PrintedLine(run);
  c->Check(printed == c->Expected, "printed " + printed + ", the host decodes " + c->Expected + "\n" + run);
  // Flash addresses are below 0x800000 in the ELF file, RAM's above; the
  // RAM holds far less than the data.
  const EncodedSound &sound = c->Sound->Sound.Sound;
  const std::string nm = OutputOf("avr-nm " + elf);
  const size_t parts = sound.Bytes > 32767 ? (sound.Bytes + 16383) / 16384 : 1;
  c->Check(parts > 1 || !c->Large, "the large sound is not split into parts");
  c->Check(!c->OneObject || (parts == 1 && sound.Bytes > 16384), "the sound is not one object over 16 KiB");
  long long end = -1;  // of the part that ends last
  for (size_t part = 0; part < parts; ++part) {
    const std::string name = parts == 1 ? "clip" : "clip_" + std::to_string(part);
    const long long address = SymbolAddress(nm, name);
    c->Check(address >= 0 && address < 0x800000, name + " is not in flash\n" + nm);
    const size_t bytes = parts == 1 ? sound.Bytes : std::min<size_t>(16384, sound.Bytes - part * 16384);
    end = std::max(end, address + (long long)bytes);
  }
  c->Check(!c->Large || end > 0x10000, "the data ends within the first 64 KiB of flash\n" + nm);
  // The case the link order once broke: the table after a large sound.
  if (sound.Codec == SOUND_CODEC_IMA_ADPCM || sound.Codec == SOUND_CODEC_QOA) {
    const long long table =
        SymbolAddress(nm, sound.Codec == SOUND_CODEC_QOA ? "residuals\\.[0-9]+" : "steps\\.[0-9]+");
    const bool past = c->Large && c->SoundFirst;
    c->Check(table >= 0 && (table > 0xFFFF) == past,
             std::string("the table of steps is not ") + (past ? "past" : "within") + " the first 64 KiB\n" +
                 nm);
  }
  const std::string size = OutputOf("avr-size -A " + elf);
  std::smatch match;
  c->Check(std::regex_search(size, match, std::regex("\n\\.data +([0-9]+)")) &&
               std::stoul(match[1].str()) < 256u,
           "the data is in RAM\n" + size);
}

// The Cortex-M case: the firmware run in QEMU, and the data in flash,
// 4-byte aligned.
void RunOnArm(ChipCase *c) {
  const std::string &folder = c->Folder;
  const std::string elf = folder + "/firmware.elf";
  const std::string cpu = std::string("arm-none-eabi-gcc -mcpu=") + c->On->Name + " -mthumb -Os";
  if (!c->Build(cpu + kWarnings + FirmwareOptions(*c) + " -I" + folder + " -c " + kFirmware +
                "/decode_clip.c -o " + folder + "/main.o") ||
      !c->Build(cpu + kWarnings + FirmwareOptions(*c) + " -I" + folder + " -c " + folder + "/clip.c -o " + folder +
                "/clip.o") ||
      // The start-up is the test's own, not written output: no -pedantic.
      !c->Build(cpu + " -Wall -c " + kFirmware + "/cortex_m_start.c -o " + folder + "/start.o"))
    return;
  const std::string objects = c->SoundFirst ? folder + "/clip.o " + folder + "/main.o"
                                            : folder + "/main.o " + folder + "/clip.o";
  if (!c->Build(cpu + " " + objects + " " + folder + "/start.o -nostartfiles --specs=rdimon.specs -T " + kFirmware +
                "/cortex_m.ld -o " + elf))
    return;
  const std::string run = OutputOf("timeout 120 qemu-system-arm -M " + std::string(c->On->Board) +
                                 " -nographic -monitor none -semihosting-config enable=on,target=native -kernel " +
                                 elf);
  const std::string printed = PrintedLine(run);
  c->Check(printed == c->Expected, "printed " + printed + ", the host decodes " + c->Expected + "\n" + run);
  // Flash is at 0, RAM at 0x20000000.
  const std::string nm = OutputOf("arm-none-eabi-nm " + elf);
  const long long address = SymbolAddress(nm, "clip");
  c->Check(address >= 0 && address < 0x20000000, "the data is not in flash\n" + nm);
  c->Check(address % 4 == 0, "the data is not 4-byte aligned");
  c->Check(!c->Large || address + (long long)c->Sound->Sound.Sound.Bytes > 0x10000,
           "the data ends within the first 64 KiB");
}

// Runs every case, a few at a time: each spends its time in the compilers
// and the emulators.
void RunCases(std::vector<ChipCase> *cases) {
  const unsigned width = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
  std::atomic<size_t> next(0);
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < width; ++w)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < cases->size();) {
        ChipCase &c = (*cases)[i];
        if (c.On->Board) {
          RunOnArm(&c);
        } else {
          RunOnAvr(&c);
        }
      }
    });
  for (std::thread &worker : workers) worker.join();
}

class TargetChip : public ScratchFolderTest {
 protected:
  TargetChip() : ScratchFolderTest("quendrel_chip_") {}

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
    std::string output;
    EXPECT_EQ(0, RunShell(command, &output)) << what << ": " << command << "\n" << output;
    EXPECT_EQ("", output) << what << ": " << command;
  }

  // Every case of the matrix on the chips of one kind (with a board or
  // without), each written in a folder of its own; then run, and what each
  // found wrong reported under its name.
  void RunMatrix(int onBoards) {
    const std::vector<Clip> small = Clips(3000), large = LargeClips(), oneObject = OneObjectClips();
    std::vector<ChipCase> cases;
    for (const Chip &chip : kChips) {
      if ((chip.Board != nullptr) != (onBoards != 0)) continue;
      // Small, large where the chip has room, and on an AVR one object over
      // 16 KiB.
      for (int size = 0; size <= 2; ++size) {
        const int isLarge = size == 1, isOneObject = size == 2;
        if ((isLarge && !chip.RoomPast64KiB) || (isOneObject && onBoards)) continue;
        for (const Clip &clip : isLarge ? large : isOneObject ? oneObject : small) {
          // The small ones a third time, without source reads.
          for (int form = 0; form <= (size == 0 ? 2 : 1); ++form) {
            ChipCase c = {&chip, &clip, isLarge, isOneObject, form == 1, form == 2, "", "", {}};
            c.Folder = WriteClip(clip.Sound.Sound, onBoards ? C_TARGET_ARM : C_TARGET_AVR);
            c.Expected = ExpectedLine(clip.Sound.Sound);
            cases.push_back(c);
          }
        }
      }
    }
    RunCases(&cases);
    for (const ChipCase &c : cases)
      for (const std::string &problem : c.Problems) ADD_FAILURE() << c.Name() << ": " << problem;
  }

  int Written = 0;
};

TEST_F(TargetChip, GenericBuildsWithGccAndGxxAndDecodesOnTheHostAsTheHeaderDoes) {
  if (!HaveTool("gcc")) GTEST_SKIP() << "gcc is not installed";
  for (const Clip &clip : Clips(3000)) {
    const std::string folder = WriteClip(clip.Sound.Sound, C_TARGET_GENERIC);
    const std::string program = folder + "/decode_clip";
    Build(clip.Codec, "gcc -O2" + std::string(kWarnings) + " -I" + folder + " " + kFirmware + "/decode_clip.c " +
                          folder + "/clip.c -o " + program);
    EXPECT_EQ(ExpectedLine(clip.Sound.Sound), PrintedLine(OutputOf(program))) << clip.Codec;
    Build(clip.Codec, "gcc -O2" + std::string(kWarnings) + " -DQUENDREL_NO_SOURCE -I" + folder + " " + kFirmware +
                          "/decode_clip.c " + folder + "/clip.c -o " + program + "_no_source");
    EXPECT_EQ(ExpectedLine(clip.Sound.Sound), PrintedLine(OutputOf(program + "_no_source")))
        << clip.Codec << ", without source reads";
    // The header and the decoder also serve a C++ program (an Arduino
    // sketch) that links the C file.
    if (!HaveTool("g++")) continue;
    Build(clip.Codec, "gcc -O2" + std::string(kWarnings) + " -c " + folder + "/clip.c -o " + folder + "/clip.o");
    Build(clip.Codec, "g++ -O2 -x c++ -std=c++11 -Wall -Wextra -Wconversion -pedantic -Werror -I" + folder + " " +
                          kFirmware + "/decode_clip.c -x none " + folder + "/clip.o -o " + program + "_cpp");
    EXPECT_EQ(ExpectedLine(clip.Sound.Sound), PrintedLine(OutputOf(program + "_cpp"))) << clip.Codec;
  }
}

TEST_F(TargetChip, AvrDecodesSoundsHeldInRamAsTheHostDoes) {
  if (!HaveTool("avr-gcc") || !HaveTool("simavr") || !HaveTool("avr-nm"))
    GTEST_SKIP() << "gcc-avr, avr-libc or simavr is not installed";
  // The generic C file's data is in RAM on an AVR: the decoder reads it
  // there, where it reads flash for --target avr. The 1284P's 16 KiB of RAM
  // hold each small sound.
  const std::vector<Clip> clips = Clips(3000);
  std::vector<std::string> folders, problems(clips.size());
  for (const Clip &clip : clips) folders.push_back(WriteClip(clip.Sound.Sound, C_TARGET_GENERIC));
  std::vector<std::thread> workers;
  for (size_t i = 0; i < clips.size(); ++i)
    workers.emplace_back([&, i] {
      const std::string elf = folders[i] + "/firmware.elf";
      const std::string command = "avr-gcc -mmcu=atmega1284p -Os" + std::string(kWarnings) + " -I" + folders[i] +
                                  " " + kFirmware + "/decode_clip.c " + folders[i] + "/clip.c -o " + elf;
      std::string built;
      if (RunShell(command, &built) != 0 || !built.empty()) {
        problems[i] = command + "\n" + built;
        return;
      }
      const std::string printed = PrintedLine(OutputOf("timeout 120 simavr -m atmega1284p -f 16000000 " + elf));
      const std::string expected = ExpectedLine(clips[i].Sound.Sound);
      if (printed != expected) problems[i] = "printed " + printed + ", the host decodes " + expected;
      else if (SymbolAddress(OutputOf("avr-nm " + elf), "clip") < 0x800000) problems[i] = "the data is not in RAM";
    });
  for (std::thread &worker : workers) worker.join();
  for (size_t i = 0; i < clips.size(); ++i) EXPECT_EQ("", problems[i]) << clips[i].Codec;
}

TEST_F(TargetChip, AvrDecodesEveryCodecOnEveryAtmegaInEitherLinkOrder) {
  if (!HaveTool("avr-gcc") || !HaveTool("simavr") || !HaveTool("avr-nm") || !HaveTool("avr-size"))
    GTEST_SKIP() << "gcc-avr, avr-libc or simavr is not installed";
  RunMatrix(0);
}

TEST_F(TargetChip, ArmDecodesEveryCodecOnACortexM0AndM3InEitherLinkOrder) {
  if (!HaveTool("arm-none-eabi-gcc") || !HaveTool("qemu-system-arm") || !HaveTool("arm-none-eabi-nm"))
    GTEST_SKIP() << "gcc-arm-none-eabi, libnewlib-arm-none-eabi or qemu-system-arm is not installed";
  RunMatrix(1);
}

}  // namespace
