// The bank image: each sound's bytes at its aligned offset as bin writes
// them alone, its C built with gcc and each sound read through a source
// over fread decoding to the samples of its single export, and the image's
// options refused where they do not fit, writing nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cli_errors.h"
#include "cli_test_files.h"

namespace {

// Runs the command line tool on a scratch folder of seven sounds and compares the bank image with
// what single exports of the same sounds give. ImageFiles writes two waves and a manifest; its
// Sounds list supplies both the manifest's lines and the options of the single exports, so both
// sides get the same settings. One test compares bytes, offsets and macros, and two more build the
// generated C and compare what the programs print, on the host and under QEMU. The last checks
// that refused command lines leave no image or header behind.
std::vector<int> Tone(size_t count, int step, int scale) {
  std::vector<int> values;
  // A sawtooth with a small ripple of period 7, kept inside 16 bits: with scale 150 the values run
  // from -15000 to at most 99 * 150 + 240 = 15090.
  for (size_t i = 0; i < count; ++i) values.push_back((int)((i * step) % 200) * scale - 100 * scale + (int)(i % 7) * 40);
  return values;
}

// A scratch folder with two sounds and a manifest of them in every codec.
struct ImageFiles {
  std::string Folder, Manifest;
  // Name is the sound's name in the manifest and its C identifier; File is relative to Folder;
  // Options holds one argument per element, as a single export takes them.
  struct Sound {
    std::string Name, File;
    std::vector<std::string> Options;
  };
  std::vector<Sound> Sounds;

  ImageFiles() {
    Folder = MakeScratchFolder();
    WriteBytes(Folder + "/mono.wav", PcmWave(1, 16000, 16, Samples16(Tone(6001, 7, 150))));
    // The samples are interleaved, so 2 * 5300 values make 5300 stereo frames.
    WriteBytes(Folder + "/stereo.wav", PcmWave(2, 22050, 16, Samples16(Tone(2 * 5300, 3, 130))));
    // The order matters: the manifest, the image and the expected output all follow it. A sound
    // added here also changes the count of 7 that the header test looks for.
    Sounds = {{"pcm8", "mono.wav", {"--rate", "8000"}},
              {"pcm16", "stereo.wav", {"--stereo", "--bits", "16", "--codec", "pcm"}},
              {"mu", "mono.wav", {"--codec", "ulaw", "--loop", "100:2999"}},
              {"ima", "stereo.wav", {"--stereo", "--codec", "ima-adpcm", "--block", "256"}},
              {"ima_mono", "mono.wav", {"--codec", "ima-adpcm", "--block", "1024"}},
              {"qoa", "stereo.wav", {"--stereo", "--codec", "qoa"}},
              {"qoa_mono", "mono.wav", {"--codec", "qoa", "--first", "3", "--last", "5502"}}};
    // One line a sound, its parts joined by spaces, such as "pcm8 mono.wav --rate 8000".
    std::string text;
    for (const Sound &s : Sounds) {
      text += s.Name + " " + s.File;
      for (const std::string &o : s.Options) text += " " + o;
      text += "\n";
    }
    Manifest = Folder + "/sounds.txt";
    WriteBytes(Manifest, text);
  }
  // Runs on a failed ASSERT too, since that only returns from the test body. A copy of this struct
  // would delete the folder under the original.
  ~ImageFiles() { RemoveScratchFolder(Folder); }
};

// The value of every #define NAME_FIELD of a header, by its name.
std::map<std::string, unsigned long> Macros(const std::string &header) {
  std::map<std::string, unsigned long> macros;
  // Takes only macros whose value starts with a decimal digit, so an include guard, which has no
  // value, is passed over.
  const std::regex define(R"(#define (\w+) (\d+))");
  for (std::sregex_iterator i(header.begin(), header.end(), define), end; i != end; ++i)
    macros[(*i)[1].str()] = strtoul((*i)[2].str().c_str(), nullptr, 10);
  return macros;
}

// Gives the macro prefix of a sound, ima_mono becoming IMA_MONO. The cast matters because toupper
// is undefined for negative char values.
std::string Upper(const std::string &name) {
  std::string upper;
  for (char c : name) upper += (char)toupper((unsigned char)c);
  return upper;
}

// Exports every sound alone with bin first, then builds the bank once for each alignment and looks
// for those same bytes at the offsets the header states.
TEST(BankImageTest, HoldsEachSoundsBinBytesAtItsAlignedOffset) {
  ImageFiles files;
  const std::string &f = files.Folder;
  std::map<std::string, std::string> single;
  for (const ImageFiles::Sound &s : files.Sounds) {
    std::vector<std::string> args = {"bin", f + "/" + s.File, "-o", f + "/one.bin"};
    args.insert(args.end(), s.Options.begin(), s.Options.end());
    const CliRun run = RunQuendrelCli(args);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    single[s.Name] = ReadBytes(f + "/one.bin");
  }
  for (const char *align : {"", "1", "2", "512", "4K"}) {
    std::vector<std::string> args = {"bank", files.Manifest, "--image", f + "/sounds.bin", "--header",
                                     f + "/sounds.h", "--no-date"};
    if (*align) args.insert(args.end(), {"--align", align});
    const CliRun run = RunQuendrelCli(args);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << align << ": " << run.Err;
    // The tool is expected to align to 4 when --align is not given. 4K is spelled out because
    // strtoul would stop at the K and return 4.
    const unsigned long step = !*align ? 4 : std::string(align) == "4K" ? 4096 : strtoul(align, nullptr, 10);
    const std::string image = ReadBytes(f + "/sounds.bin"), header = ReadBytes(f + "/sounds.h");
    std::map<std::string, unsigned long> macros = Macros(header);
    // The end of the sound before, from which both the next offset and the zeros in between are
    // worked out.
    size_t end = 0;
    for (const ImageFiles::Sound &s : files.Sounds) {
      const std::string n = Upper(s.Name);
      // Has to come before the lookup below: operator[] would add a missing macro as 0, which is
      // also the first sound's proper offset.
      ASSERT_EQ(1u, macros.count(n + "_OFFSET")) << header;
      const unsigned long offset = macros[n + "_OFFSET"];
      EXPECT_EQ(0u, offset % step) << s.Name << " at " << offset << ", --align " << align;
      // The first aligned place after the sound before it, zeros between.
      EXPECT_EQ((end + step - 1) / step * step, offset) << s.Name << ", --align " << align;
      // For example, a sound ending at 3001 with a step of 512 puts the next at 3072, after 71
      // zeros.
      EXPECT_EQ(std::string(offset - end, '\0'), image.substr(end, offset - end)) << s.Name;
      EXPECT_EQ(single[s.Name].size(), macros[n + "_BYTES"]) << s.Name;
      // Compared inside EXPECT_TRUE, so a mismatch prints the sound's name and alignment instead
      // of two binary strings.
      EXPECT_TRUE(image.substr(offset, single[s.Name].size()) == single[s.Name]) << s.Name << ", --align " << align;
      end = offset + single[s.Name].size();
    }
    // Padding goes between sounds only: the image ends with the last sound's last byte.
    EXPECT_EQ(end, image.size()) << "--align " << align;
    // Without -o the header is the index alone: no descriptor to declare.
    EXPECT_EQ(std::string::npos, header.find("_sound;")) << header;
    EXPECT_NE(std::string::npos, header.find("#define QUENDREL_BANK_COUNT 7\r\n"));
  }
}

// Prints every sample of each sound of the program's table (or of one
// sound), decoded 50 frames a call and then streamed 37 frames a read,
// through the decoder header; with IMAGE, the table's sounds are read from
// the image named on the command line through fread.
const char kPrintMain[] =
    "#include <stdio.h>\n"
    "#include \"quendrel_decoder.h\"\n"
    "#include SOUNDS_HEADER\n"
    "static void print_sound(const struct quendrel_sound *sound) {\n"
    "  int16_t samples[2 * 50];\n"
    "  struct quendrel_stream stream;\n"
    "  size_t first = 0, got, i;\n"
    "  while ((got = quendrel_decode(sound, first, 50, samples)) > 0) {\n"
    "    for (i = 0; i < got * sound->channels; ++i) printf(\"%d\\n\", samples[i]);\n"
    "    first += got;\n"
    "  }\n"
    "  quendrel_stream_start(&stream, sound, 0);\n"
    "  while ((got = quendrel_stream_read(&stream, 37, samples)) > 0)\n"
    "    for (i = 0; i < got * sound->channels; ++i) printf(\"%d\\n\", samples[i]);\n"
    "  printf(\"end %lu\\n\", (unsigned long)first);\n"
    "}\n"
    "#ifdef IMAGE\n"
    "static size_t read_image(void *context, uint32_t offset, uint8_t *to, size_t count) {\n"
    "  FILE *file = (FILE *)context;\n"
    "  if (fseek(file, (long)offset, SEEK_SET) != 0) return 0;\n"
    "  return fread(to, 1, count, file);\n"
    "}\n"
    "#endif\n"
    "int main(int argc, char **argv) {\n"
    "#ifdef IMAGE\n"
    "  int i;\n"
    "  FILE *file = argc > 1 ? fopen(argv[1], \"rb\") : NULL;\n"
    "  if (!file) return 2;\n"
    "  quendrel_bank_source.read = read_image;\n"
    "  quendrel_bank_source.context = file;\n"
    "  for (i = 0; i < QUENDREL_BANK_COUNT; ++i) print_sound(quendrel_bank[i]);\n"
    "  fclose(file);\n"
    "#else\n"
    "  (void)argc, (void)argv;\n"
    "  print_sound(&SINGLE);\n"
    "#endif\n"
    "  return 0;\n"
    "}\n";

// Begins with a space because it is joined straight onto the compiler's name. With -Werror a
// single warning in the generated C fails the build, and so the test.
const char kWarnings[] = " -std=c99 -Wall -Wextra -Wconversion -pedantic -Werror";

#ifndef _WIN32
// Joins the output of one program per single export, then expects the one program built from the
// bank to print exactly the same text. Each program prints every sound twice, decoded by frame
// position and streamed, so both ways of reading are compared.
TEST(BankImageTest, EachSoundReadThroughFreadDecodesAsItsSingleExport) {
  if (!HaveTool("gcc")) GTEST_SKIP() << "gcc is not installed";
  ImageFiles files;
  const std::string &f = files.Folder;
  // One main.c serves both kinds of build: without IMAGE it prints the sound that SINGLE names,
  // with it the whole table.
  WriteBytes(f + "/main.c", kPrintMain);
  std::string output, expected;
  for (const ImageFiles::Sound &s : files.Sounds) {
    std::vector<std::string> args = {"c", f + "/" + s.File, "-o", f + "/" + s.Name + ".c", "--header",
                                     f + "/" + s.Name + ".h", "--name", s.Name, "--target", "generic",
                                     "--decoder", f + "/quendrel_decoder.h"};
    args.insert(args.end(), s.Options.begin(), s.Options.end());
    const CliRun run = RunQuendrelCli(args);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    // The single quotes are for the shell: they keep the double quotes in the macro's value, so
    // that #include SOUNDS_HEADER becomes #include "pcm8.h". SINGLE becomes pcm8_sound, the
    // descriptor's name.
    ASSERT_EQ(0, RunShell("gcc" + std::string(kWarnings) + " -DSINGLE=" + s.Name + "_sound -DSOUNDS_HEADER='\"" +
                              s.Name + ".h\"' -I" + f + " -o " + f + "/single " + f + "/" + s.Name + ".c " + f +
                              "/main.c",
                          &output))
        << output;
    std::string one;
    ASSERT_EQ(0, RunShell(f + "/single", &one));
    // Appended in the order of Sounds, which is the order the image program walks the table in.
    expected += one;
  }
  for (const char *target : {"generic", "arm", "avr"}) {
    for (const char *align : {"1", "4", "4096"}) {
      // The target of a line decides the includes alone: an image's data is
      // read through the source on every part.
      std::string manifest = ReadBytes(files.Manifest);
      // Inserted before the first line break, so only the first sound's line gets the option:
      // "pcm8 mono.wav --rate 8000 --target arm".
      manifest.insert(manifest.find('\n'), std::string(" --target ") + target);
      WriteBytes(f + "/targeted.txt", manifest);
      const CliRun run = RunQuendrelCli({"bank", f + "/targeted.txt", "--image", f + "/sounds.bin", "--header",
                                         f + "/sounds.h", "-o", f + "/sounds.c", "--align", align, "--no-date",
                                         "--decoder", f + "/quendrel_decoder.h"});
      ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
      // For avr this loop checks only that the command succeeds; the unit is compiled further
      // down, if avr-gcc is there.
      if (std::string(target) == "avr") continue;  // <avr/pgmspace.h> is not the host's
      ASSERT_EQ(0, RunShell("gcc" + std::string(kWarnings) + " -DIMAGE -DSOUNDS_HEADER='\"sounds.h\"' -I" + f +
                                " -o " + f + "/image " + f + "/sounds.c " + f + "/main.c",
                            &output))
          << output;
      std::string decoded;
      // The image's path is the program's argv[1]; main opens it and hands the FILE to the source
      // as its context before any sound is decoded.
      ASSERT_EQ(0, RunShell(f + "/image " + f + "/sounds.bin", &decoded));
      EXPECT_TRUE(decoded == expected) << target << ", --align " << align
                                       << ": the image's sounds decode otherwise than the single exports";
    }
  }
  // The same unit as C++ (a sketch's compiler), and on a Cortex-M and an AVR.
  {
    const CliRun run = RunQuendrelCli({"bank", files.Manifest, "--image", f + "/sounds.bin", "--header",
                                       f + "/sounds.h", "-o", f + "/sounds.c", "--no-date"});
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    // Compiles without linking or running: what is checked is that the unit is also valid C++11
    // without warnings.
    ASSERT_EQ(0, RunShell("g++ -x c++ -std=c++11 -Wall -Wextra -Wconversion -pedantic -Werror -I" + f + " -c -o " +
                              f + "/unit.o " + f + "/sounds.c",
                          &output))
        << output;
  }
  // An absent cross compiler leaves out just this block. The test does not skip, as the host
  // comparison has already been made.
  if (HaveTool("arm-none-eabi-gcc")) {
    const CliRun run = RunQuendrelCli({"bank", files.Manifest, "--image", f + "/sounds.bin", "--header",
                                       f + "/sounds.h", "-o", f + "/sounds.c", "--no-date"});
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    EXPECT_EQ(0, RunShell("arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -Os" + std::string(kWarnings) + " -I" + f +
                              " -c -o " + f + "/arm.o " + f + "/sounds.c",
                          &output))
        << output;
  }
  if (HaveTool("avr-gcc")) {
    std::string manifest = ReadBytes(files.Manifest);
    // Only the first line gets the target, as above; here <avr/pgmspace.h> can be included, since
    // avr-gcc comes with avr-libc's headers in a usual installation.
    manifest.insert(manifest.find('\n'), " --target avr");
    WriteBytes(f + "/targeted.txt", manifest);
    const CliRun run = RunQuendrelCli({"bank", f + "/targeted.txt", "--image", f + "/sounds.bin", "--header",
                                       f + "/sounds.h", "-o", f + "/sounds.c", "--no-date"});
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    EXPECT_EQ(0, RunShell("avr-gcc -mmcu=atmega328p -Os" + std::string(kWarnings) + " -I" + f + " -c -o " + f +
                              "/avr.o " + f + "/sounds.c",
                          &output))
        << output;
  }
}
#endif

#ifndef _WIN32
// The firmware of chip/testdata/firmware/read_image.c on QEMU's Cortex-M3,
// reading the image through semihosting as through an SPI flash, prints
// what it prints on the host for every sound: the checksums, the frames
// and the reads, decoded a few frames a call and streamed.
TEST(BankImageTest, ACortexM3ReadingTheImagePrintsTheHostsChecksums) {
  // Both skips come before ImageFiles, so no folder is made for a test that will not run.
  if (!HaveTool("gcc")) GTEST_SKIP() << "gcc is not installed";
  if (!HaveTool("arm-none-eabi-gcc") || !HaveTool("qemu-system-arm"))
    GTEST_SKIP() << "gcc-arm-none-eabi, libnewlib-arm-none-eabi or qemu-system-arm is not installed";
  ImageFiles files;
  const std::string &f = files.Folder, firmware = QUENDREL_FIRMWARE_DIR;
  const CliRun run = RunQuendrelCli({"bank", files.Manifest, "--image", f + "/sounds.bin", "--header", f + "/sounds.h",
                                     "-o", f + "/sounds.c", "--align", "4096", "--no-date", "--decoder",
                                     f + "/quendrel_decoder.h"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  // The path is compiled into both programs, so host and chip open the same file. The spaces at
  // both ends keep it apart from the flags it is joined between.
  const std::string image = " -DIMAGE_PATH='\"" + f + "/sounds.bin\"' -I" + f + " ";
  std::string output, host, chip;
  ASSERT_EQ(0, RunShell("gcc" + std::string(kWarnings) + image + "-o " + f + "/host " + f + "/sounds.c " + firmware +
                            "/read_image.c",
                        &output))
      << output;
  ASSERT_EQ(0, RunShell(f + "/host", &host));
  const std::string cpu = "arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -Os";
  // Four commands chained with &&, so the first failure ends the build. The startup file is
  // compiled with -Wall alone, and -nostartfiles makes the linker use it in place of the
  // toolchain's own; rdimon.specs selects the C library whose file calls go through semihosting.
  ASSERT_EQ(0, RunShell(cpu + kWarnings + image + "-c -o " + f + "/main.o " + firmware + "/read_image.c && " + cpu +
                            kWarnings + image + "-c -o " + f + "/sounds.o " + f + "/sounds.c && " + cpu +
                            " -Wall -c -o " + f + "/start.o " + firmware + "/cortex_m_start.c && " + cpu + " " + f +
                            "/main.o " + f + "/sounds.o " + f + "/start.o -nostartfiles --specs=rdimon.specs -T " +
                            firmware + "/cortex_m.ld -o " + f + "/firmware.elf",
                        &output))
      << output;
  // With target=native QEMU itself carries out the firmware's file calls, which is how the host's
  // path opens on the chip. If the firmware hangs, timeout ends it after 120 seconds with a
  // nonzero status, and the assertion fails.
  ASSERT_EQ(0, RunShell("timeout 120 qemu-system-arm -M lm3s6965evb -nographic -monitor none "
                        "-semihosting-config enable=on,target=native -kernel " + f + "/firmware.elf",
                        &chip))
      << chip;
  // Two lines a sound, each frame of it there; QEMU's own notes aside.
  size_t lines = 0;
  for (char c : host) lines += c == '\n';
  // Seven sounds make 14 lines. This and the next check look at the host's output by itself,
  // because two programs that both decoded nothing would still agree.
  EXPECT_EQ(2 * files.Sounds.size(), lines) << host;
  EXPECT_EQ(std::string::npos, host.find("frames 0 ")) << host;
  std::string printed;
  // Keeps the text from "sum " to the line break. The host's output is compared whole, so the
  // firmware must print nothing but such lines.
  const std::regex line("sum [^\n]*\n");
  for (std::sregex_iterator i(chip.begin(), chip.end(), line), end; i != end; ++i) printed += i->str();
  EXPECT_EQ(host, printed) << chip;
}
#endif

// Runs a table of command lines that must be refused and checks the folder after each one.
TEST(BankImageTest, RefusesWhatDoesNotFitAnImageAndWritesNothing) {
  ImageFiles files;
  const std::string &f = files.Folder, image = f + "/sounds.bin", header = f + "/sounds.h";
  // Message is searched for as a part of the error text, so an entry may quote just the start, as
  // the one for 2M does.
  const struct {
    std::vector<std::string> Args;
    int Code;
    const char *Message;
  } cases[] = {
      {{"bank", files.Manifest, "--image", image, "--header", header, "--align", "3"}, CLI_EXIT_USAGE,
       "--align: expected a power of two from 1 to 1M bytes"},
      {{"bank", files.Manifest, "--image", image, "--header", header, "--align", "2M"}, CLI_EXIT_USAGE,
       "--align: expected a power of two"},
      {{"bank", files.Manifest, "--image", image, "--header", header, "--align", "0"}, CLI_EXIT_USAGE,
       "--align: expected a power of two"},
      {{"bank", files.Manifest, "-o", f + "/s.c", "--header", header, "--align", "4"}, CLI_EXIT_USAGE,
       "--align applies to a bank's image: give --image FILE"},
      {{"bank", files.Manifest, "--image", image}, CLI_EXIT_USAGE,
       "--image: the bank needs a header for the image's sounds (--header PATH)"},
      {{"bank", files.Manifest, "--image", "-", "--header", header}, CLI_EXIT_USAGE,
       "--image: the image cannot go to standard output; name a file"},
      {{"bank", files.Manifest, "--image", header, "--header", header}, CLI_EXIT_USAGE,
       "--header: the file is also --image's; each must be a file of its own"},
      {{"bank", files.Manifest, "--image", image, "--header", header, "-o", image}, CLI_EXIT_USAGE,
       "--output: the file is also --image's"},
      {{"bank", files.Manifest, "--image", files.Manifest, "--header", header}, CLI_EXIT_USAGE,
       "the image " },
      {{"bank", files.Manifest, "--image", image, "--header", header, "--rate", "8000"}, CLI_EXIT_USAGE,
       "--rate does not apply to the bank command"},
      {{"c", f + "/mono.wav", "-o", f + "/s.c", "--image", image}, CLI_EXIT_USAGE,
       "--image does not apply to the c command"},
      {{"bin", f + "/mono.wav", "-o", f + "/s.bin", "--align", "4"}, CLI_EXIT_USAGE,
       "--align does not apply to the bin command"},
  };
  // Taken before the loop because one case names the manifest itself as the image, and its text
  // must survive that.
  const std::string manifest = ReadBytes(files.Manifest);
  for (const auto &c : cases) {
    // The cases share one folder, so a file left by one would also fail the cases after it.
    const CliRun run = RunQuendrelCli(c.Args);
    EXPECT_EQ(c.Code, run.Code) << run.Err;
    EXPECT_NE(std::string::npos, run.Err.find(c.Message)) << run.Err;
    EXPECT_EQ("<missing>", ReadBytes(image)) << run.Err;
    EXPECT_EQ("<missing>", ReadBytes(header)) << run.Err;
    EXPECT_EQ(manifest, ReadBytes(files.Manifest));
  }
  // A name whose NAME_OFFSET another sound's names hold.
  WriteBytes(files.Manifest, "kick mono.wav\nKICK_OFFSET mono.wav\n");
  const CliRun run = RunQuendrelCli({"bank", files.Manifest, "--image", image, "--header", header});
  EXPECT_EQ(CLI_EXIT_USAGE, run.Code);
  EXPECT_NE(std::string::npos, run.Err.find(":2: ")) << run.Err;
  EXPECT_EQ("<missing>", ReadBytes(image));
}

}  // namespace
