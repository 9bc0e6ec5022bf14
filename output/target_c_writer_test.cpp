/*
 * Writes small encoded sounds as C sources and headers into scratch files, reads them back and
 * holds the text against what a C build relies on. In the fixture tests a sound from EncodedOver
 * and a record from Options go through Source or Header, which return the file's text. One test
 * compares whole files byte for byte, and the others look for the fragments that a target, codec,
 * split or loop changes. Two settings outlive a call and have to be put back: the ExportClock hook
 * and the number of work threads. The last two tests need no fixed clock, as they cover the target
 * names and the decoder header.
 */
#include "target_c_writer.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "c_source_writer.h"
#include "decoder_header.h"
#include "parallel_work.h"
#include "target_test_sound.h"
#include "wav_test_files.h"

namespace {

// Stands in for the clock so that the Date line can be compared as text. tm_mon counts from 0, so
// 2 is March, and hour 14 prints as 02 PM; together the fields give "Mon Mar 07 02:05:02 PM".
int FixedClock(struct tm *when) {
  memset(when, 0, sizeof *when);
  when->tm_wday = 1;
  when->tm_mon = 2;
  when->tm_mday = 7;
  when->tm_hour = 14;
  when->tm_min = 5;
  when->tm_sec = 2;
  return 1;
}

// Puts the fixed clock in place before a test and takes it out afterwards, so that tests outside
// the fixture don't inherit it. A whole-file comparison would otherwise change with the time of
// the run.
class TargetCWriter : public ::testing::Test {
 protected:
  void SetUp() override { ExportClock = FixedClock; }
  void TearDown() override { ExportClock = nullptr; }

  // Zeroing first gives the defaults that tests rely on: no decoder path and LoopStart equal to
  // LoopEnd, so no loop. The record keeps only the pointer to name, which must outlive the write;
  // the callers pass literals or null.
  static TargetCOptions Options(CTarget target, const char *name) {
    TargetCOptions options;
    memset(&options, 0, sizeof options);
    options.Target = target;
    options.Name = name;
    return options;
  }
  // The file name matters as well as the options, since it appears in the comment block's FileName
  // line. A failed write is recorded without ending the test, so the text returned may then not be
  // what was meant.
  static std::string Source(const EncodedSound &sound, const TargetCOptions &options, const char *name = "beep.c") {
    std::string path = ScratchPath(name);
    EXPECT_NE(0, WriteTargetCSource(path.c_str(), &sound, &options));
    return FileText(path);
  }
  // The include guard follows the file name, beep.h giving BEEP_H, while the macros follow
  // options.Name. A test that changes one has to consider the other.
  static std::string Header(const EncodedSound &sound, const TargetCOptions &options, const char *name = "beep.h") {
    std::string path = ScratchPath(name);
    EXPECT_NE(0, WriteTargetCHeader(path.c_str(), &sound, &options));
    return FileText(path);
  }
};

// Eleven values make one full line of eight and a short one of three. The last two, 100 and 99,
// show that values are padded to three characters.
const std::vector<uint8_t> kBeep = {128, 130, 135, 140, 138, 131, 120, 110, 105, 100, 99};

// Shared by the source and header checks. One channel of 8-bit PCM takes one byte a frame, so the
// samples and the bytes are both 11.
const char kBeepComment[] =
    "/**********************************************************************\r\n"
    "* Written by Quendrel\r\n"
    "* Date:\t\t\t\tMon Mar 07 02:05:02 PM\r\n"
    "* FileName:\t\t\tbeep.c\r\n"
    "* Interleaved:\t\tYes\r\n"
    "* Signed:\t\t\tNo\r\n"
    "* No. of channels:\t1\r\n"
    "* No. of samples:\t11\r\n"
    "* Bits/Sample:\t\t8\r\n"
    "* Sample rate:\t\t8000\r\n"
    "* Codec:\t\t\tpcm\r\n"
    "* Target:\t\t\tgeneric\r\n"
    "* Bytes:\t\t\t11\r\n"
    "**********************************************************************/\r\n"
    "\r\n";

TEST_F(TargetCWriter, WritesTheDataTheMacrosAndTheDescriptor) {
  // The arguments run codec, channels, bits, signedness, block, frames and data. PCM has no block,
  // so 0 is passed and the descriptor shows 0.
  TestEncodedSound beep = EncodedOver(SOUND_CODEC_PCM, 1, 8, 0, 0, 11, kBeep);
  EXPECT_EQ(std::string(kBeepComment) +
                "#include <stdint.h>\r\n"
                "#include \"quendrel_decoder.h\"\r\n"
                "\r\n"
                "#define BEEP_NUM_ELEMENTS 11\r\n"
                "#define BEEP_BYTES 11\r\n"
                "#define BEEP_FRAMES 11\r\n"
                "#define BEEP_RATE 8000\r\n"
                "#define BEEP_CHANNELS 1\r\n"
                "\r\n"
                // Declared extern first, so that the file compiled as C++
                // defines them for the program's other files.
                "#ifdef __cplusplus\r\n"
                "extern \"C\" {\r\n"
                "#endif\r\n"
                "extern const uint8_t beep[BEEP_NUM_ELEMENTS];\r\n"
                "extern const struct quendrel_sound beep_sound;\r\n"
                "#ifdef __cplusplus\r\n"
                "}\r\n"
                "#endif\r\n"
                "\r\n"
                "const uint8_t beep[BEEP_NUM_ELEMENTS] = {\r\n"
                "128, 130, 135, 140, 138, 131, 120, 110, // 0-7\r\n"
                "105, 100,  99};// 8-10\r\n"
                "\r\n"
                "const struct quendrel_sound beep_sound = {\r\n"
                "\tbeep,                      /* data */\r\n"
                "\t0,                         /* part_address */\r\n"
                "\tBEEP_BYTES,                /* bytes */\r\n"
                "\tBEEP_FRAMES,               /* frames */\r\n"
                "\tBEEP_RATE,                 /* rate */\r\n"
                "\t0,                         /* loop_start */\r\n"
                "\t0,                         /* loop_end */\r\n"
                "\t0,                         /* block */\r\n"
                "\tBEEP_CHANNELS,             /* channels */\r\n"
                "\t8,                         /* bits */\r\n"
                "\tQUENDREL_PCM,              /* codec */\r\n"
                "\t0,                         /* is_signed */\r\n"
                "\t0                          /* in_flash */\r\n"
                "};\r\n",
            Source(beep.Sound, Options(C_TARGET_GENERIC, "beep")));

  std::string header = Header(beep.Sound, Options(C_TARGET_GENERIC, "beep"));
  std::string comment = kBeepComment;
  // Both names are six characters long, and only the FileName line holds one. Nothing else in the
  // comment block may differ between the source and its header.
  comment.replace(comment.find("beep.c"), 6, "beep.h");
  EXPECT_EQ(comment +
                "#ifndef BEEP_H\r\n"
                "#define BEEP_H\r\n"
                "\r\n"
                "#include <stdint.h>\r\n"
                "\r\n"
                "#define BEEP_NUM_ELEMENTS 11\r\n"
                "#define BEEP_BYTES 11\r\n"
                "#define BEEP_FRAMES 11\r\n"
                "#define BEEP_RATE 8000\r\n"
                "#define BEEP_CHANNELS 1\r\n"
                "\r\n"
                "#ifdef __cplusplus\r\n"
                "extern \"C\" {\r\n"
                "#endif\r\n"
                "\r\n"
                "extern const uint8_t beep[BEEP_NUM_ELEMENTS];\r\n"
                "\r\n"
                "/* Defined in the decoder header. */\r\n"
                "struct quendrel_sound;\r\n"
                "extern const struct quendrel_sound beep_sound;\r\n"
                "\r\n"
                "#ifdef __cplusplus\r\n"
                "}\r\n"
                "#endif\r\n"
                "\r\n"
                "#endif\r\n",
            header);
}

TEST_F(TargetCWriter, PlacesTheDataAsEachTargetNeeds) {
  TestEncodedSound beep = EncodedOver(SOUND_CODEC_PCM, 1, 8, 0, 0, 11, kBeep);
  std::string avr = Source(beep.Sound, Options(C_TARGET_AVR, "beep"));
  // Found as one string, so the order of the includes is checked too: the program memory header
  // has to come before the decoder header.
  EXPECT_NE(std::string::npos, avr.find("#include <stdint.h>\r\n#include <avr/pgmspace.h>\r\n#include \"quendrel_decoder.h\"\r\n"));
  EXPECT_NE(std::string::npos, avr.find("const uint8_t beep[BEEP_NUM_ELEMENTS] PROGMEM = {\r\n"));
  EXPECT_NE(std::string::npos, avr.find("\treturn QUENDREL_FAR_ADDRESS(beep);\r\n"));
  EXPECT_NE(std::string::npos, avr.find("\tbeep_part_address,         /* part_address */\r\n"));
  // The generic descriptor ends in 0 here; 1 marks data that lies in program memory.
  EXPECT_NE(std::string::npos, avr.find("\t1                          /* in_flash */\r\n"));
  EXPECT_NE(std::string::npos, Header(beep.Sound, Options(C_TARGET_AVR, "beep"))
                                   .find("extern const uint8_t beep[BEEP_NUM_ELEMENTS] PROGMEM;\r\n"));

  std::string arm = Source(beep.Sound, Options(C_TARGET_ARM, "beep"));
  EXPECT_NE(std::string::npos, arm.find("const uint8_t beep[BEEP_NUM_ELEMENTS] __attribute__((aligned(4))) = {\r\n"));
  EXPECT_EQ(std::string::npos, arm.find("pgmspace"));
}

// Every byte value's text is printf's "%3d, ", eight to a line, in arrays
// that end on a full line and in mid-line, as one piece and as several.
TEST_F(TargetCWriter, WritesEveryByteAsPrintfWould) {
  // 256 fills 32 lines exactly, 257 leaves one value on the last line and 263 leaves seven. The
  // longest, 131077 bytes, ends with five.
  for (size_t count : {size_t(256), size_t(257), size_t(263), size_t(2 * 8 * 8192 + 5)}) {
    std::vector<uint8_t> bytes(count);
    // 97 is odd, so 256 indices in a row that share i >> 8 give each byte value once. The shift
    // makes the next run start differently: index 0 gives 0 and index 256 gives 1, so a run
    // written in the wrong place shows.
    for (size_t i = 0; i < count; ++i) bytes[i] = (uint8_t)(i * 97 + (i >> 8));
    std::string lines;
    char text[64];
    for (size_t first = 0; first < count; first += 8) {
      // The subtraction can't wrap, because first is below count. With 257 bytes the last line has
      // first 256 and end 257, and its comment reads 256-256.
      const size_t end = count - first < 8 ? count : first + 8;
      for (size_t i = first; i < end; ++i) {
        // The last value closes the array in place of the comma and space, so it is followed
        // directly by its index comment.
        snprintf(text, sizeof text, i + 1 < count ? "%3d, " : "%3d};", bytes[i]);
        lines += text;
      }
      snprintf(text, sizeof text, "// %zu-%zu\r\n", first, end - 1);
      lines += text;
    }
    TestEncodedSound sound = EncodedOver(SOUND_CODEC_PCM, 1, 8, 0, 0, count, bytes);
    const std::string source = Source(sound.Sound, Options(C_TARGET_GENERIC, "all"));
    const std::string opening = "const uint8_t all[ALL_NUM_ELEMENTS] = {\r\n";
    const size_t start = source.find(opening);
    // Has to stop the test: adding the opening's length to npos would wrap round to a small offset
    // and compare unrelated text.
    ASSERT_NE(std::string::npos, start) << count;
    // Comparing at a fixed offset ties the lines to the array's opening. Testing the result for 0
    // keeps a failure from printing hundreds of kilobytes.
    EXPECT_TRUE(source.compare(start + opening.size(), lines.size(), lines) == 0) << count;
  }
}

// Long data is made in pieces on every processor: the same text for any
// number of threads, each line's indices where one run puts them.
TEST_F(TargetCWriter, WritesTheSameTextOnAnyNumberOfThreads) {
  // 196621 bytes: 24577 full lines and one of five, 196616 to 196620. The line at 65536 is the
  // first after 8192 lines.
  std::vector<uint8_t> bytes(3 * 8 * 8192 + 13);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (uint8_t)(i * 131 + (i >> 9));
  TestEncodedSound sound = EncodedOver(SOUND_CODEC_PCM, 1, 8, 0, 0, bytes.size(), bytes);
  SetWorkThreads(1);
  // The text from a single thread is the reference. Its indices are checked first, so that the
  // runs below aren't just equal to a wrong text.
  const std::string alone = Source(sound.Sound, Options(C_TARGET_GENERIC, "long"));
  EXPECT_NE(std::string::npos, alone.find("// 65536-65543\r\n"));
  EXPECT_NE(std::string::npos, alone.find("// 196616-196620\r\n"));
  for (unsigned threads : {2u, 6u, 0u}) {
    SetWorkThreads(threads);
    EXPECT_EQ(alone, Source(sound.Sound, Options(C_TARGET_GENERIC, "long"))) << threads;
  }
  // The setting outlasts the test, so it is left at 0 whatever the list above ends with.
  SetWorkThreads(0);
}

TEST_F(TargetCWriter, SplitsAvrDataOverTheObjectLimitIntoParts) {
  // 32767 bytes is one array; a byte more is parts of 16384.
  for (size_t bytes : {size_t(32767), size_t(32768), size_t(40000)}) {
    // Mono mu-law takes one byte a frame, so the size serves as the frame count too. With the same
    // value throughout, the first line of any part can be looked for as "  7, ".
    TestEncodedSound sound = EncodedOver(SOUND_CODEC_ULAW, 1, 8, 0, 0, bytes, std::vector<uint8_t>(bytes, 7));
    std::string text = Source(sound.Sound, Options(C_TARGET_AVR, "kick"), "kick.c");
    std::string header = Header(sound.Sound, Options(C_TARGET_AVR, "kick"), "kick.h");
    if (bytes == 32767) {
      EXPECT_NE(std::string::npos, text.find("const uint8_t kick[KICK_NUM_ELEMENTS] PROGMEM = {"));
      continue;
    }
    // Rounds up. 32768 gives 2 parts, the last a full 16384; 40000 gives 3, the last holding 40000
    // - 32768 = 7232.
    const size_t parts = (bytes + 16383) / 16384, last = bytes - (parts - 1) * 16384;
    std::string switchText = "\tswitch (part) {\r\n";
    for (size_t part = 0; part < parts; ++part) {
      const std::string name = "kick_" + std::to_string(part);
      const std::string size = std::to_string(part + 1 < parts ? 16384 : last);
      EXPECT_NE(std::string::npos, text.find("const uint8_t " + name + "[" + size + "] PROGMEM = {\r\n  7, ")) << name;
      EXPECT_NE(std::string::npos, header.find("extern const uint8_t " + name + "[" + size + "] PROGMEM;\r\n")) << name;
      // The last part is the default label, so the switch returns an address for any part number.
      // For 40000 bytes the labels are case 0, case 1 and default, which returns kick_2.
      switchText += (part + 1 < parts ? "\tcase " + std::to_string(part) + ": " : std::string("\tdefault: ")) +
                    "return QUENDREL_FAR_ADDRESS(" + name + ");\r\n";
    }
    // Part numbers start at 0, so with 3 parts a kick_3 would be one too many.
    EXPECT_EQ(std::string::npos, text.find("kick_" + std::to_string(parts) + "["));
    EXPECT_NE(std::string::npos, text.find(switchText + "\t}\r\n")) << bytes;
    // Each part counts its elements from 0.
    EXPECT_NE(std::string::npos, text.find("  7,   7,   7,   7,   7,   7,   7,   7};// 16376-16383\r\n"));
    // No single array holds the data once it is split, so the data pointer is 0 and the decoder
    // must ask part_address.
    EXPECT_NE(std::string::npos, text.find("\t0,                         /* data */\r\n"
                                           "\tkick_part_address,         /* part_address */\r\n"));
    // Only avr splits.
    EXPECT_NE(std::string::npos, Source(sound.Sound, Options(C_TARGET_ARM, "kick"), "kick.c")
                                     .find("const uint8_t kick[KICK_NUM_ELEMENTS] __attribute__"));
  }
}

// A stereo block of 24 bytes has 8 bytes of header, which carry the first frame, and 16 bytes of
// 4-bit samples: 32 samples, or 16 more frames, 17 in all.
TEST_F(TargetCWriter, DescribesEachCodecAndTheDefaults) {
  // Stereo blocks of 24 bytes hold 17 frames: 19 frames take two whole ones.
  TestEncodedSound ima = EncodedOver(SOUND_CODEC_IMA_ADPCM, 2, 4, 0, 24, 19, std::vector<uint8_t>(2 * 24, 0));
  TargetCOptions options = Options(C_TARGET_GENERIC, nullptr);
  // Only the file name goes into the include line, so the folders given here must not appear in
  // it.
  options.DecoderPath = "out/sounds/my_decoder.h";
  options.LoopStart = 3;
  // The end is exclusive, so 19 is allowed for 19 frames and the loop plays frames 3 to 18.
  options.LoopEnd = 19;
  std::string text = Source(ima.Sound, options, "x.c");
  EXPECT_NE(std::string::npos, text.find("* Codec:\t\t\tima-adpcm\r\n* Block:\t\t\t24\r\n"));
  EXPECT_NE(std::string::npos, text.find("* Bits/Sample:\t\t4\r\n"));
  EXPECT_NE(std::string::npos, text.find("#include \"my_decoder.h\"\r\n"));
  EXPECT_NE(std::string::npos, text.find("#define DATA_FRAMES 19\r\n"));
  EXPECT_NE(std::string::npos, text.find("const struct quendrel_sound data_sound = {\r\n\tdata, "));
  EXPECT_NE(std::string::npos, text.find("\t3,                         /* loop_start */\r\n"
                                         "\t19,                        /* loop_end */\r\n"
                                         "\t24,                        /* block */\r\n"));
  EXPECT_NE(std::string::npos, text.find("\tQUENDREL_IMA_ADPCM,        /* codec */\r\n"));

  // C has no arrays of length zero. A sound without frames gets one element holding 0, sized by a
  // literal 1, while NUM_ELEMENTS stays 0; the header has to declare the same size.
  TestEncodedSound silent = EncodedOver(SOUND_CODEC_PCM, 2, 16, 1, 0, 0, {});
  text = Source(silent.Sound, Options(C_TARGET_GENERIC, "none"), "none.c");
  EXPECT_NE(std::string::npos, text.find("#define NONE_NUM_ELEMENTS 0\r\n"));
  EXPECT_NE(std::string::npos, text.find("const uint8_t none[1] = {\r\n0};// no samples\r\n"));
  EXPECT_NE(std::string::npos, Header(silent.Sound, Options(C_TARGET_GENERIC, "none"), "none.h")
                                   .find("extern const uint8_t none[1];\r\n"));
}

TEST_F(TargetCWriter, RefusesRecordsItCannotDescribeWithoutTouchingTheTarget) {
  // The cases try one rule at a time. Six 16-bit frames need 12 bytes, not 11. The 12-bit and
  // three-channel sounds have the byte count their frames need, so it is the format that is
  // refused. A mono block of 10 leaves 6 bytes after its header, not a multiple of 4. Nineteen
  // stereo frames need 48 bytes, not 40. The loops reach frame 5 of 4, or end at 2 after starting
  // at 3.
  struct Case {
    const char *What;
    TestEncodedSound Sound;
    size_t LoopStart, LoopEnd;
  } cases[] = {
      {"bytes short of the frames", EncodedOver(SOUND_CODEC_PCM, 1, 16, 1, 0, 6, std::vector<uint8_t>(11)), 0, 0},
      {"12-bit PCM", EncodedOver(SOUND_CODEC_PCM, 1, 12, 1, 0, 4, std::vector<uint8_t>(6)), 0, 0},
      {"three channels", EncodedOver(SOUND_CODEC_ULAW, 3, 8, 0, 0, 2, std::vector<uint8_t>(6)), 0, 0},
      {"a block of no whole groups", EncodedOver(SOUND_CODEC_IMA_ADPCM, 1, 4, 0, 10, 1, std::vector<uint8_t>(4)), 0, 0},
      {"a last block cut short", EncodedOver(SOUND_CODEC_IMA_ADPCM, 2, 4, 0, 24, 19, std::vector<uint8_t>(24 + 16)), 0, 0},
      {"a loop past the end", EncodedOver(SOUND_CODEC_ULAW, 1, 8, 0, 0, 4, std::vector<uint8_t>(4)), 2, 5},
      {"a loop that ends before it starts", EncodedOver(SOUND_CODEC_ULAW, 1, 8, 0, 0, 4, std::vector<uint8_t>(4)), 3, 2},
  };
  std::string path = ScratchPath("kept.c"), header = ScratchPath("kept.h");
  for (Case &c : cases) {
    // Both files are written afresh for each case, so damage done in one can't be blamed on the
    // next.
    WriteFileBytes(path, Bytes{'o', 'l', 'd'});
    WriteFileBytes(header, Bytes{'o', 'l', 'd'});
    TargetCOptions options = Options(C_TARGET_AVR, "kept");
    options.LoopStart = c.LoopStart;
    options.LoopEnd = c.LoopEnd;
    EXPECT_EQ(0, WriteTargetCSource(path.c_str(), &c.Sound.Sound, &options)) << c.What;
    EXPECT_EQ(0, WriteTargetCHeader(header.c_str(), &c.Sound.Sound, &options)) << c.What;
    // A return of 0 isn't enough: the old contents must survive, which rules out opening the
    // target for writing before the record is checked.
    EXPECT_EQ("old", FileText(path)) << c.What;
    EXPECT_EQ("old", FileText(header)) << c.What;
  }
}

TEST(CTarget, ParsesTheOptionsTexts) {
  // Starts at a value other than 0, so that parsing "generic", which is 0, is seen to store
  // something.
  CTarget target = C_TARGET_ARM;
  EXPECT_EQ(1, ParseCTarget("generic", &target));
  EXPECT_EQ(C_TARGET_GENERIC, target);
  EXPECT_EQ(1, ParseCTarget("avr", &target));
  EXPECT_EQ(C_TARGET_AVR, target);
  EXPECT_EQ(1, ParseCTarget("arm", &target));
  EXPECT_EQ(C_TARGET_ARM, target);
  // The match is exact: upper case, a trailing space, a longer word and an empty text are all
  // refused.
  for (const char *bad : {"", "AVR", "arm ", "cortex-m", "avr8"}) EXPECT_EQ(0, ParseCTarget(bad, &target)) << bad;
  // Target still holds the last success, so the refused texts left it alone.
  EXPECT_EQ(C_TARGET_ARM, target);
}

TEST(DecoderHeader, IsTheTreesHeaderWithItsTargetNamedInCrLfLines) {
  std::string tree = FileText(QUENDREL_DECODER_HEADER_PATH);
  // The expected text below drops exactly these three characters. If the tree's header opened in
  // another way, the cut would fall in the wrong place.
  ASSERT_EQ(0u, tree.find("/*\n"));
  for (CTarget target : {C_TARGET_GENERIC, C_TARGET_AVR, C_TARGET_ARM}) {
    std::string path = ScratchPath("quendrel_decoder.h");
    ASSERT_NE(0, WriteDecoderHeader(path.c_str(), target));
    std::string written = FileText(path);
    std::string expected = std::string("/* Written by Quendrel for the ") + CTargetName(target) + " target.\n" +
                           tree.substr(3);
    std::string crlf;
    for (char c : expected) {
      // Puts a CR before each LF. This holds only while the tree's file has bare LF ends, as a CR
      // already there would be doubled in the expected text.
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    EXPECT_EQ(crlf, written);
  }
}

}  // namespace
