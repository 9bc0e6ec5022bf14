// The player on an AVR's pin, read in simavr: the firmware of testdata/
// firmware/play_pwm.c (built with avr-gcc under -Wall -Wextra -Wconversion
// -pedantic -Werror, with sounds the program's writer writes for avr) runs
// on an emulated ATmega328P (and a 2560, whose OC2B is another pin), and the
// harness records every write to OCR2B with its cycle and the firmware's
// marks on PORTB. The values written must be the host's quendrel_player_next
// stream, mapped as (uint8_t)((sample >> 8) + 128), one sample late (each
// interrupt writes what the one before computed); consecutive writes
// F_CPU / rate cycles apart within a few; and after quendrel_avr_pwm_stop
// the timers stand still and the pin is low.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "quendrel_player.h"
#include "scratch_folder_test.h"
#include "shell_command.h"
#include "sound_descriptor.h"
#include "target_c_writer.h"
#include "target_test_sound.h"

extern "C" {
#include "sim_avr.h"
#include "sim_elf.h"
}

namespace {

const std::string kFirmware = QUENDREL_FIRMWARE_DIR;
const std::string kHeaders = QUENDREL_CHIP_INCLUDE_DIR;
const unsigned long kClock = 16000000;
const unsigned kRate = 8000;

// A write the firmware made, at its cycle.
struct Write {
  uint64_t Cycle;
  uint8_t Value;
};

struct Recording {
  std::vector<Write> Pwm;    // OCR2B
  std::vector<Write> Marks;  // PORTB
  uint8_t Timer1Control = 0xFF, Timer2Control = 0xFF, PwmMode = 0xFF, PinPort = 0xFF;
};

void RecordWrite(avr_t *avr, avr_io_addr_t, uint8_t value, void *param) {
  ((std::vector<Write> *)param)->push_back({avr->cycle, value});
}

// The ATmega's registers the test reads (data addresses, the same on the
// 328P and the 2560).
const avr_io_addr_t kOcr2b = 0xB4, kPortb = 0x25, kTccr1b = 0x81, kTccr2a = 0xB0, kTccr2b = 0xB1;

// Runs the firmware until it sleeps with interrupts off (or 200 M cycles).
Recording RunFirmware(const std::string &elf, const char *mcu, avr_io_addr_t pinPort) {
  Recording recording;
  elf_firmware_t firmware;
  memset(&firmware, 0, sizeof firmware);
  if (elf_read_firmware(elf.c_str(), &firmware) != 0) return recording;
  avr_t *avr = avr_make_mcu_by_name(mcu);
  if (!avr) return recording;
  avr_init(avr);
  avr->frequency = kClock;
  avr->log = 0;
  avr_load_firmware(avr, &firmware);
  avr_register_io_write(avr, kOcr2b, RecordWrite, &recording.Pwm);
  avr_register_io_write(avr, kPortb, RecordWrite, &recording.Marks);
  int state = cpu_Running;
  while (state != cpu_Done && state != cpu_Crashed && avr->cycle < 200000000u) state = avr_run(avr);
  recording.Timer1Control = avr->data[kTccr1b];
  recording.Timer2Control = avr->data[kTccr2b];
  recording.PwmMode = avr->data[kTccr2a];
  recording.PinPort = avr->data[pinPort];
  avr_terminate(avr);
  // What simavr's loader allocated, which it leaves to the caller.
  for (uint32_t i = 0; i < firmware.symbolcount; ++i) free(firmware.symbol[i]);
  free(firmware.symbol);
  free(firmware.flash);
  free(firmware.eeprom);
  free(firmware.fuse);
  free(firmware.lockbits);
  return recording;
}

// A chip of the test: its name for avr-gcc and simavr, OC2B's port.
struct Chip {
  const char *Mcu;
  avr_io_addr_t PinPort;  // PORTD (0x2B) on the 328P, PORTH (0x102) on the 2560
  int PinBit;
};

class PwmChip : public ScratchFolderTest {
 protected:
  PwmChip() : ScratchFolderTest("quendrel_pwm_") {}

  // Writes a.c/a.h and b.c/b.h for avr, builds the scenario's firmware for
  // the chip; the ELF's path, or "" (with the failure reported).
  std::string Build(const Chip &chip, int scenario, const EncodedSound &a, size_t loopStart, size_t loopEnd,
                    const EncodedSound &b, int loopedMs) {
    const std::string folder = Folder + "/" + chip.Mcu + "_" + std::to_string(scenario);
    std::filesystem::create_directories(folder);
    TargetCOptions options;
    memset(&options, 0, sizeof options);
    options.Target = C_TARGET_AVR;
    options.Name = "a";
    options.LoopStart = loopStart;
    options.LoopEnd = loopEnd;
    EXPECT_NE(0, WriteTargetCSource((folder + "/a.c").c_str(), &a, &options));
    EXPECT_NE(0, WriteTargetCHeader((folder + "/a.h").c_str(), &a, &options));
    options.Name = "b";
    options.LoopStart = options.LoopEnd = 0;
    EXPECT_NE(0, WriteTargetCSource((folder + "/b.c").c_str(), &b, &options));
    EXPECT_NE(0, WriteTargetCHeader((folder + "/b.h").c_str(), &b, &options));
    const std::string elf = folder + "/fw.elf";
    const std::string command = std::string("avr-gcc -mmcu=") + chip.Mcu +
                                " -Os -std=c99 -Wall -Wextra -Wconversion -pedantic -Werror -DF_CPU=" +
                                std::to_string(kClock) + "UL -DPLAY_RATE=" + std::to_string(kRate) +
                                "u -DSCENARIO=" + std::to_string(scenario) + " -DLOOPED_MS=" +
                                std::to_string(loopedMs) + " -I" + folder + " -I" + kHeaders + " " + kFirmware +
                                "/play_pwm.c " + folder + "/a.c " + folder + "/b.c -o " + elf;
    std::string output;
    const int status = RunShell(command, &output);
    EXPECT_EQ(0, status) << command << "\n" << output;
    EXPECT_EQ("", output) << command;
    return status == 0 ? elf : "";
  }

  // The host's samples for the recording's marks, each start taking effect
  // early (in the interrupt just before its mark: bit i of early for start
  // i) or not; a stop takes effect at its mark.
  std::vector<int16_t> HostSamples(const Recording &r, const std::vector<const quendrel_sound *> &starts,
                                   const std::vector<uint16_t> &gains, unsigned early) {
    quendrel_player player;
    quendrel_player_init(&player, kRate);
    std::vector<int16_t> samples;
    std::vector<int> voices;
    // The writes before each mark.
    std::vector<size_t> at;
    for (const Write &m : r.Marks) {
      size_t before = 0;
      while (before < r.Pwm.size() && r.Pwm[before].Cycle < m.Cycle) ++before;
      at.push_back(before);
    }
    size_t mark = 0, started = 0;
    for (size_t call = 0; call + 1 < r.Pwm.size(); ++call) {
      for (; mark + 1 < r.Marks.size(); ++mark) {
        const int isStart = r.Marks[mark].Value == 1;
        const size_t effect = isStart && (early >> started & 1) && at[mark] > 0 ? at[mark] - 1 : at[mark];
        if (effect > call) break;
        if (isStart) {
          voices.push_back(quendrel_player_start(&player, starts[started], gains[started]));
          ++started;
        } else {
          for (int v : voices) quendrel_player_stop(&player, v);
        }
      }
      samples.push_back(quendrel_player_next(&player));
    }
    return samples;
  }

  // Holds the recording against the host's player given the same starts
  // (sound and gain, in the order of the marks) and stops.
  void Check(const char *what, const Chip &chip, Recording r, const std::vector<const quendrel_sound *> &starts,
             const std::vector<uint16_t> &gains, int stops) {
    ASSERT_EQ(starts.size() + stops + 1, r.Marks.size()) << what << ": the firmware's marks";
    ASSERT_GT(r.Pwm.size(), 10u) << what;
    // quendrel_avr_pwm_start's own write of the middle, before the timer runs.
    EXPECT_EQ(128, r.Pwm[0].Value) << what;
    EXPECT_LT(r.Pwm[1].Cycle - r.Pwm[0].Cycle, 2 * kClock / kRate) << what;
    r.Pwm.erase(r.Pwm.begin());
    // Each interrupt writes the sample the one before computed.
    std::vector<uint8_t> written;
    for (size_t i = 1; i < r.Pwm.size(); ++i) written.push_back(r.Pwm[i].Value);
    std::vector<uint8_t> closest;
    size_t fewest = SIZE_MAX;
    for (unsigned early = 0; early < 1u << starts.size(); ++early) {
      std::vector<uint8_t> expected;
      for (int16_t sample : HostSamples(r, starts, gains, early)) expected.push_back((uint8_t)((sample >> 8) + 128));
      size_t wrong = 0;
      for (size_t i = 0; i < written.size(); ++i) wrong += written[i] != expected[i];
      if (wrong < fewest) {
        fewest = wrong;
        closest = expected;
      }
    }
    EXPECT_EQ(0u, fewest) << what << ": writes that are not the host's samples";
    for (size_t i = 0, shown = 0; i < written.size() && fewest && shown < 5; ++i)
      if (written[i] != closest[i] && ++shown)
        ADD_FAILURE() << what << ": write " << i + 1 << " is " << (int)written[i] << ", the host's "
                      << (int)closest[i];
    EXPECT_EQ(128, r.Pwm[0].Value) << what << ": the first interrupt writes the middle";
    const uint64_t period = kClock / kRate;
    uint64_t least = UINT64_MAX, most = 0;
    for (size_t i = 1; i < r.Pwm.size(); ++i) {
      least = std::min(least, r.Pwm[i].Cycle - r.Pwm[i - 1].Cycle);
      most = std::max(most, r.Pwm[i].Cycle - r.Pwm[i - 1].Cycle);
    }
    EXPECT_LE(period - 4, least) << what;
    EXPECT_GE(period + 4, most) << what;
    EXPECT_LT(r.Pwm.back().Cycle, r.Marks.back().Cycle) << what << ": no write after the stop";
    EXPECT_EQ(0, r.Timer1Control) << what << ": Timer1 stopped";
    EXPECT_EQ(0, r.Timer2Control) << what << ": Timer2 stopped";
    EXPECT_EQ(0, r.PwmMode & 0xF0) << what << ": OC2B back to its port";
    EXPECT_EQ(0, r.PinPort & (1 << chip.PinBit)) << what << ": the pin low";
  }
};

const Chip kUno = {"atmega328p", 0x2B, 3};
const Chip kMega = {"atmega2560", 0x102, 6};

TEST_F(PwmChip, OneVoiceTwoOverlappingVoicesAndALoopPlayOnOc2bAsTheHostPlays) {
  if (!HaveTool("avr-gcc")) GTEST_SKIP() << "gcc-avr and avr-libc are not installed";
  // IMA ADPCM mono blocks of 256 bytes (505 frames): the loop crosses one.
  TestEncodedSound a = EncodedSamples(RandomSamples(21, 1100, 1), 1, 8000, SOUND_CODEC_IMA_ADPCM, 4, 0, 256);
  TestEncodedSound b = EncodedSamples(RandomSamples(22, 700, 1), 1, 8000, SOUND_CODEC_ULAW, 8, 0, 0);
  TestEncodedSound fast = EncodedSamples(RandomSamples(23, 900, 2), 2, 11025, SOUND_CODEC_PCM, 8, 0, 0);
  ASSERT_GT(a.Sound.Frames, 0u);
  const uint32_t loopStart = 300, loopEnd = 800;
  const quendrel_sound plainA = DescriptorOf(a.Sound, 0, 0), loopedA = DescriptorOf(a.Sound, loopStart, loopEnd),
                       soundB = DescriptorOf(b.Sound, 0, 0), fastA = DescriptorOf(fast.Sound, 0, 0);
  for (const Chip &chip : {kUno, kMega}) {
    std::string elf = Build(chip, 1, a.Sound, 0, 0, b.Sound, 0);
    if (!elf.empty()) Check("one voice", chip, RunFirmware(elf, chip.Mcu, chip.PinPort), {&plainA}, {256}, 0);
    elf = Build(chip, 2, a.Sound, 0, 0, b.Sound, 0);
    if (!elf.empty())
      Check("two voices", chip, RunFirmware(elf, chip.Mcu, chip.PinPort), {&plainA, &soundB}, {300, 90}, 0);
    // 800 frames, then three loops of 500 and some: 2,400 samples, 300 ms.
    elf = Build(chip, 3, a.Sound, loopStart, loopEnd, b.Sound, 330);
    if (!elf.empty()) {
      const Recording r = RunFirmware(elf, chip.Mcu, chip.PinPort);
      Check("a loop", chip, r, {&loopedA}, {256}, 1);
      // The stop came after three loops.
      size_t before = 0, started = 0;
      for (const Write &w : r.Pwm) {
        if (r.Marks.size() > 1 && w.Cycle < r.Marks[1].Cycle) ++before;
        if (!r.Marks.empty() && w.Cycle < r.Marks[0].Cycle) ++started;
      }
      EXPECT_GE(before - started, loopEnd + 3 * (loopEnd - loopStart)) << chip.Mcu;
    }
  }
  // A stereo sound at another rate, stepped to the player's.
  std::string elf = Build(kUno, 1, fast.Sound, 0, 0, b.Sound, 0);
  if (!elf.empty()) Check("stereo at 11025 Hz", kUno, RunFirmware(elf, kUno.Mcu, kUno.PinPort), {&fastA}, {256}, 0);
}

TEST_F(PwmChip, TheHeadersBuildWithEveryCompilerWithoutAWarning) {
  // A unit that only includes them (none of their functions called) and
  // one that uses every call.
  const std::string uses = Folder + "/uses.c", includes = Folder + "/includes.c";
  FILE *file = fopen(uses.c_str(), "w");
  ASSERT_NE(nullptr, file);
  fputs("#include \"quendrel_avr_pwm.h\"\n"
        "static struct quendrel_player player;\n"
        "int play(const struct quendrel_sound *s, int16_t *out) {\n"
        "  int voice;\n"
        "  quendrel_player_init(&player, 8000);\n"
        "  voice = quendrel_player_start(&player, s, 256);\n"
        "  quendrel_player_set_gain(&player, voice, 100);\n"
        "  quendrel_player_fill(&player, out, 16);\n"
        "  out[0] = quendrel_player_next(&player);\n"
        "  quendrel_player_stop(&player, voice);\n"
        "  return quendrel_player_busy(&player, voice);\n"
        "}\n",
        file);
  fclose(file);
  file = fopen(includes.c_str(), "w");
  ASSERT_NE(nullptr, file);
  fputs("#include \"quendrel_avr_pwm.h\"\nint nothing;\n", file);
  fclose(file);
  const char *const compilers[] = {"gcc -std=c99", "g++ -x c++ -std=c++11", "clang -std=c99",
                                   "avr-gcc -mmcu=atmega328p -Os -std=c99 -DF_CPU=16000000UL",
                                   "avr-g++ -x c++ -mmcu=atmega2560 -Os -DF_CPU=16000000UL",
                                   "arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb -Os -std=c99"};
  int built = 0;
  for (const char *compiler : compilers) {
    const std::string tool(compiler, strcspn(compiler, " "));
    if (!HaveTool(tool.c_str())) continue;
    for (const std::string &unit : {uses, includes}) {
      const std::string command = std::string(compiler) + " -Wall -Wextra -Wconversion -pedantic -Werror -I" +
                                  kHeaders + " -c " + unit + " -o " + Folder + "/unit.o";
      std::string output;
      const int status = RunShell(command, &output);
      EXPECT_EQ(0, status) << command << "\n" << output;
      EXPECT_EQ("", output) << command;
    }
    ++built;
  }
  if (!built) GTEST_SKIP() << "none of the compilers is installed";
}

}  // namespace
