// The player on an AVR's pin, read in simavr: the firmware of testdata/
// firmware/play_pwm.c (built with avr-gcc under -Wall -Wextra -Wconversion
// -pedantic -Werror, with sounds the program's writer writes for avr) runs
// on an emulated ATmega328P (and a 2560, whose OC2B is another pin), and the
// harness records every write to OCR2B with its cycle and the firmware's
// marks on PORTB. The values written must be the host's quendrel_player_next
// stream, mapped as (uint8_t)((sample >> 8) + 128), one sample late (each
// interrupt writes what the one before computed); consecutive writes
// F_CPU / rate cycles apart within a few; and after quendrel_avr_pwm_stop
// the timers stand still and the pin is low. The player's reading of data
// wherever it lies has a table of its own (testdata/firmware/play_clip.c,
// a looping sound alone at 16 kHz, QOA at 8): split into parts and past
// the first 64 KiB of flash on the 2560 and the 1284P in either link order,
// one object of more than a part on the 328P, and in RAM there. QOA's
// firmware is built with QUENDREL_PLAYER_QOA, as the host's player is.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "quendrel_player.h"
#include "scratch_folder_test.h"
#include "shell_command.h"
#include "sound_descriptor.h"
#include "symbol_address.h"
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

// A sleep with interrupts on lasts no time: the run goes on at the next
// interrupt (simavr's own waits for the time the cycles would take).
void SleepNoTime(avr_t *, avr_cycle_count_t) {}

// Runs the firmware until it sleeps with interrupts off (or cycles cycles).
Recording RunFirmware(const std::string &elf, const char *mcu, avr_io_addr_t pinPort,
                      uint64_t cycles = 200000000u) {
  Recording recording;
  elf_firmware_t firmware;
  memset(&firmware, 0, sizeof firmware);
  if (elf_read_firmware(elf.c_str(), &firmware) != 0) return recording;
  avr_t *avr = avr_make_mcu_by_name(mcu);
  if (!avr) return recording;
  avr_init(avr);
  avr->frequency = kClock;
  avr->log = 0;
  avr->sleep = SleepNoTime;
  avr_load_firmware(avr, &firmware);
  avr_register_io_write(avr, kOcr2b, RecordWrite, &recording.Pwm);
  avr_register_io_write(avr, kPortb, RecordWrite, &recording.Marks);
  int state = cpu_Running;
  while (state != cpu_Done && state != cpu_Crashed && avr->cycle < cycles) state = avr_run(avr);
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
    const bool qoa = a.Codec == SOUND_CODEC_QOA || b.Codec == SOUND_CODEC_QOA;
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
                                std::to_string(loopedMs) + (qoa ? " -DQUENDREL_PLAYER_QOA" : "") + " -I" + folder +
                                " -I" + kHeaders + " " + kFirmware + "/play_pwm.c " + folder + "/a.c " + folder +
                                "/b.c -o " + elf;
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
  // QOA over mu-law, and QOA looping over a QOA frame's edge (5120) and
  // through three loops of 300 frames.
  TestEncodedSound qoa = EncodedSamples(RandomSamples(24, 6000, 1), 1, 8000, SOUND_CODEC_QOA, 3, 0, 0);
  const uint32_t qoaStart = 5000, qoaEnd = 5300;
  const quendrel_sound plainQoa = DescriptorOf(qoa.Sound, 0, 0), loopedQoa = DescriptorOf(qoa.Sound, qoaStart, qoaEnd);
  for (const Chip &chip : {kUno, kMega}) {
    elf = Build(chip, 2, qoa.Sound, 0, 0, b.Sound, 0);
    if (!elf.empty())
      Check("QOA and mu-law", chip, RunFirmware(elf, chip.Mcu, chip.PinPort), {&plainQoa, &soundB}, {300, 90}, 0);
    elf = Build(chip, 3, qoa.Sound, qoaStart, qoaEnd, b.Sound, 790);
    if (!elf.empty()) Check("a QOA loop", chip, RunFirmware(elf, chip.Mcu, chip.PinPort), {&loopedQoa}, {256}, 1);
  }
}

// A case of the player's reading on a chip: a sound alone, its data where
// the case puts it, looping from LoopStart to its end.
struct ReadCase {
  const Chip *On;
  const char *Codec;                // its name in the messages
  const TestEncodedSound *Made;
  const char *Where;                // where the data lies, in the messages
  CTarget Target;                   // avr: in flash (split when large); generic: in RAM
  int SoundFirst;                   // the sound's object linked before the firmware's
  int Past64KiB;                    // the data ends past the first 64 KiB of flash
  uint32_t LoopStart;
  uint32_t Samples;                 // interrupts the firmware plays the sound for
  unsigned Rate;                    // the player's
  std::string Folder;
  std::vector<std::string> Problems;

  std::string Name() const {
    return std::string(On->Mcu) + ", " + Codec + " " + Where + (SoundFirst ? ", sound first" : ", firmware first");
  }
  void Check(bool good, const std::string &problem) {
    if (!good) Problems.push_back(problem);
  }
};

const unsigned kReadRate = 16000;
// QOA's: a mono voice takes more than half of an interrupt's 1000 cycles
// at 16 kHz, and a stereo one at a QOA frame's header (about 2800 cycles on
// the 2560, where it reads 40 bytes far) more than an interrupt's 2000 at
// 8 kHz.
const unsigned kQoaReadRate = 8000, kQoaStereoReadRate = 5000;

// Builds and runs the case's firmware, holds the writes to OCR2B after the
// start against the host's quendrel_player_next stream, and the symbols
// against where the case puts the data.
void RunReadCase(ReadCase *c) {
  const EncodedSound &sound = c->Made->Sound;
  const std::string elf = c->Folder + "/fw.elf", clip = c->Folder + "/clip.c",
                    main = kFirmware + "/play_clip.c";
  const std::string command = std::string("avr-gcc -mmcu=") + c->On->Mcu +
                              " -Os -std=c99 -Wall -Wextra -Wconversion -pedantic -Werror -DF_CPU=" +
                              std::to_string(kClock) + "UL -DPLAY_RATE=" + std::to_string(c->Rate) + "u -DSAMPLES=" +
                              std::to_string(c->Samples) + "ul" +
                              (sound.Codec == SOUND_CODEC_QOA ? " -DQUENDREL_PLAYER_QOA" : "") + " -I" + c->Folder +
                              " -I" + kHeaders + " " + (c->SoundFirst ? clip + " " + main : main + " " + clip) +
                              " -o " + elf;
  std::string built;
  int status = RunShell(command, &built);
  c->Check(status == 0 && built.empty(), command + "\n" + built);
  if (status != 0) return;
  const Recording r = RunFirmware(elf, c->On->Mcu, c->On->PinPort, 400000000u);
  if (r.Marks.size() != 2 || r.Marks[0].Value != 1 || r.Marks[1].Value != 3) {
    c->Check(false, "the firmware's marks are not a start and the output's stop");
    return;
  }
  size_t at = 0;
  while (at < r.Pwm.size() && r.Pwm[at].Cycle < r.Marks[0].Cycle) ++at;
  // The first interrupt after the start writes what the one before it
  // computed, with no voice busy; the voice's samples follow.
  c->Check(at + 1 + c->Samples <= r.Pwm.size(), "fewer writes than samples: " + std::to_string(r.Pwm.size()));
  if (at + 1 + c->Samples > r.Pwm.size()) return;
  c->Check(r.Pwm[at].Value == 128, "the write before the voice's first is not the middle");
  const quendrel_sound described = DescriptorOf(sound, c->LoopStart, (uint32_t)sound.Frames);
  quendrel_player player;
  quendrel_player_init(&player, c->Rate);
  c->Check(quendrel_player_start(&player, &described, 256) == 0, "the host's player refuses the sound");
  size_t wrong = 0;
  for (uint32_t i = 0; i < c->Samples; ++i) {
    const uint8_t expected = (uint8_t)((quendrel_player_next(&player) >> 8) + 128), written = r.Pwm[at + 1 + i].Value;
    if (written != expected && wrong++ < 3)
      c->Check(false, "sample " + std::to_string(i) + " is written " + std::to_string(written) + ", the host's " +
                          std::to_string(expected));
  }
  c->Check(wrong == 0, std::to_string(wrong) + " of " + std::to_string(c->Samples) + " samples differ");
  // A few interrupts after the start on: the start, made with interrupts
  // off, holds back the first, which may hold back the next.
  const uint64_t period = kClock / c->Rate;
  for (size_t i = at + 4; i < r.Pwm.size(); ++i) {
    const uint64_t gap = r.Pwm[i].Cycle - r.Pwm[i - 1].Cycle;
    if (gap + 4 < period || gap > period + 4) {
      c->Check(false, "writes " + std::to_string(gap) + " cycles apart at write " + std::to_string(i));
      break;
    }
  }
  // Where the linker put the data (flash below 0x800000 in the ELF file,
  // RAM above) and, for IMA ADPCM and QOA, the player's table.
  std::string nm;
  RunShell("avr-nm " + elf, &nm);
  if (c->Target == C_TARGET_GENERIC) {
    c->Check(SymbolAddress(nm, "clip") >= 0x800000, "the data is not in RAM\n" + nm);
    return;
  }
  const size_t parts = sound.Bytes > 32767 ? (sound.Bytes + 16383) / 16384 : 1;
  c->Check(parts > 1 || !c->Past64KiB, "the large sound is not split into parts");
  long long end = -1;
  for (size_t part = 0; part < parts; ++part) {
    const std::string name = parts == 1 ? "clip" : "clip_" + std::to_string(part);
    const long long address = SymbolAddress(nm, name);
    c->Check(address >= 0 && address < 0x800000, name + " is not in flash\n" + nm);
    end = std::max(end, address + (long long)std::min<size_t>(parts == 1 ? sound.Bytes : 16384,
                                                               sound.Bytes - part * 16384));
  }
  c->Check((end > 0x10000) == (c->Past64KiB != 0), std::string("the data does not end ") +
                                                        (c->Past64KiB ? "past" : "within") + " the first 64 KiB");
  if (sound.Codec == SOUND_CODEC_IMA_ADPCM || sound.Codec == SOUND_CODEC_QOA) {
    const long long table =
        SymbolAddress(nm, sound.Codec == SOUND_CODEC_QOA ? "residuals\\.[0-9]+" : "steps\\.[0-9]+");
    const bool past = c->Past64KiB && c->SoundFirst;
    c->Check(table >= 0 && (table > 0xFFFF) == past,
             std::string("the table is not ") + (past ? "past" : "within") + " the first 64 KiB\n" + nm);
  }
}

TEST_F(PwmChip, ThePlayerReadsSplitFarAndRamDataAsTheHostDoes) {
  if (!HaveTool("avr-gcc") || !HaveTool("avr-nm")) GTEST_SKIP() << "gcc-avr and avr-libc are not installed";
  // About 70 KB each: split into parts of 16 KiB, and past the first 64 KiB
  // of flash in either link order; the IMA ADPCM blocks (260 bytes mono,
  // 264 stereo) cross the parts.
  struct Made {
    const char *Codec;
    TestEncodedSound Sound;
  };
  const Made large[] = {
      {"pcm8", EncodedSamples(RandomSamples(41, 70000, 1), 1, kReadRate, SOUND_CODEC_PCM, 8, 1, 0)},
      {"pcm16 stereo", EncodedSamples(RandomSamples(42, 17600, 2), 2, kReadRate, SOUND_CODEC_PCM, 16, 0, 0)},
      {"ulaw", EncodedSamples(RandomSamples(43, 70000, 1), 1, kReadRate, SOUND_CODEC_ULAW, 8, 0, 0)},
      {"ima-adpcm", EncodedSamples(RandomSamples(44, 140000, 1), 1, kReadRate, SOUND_CODEC_IMA_ADPCM, 4, 0, 260)},
      {"ima-adpcm stereo",
       EncodedSamples(RandomSamples(45, 70000, 2), 2, kReadRate, SOUND_CODEC_IMA_ADPCM, 4, 0, 264)},
      // About 67 KB: their QOA frames of 5120 (24 and 40 bytes of header
      // and states) cross the parts.
      {"qoa", EncodedSamples(RandomSamples(52, 165000, 1), 1, kQoaReadRate, SOUND_CODEC_QOA, 3, 0, 0)},
      {"qoa stereo", EncodedSamples(RandomSamples(53, 83000, 2), 2, kQoaStereoReadRate, SOUND_CODEC_QOA, 3, 0, 0)},
  };
  // One object of 16 KiB to 32767 bytes on the 328P and on the 2560 (read
  // in the player's own line, through far reads there), and small sounds
  // in RAM on the 328P.
  const Made oneObject[] = {
      {"pcm8", EncodedSamples(RandomSamples(46, 20000, 1), 1, kReadRate, SOUND_CODEC_PCM, 8, 0, 0)},
      {"ima-adpcm", EncodedSamples(RandomSamples(47, 40000, 1), 1, kReadRate, SOUND_CODEC_IMA_ADPCM, 4, 0, 256)},
      {"qoa", EncodedSamples(RandomSamples(54, 44000, 1), 1, kQoaReadRate, SOUND_CODEC_QOA, 3, 0, 0)},
  };
  const Made ram[] = {
      {"pcm8", EncodedSamples(RandomSamples(48, 1000, 1), 1, kReadRate, SOUND_CODEC_PCM, 8, 0, 0)},
      {"pcm16", EncodedSamples(RandomSamples(49, 500, 1), 1, kReadRate, SOUND_CODEC_PCM, 16, 1, 0)},
      {"ulaw", EncodedSamples(RandomSamples(50, 1000, 1), 1, kReadRate, SOUND_CODEC_ULAW, 8, 0, 0)},
      {"ima-adpcm", EncodedSamples(RandomSamples(51, 1000, 1), 1, kReadRate, SOUND_CODEC_IMA_ADPCM, 4, 0, 256)},
      {"qoa stereo", EncodedSamples(RandomSamples(55, 700, 2), 2, kQoaStereoReadRate, SOUND_CODEC_QOA, 3, 0, 0)},
  };
  const Chip k1284 = {"atmega1284p", 0x2B, 6};
  std::vector<ReadCase> cases;
  // Each loops from a frame about 400 bytes before the end of the second
  // part to its end, and plays on past its wrap over that part's end.
  auto add = [&](const Chip &chip, const Made &m, const char *where, CTarget target, int soundFirst, int past,
                 uint32_t after) {
    const EncodedSound &sound = m.Sound.Sound;
    const uint32_t loopStart =
        sound.Bytes > 32768 ? (uint32_t)((uint64_t)32368 * sound.Frames / sound.Bytes) : (uint32_t)sound.Frames / 3;
    cases.push_back({&chip, m.Codec, &m.Sound, where, target, soundFirst, past, loopStart,
                     (uint32_t)sound.Frames + after, sound.Codec == SOUND_CODEC_QOA ? sound.Rate : kReadRate, "", {}});
  };
  for (const Chip *chip : {&kMega, &k1284})
    for (const Made &m : large)
      for (int soundFirst = 0; soundFirst <= 1; ++soundFirst)
        add(*chip, m, "split, past 64 KiB", C_TARGET_AVR, soundFirst, 1, 1500);
  for (const Chip *chip : {&kUno, &kMega})
    for (const Made &m : oneObject)
      for (int soundFirst = 0; soundFirst <= 1; ++soundFirst)
        add(*chip, m, "of one object over 16 KiB", C_TARGET_AVR, soundFirst, 0, 1500);
  for (const Made &m : ram) add(kUno, m, "in RAM", C_TARGET_GENERIC, 0, 0, 500);
  for (size_t i = 0; i < cases.size(); ++i) {
    ReadCase &c = cases[i];
    ASSERT_GT(c.Made->Sound.Frames, 0u) << c.Name();
    c.Folder = Folder + "/read" + std::to_string(i);
    std::filesystem::create_directories(c.Folder);
    TargetCOptions options;
    memset(&options, 0, sizeof options);
    options.Target = c.Target;
    options.Name = "clip";
    options.LoopStart = c.LoopStart;
    options.LoopEnd = c.Made->Sound.Frames;
    EXPECT_NE(0, WriteTargetCSource((c.Folder + "/clip.c").c_str(), &c.Made->Sound, &options)) << c.Name();
    EXPECT_NE(0, WriteTargetCHeader((c.Folder + "/clip.h").c_str(), &c.Made->Sound, &options)) << c.Name();
  }
  // A few at a time: each spends its time in the compiler and the emulator.
  const unsigned width = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
  std::atomic<size_t> next(0);
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < width; ++w)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < cases.size();) RunReadCase(&cases[i]);
    });
  for (std::thread &worker : workers) worker.join();
  for (const ReadCase &c : cases)
    for (const std::string &problem : c.Problems) ADD_FAILURE() << c.Name() << ": " << problem;
}

TEST_F(PwmChip, TheHeadersBuildWithEveryCompilerWithoutAWarning) {
  // A unit that only includes them (none of their functions called) and
  // one that uses every call, as they are, with QOA in the player and
  // without the reads through a source.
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
    for (const char *form : {"", " -DQUENDREL_PLAYER_QOA", " -DQUENDREL_NO_SOURCE"}) {
      for (const std::string &unit : {uses, includes}) {
        const std::string command = std::string(compiler) + form + " -Wall -Wextra -Wconversion -pedantic -Werror -I" +
                                    kHeaders + " -c " + unit + " -o " + Folder + "/unit.o";
        std::string output;
        const int status = RunShell(command, &output);
        EXPECT_EQ(0, status) << command << "\n" << output;
        EXPECT_EQ("", output) << command;
      }
    }
    ++built;
  }
  if (!built) GTEST_SKIP() << "none of the compilers is installed";
}

}  // namespace
