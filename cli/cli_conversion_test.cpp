// quendrel-cli with the conversion chain: the mix made at 16 bits, trimmed,
// normalised, narrowed to --bits at the end and written by today's writers;
// a section trimmed to nothing refused.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_scratch_test.h"
#include "cli_test_files.h"
#include "code_size_table.h"
#include "decoder_header.h"
#include "resampler.h"
#include "wav_test_files.h"

namespace {

class CliConversionTest : public CliScratchTest {
 protected:
  // The C file's text after its comment block, or the run's error.
  std::string CBody(const std::string &input, std::vector<std::string> options) {
    const std::string output = JoinPath(Folder, "out.c");
    std::vector<std::string> args = {"c", input, "-o", output};
    args.insert(args.end(), options.begin(), options.end());
    CliRun run = RunQuendrelCli(args, "0");
    if (run.Code != CLI_EXIT_OK) return "exit " + std::to_string(run.Code) + ": " + run.Err;
    std::string text = ReadBytes(output);
    size_t end = text.find("*/\r\n\r\n");
    return end == std::string::npos ? text : text.substr(end + 6);
  }
};

std::string Array(int count, const std::string &lines) {
  return "#define NUM_ELEMENTS " + std::to_string(count) + "\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n" + lines;
}

struct ConversionCase {
  const char *Name;
  std::string Wave;
  std::vector<std::string> Options;
  std::string Body;
};

TEST_F(CliConversionTest, ChainOptionsGoThroughTodaysCWriter) {
  const std::string quietEnds = PcmWave(1, 8000, 16, Samples16({0, 5, 1000, -2000, 0, -9}));
  const std::string stereo = PcmWave(2, 8000, 16, Samples16({0, 0, 1000, -50, 0, 3000, 0, 0}));
  const ConversionCase cases[] = {
      {"trim, 16 bits signed", quietEnds, {"--trim-silence", "-40", "--bits", "16", "--signed"},
       Array(2, "1000, -2000};// 0-1\r\n")},
      // Narrowed to 8 bits rounded: 1000 is 3.9 steps, stored 128 + 4.
      {"trim, the default 8 bits unsigned", quietEnds, {"--trim-silence", "-40"},
       Array(2, "132, 120};// 0-1\r\n")},
      {"trim inside --first and --last", quietEnds,
       {"--trim-silence=-40", "--first", "3", "--last", "5", "--bits", "16"}, Array(1, "30768};// 0-0\r\n")},
      {"normalise at 16 bits", quietEnds, {"--normalize", "--bits", "16", "--signed"},
       Array(6, "  0,  82, 16384, -32768,   0, -147};// 0-5\r\n")},
      {"normalise, then narrow to 8 bits", quietEnds, {"--normalize", "--signed"},
       Array(6, "  0,   0,  64, -128,   0,  -1};// 0-5\r\n")},
      // An 8-bit file mixed at 16 bits, written at 16: --bits 16 is the
      // width at the end of the chain.
      {"an 8-bit file normalised to 16 bits", PcmWave(1, 8000, 8, Samples8({128, 192, 64})),
       {"--normalize", "--bits", "16", "--signed"}, Array(3, "  0, 32767, -32767};// 0-2\r\n")},
      {"stereo: a frame stays while one channel is loud", stereo,
       {"--stereo", "--route", "1=1:1", "--trim-silence", "-40", "--bits", "16", "--signed"},
       Array(4, "1000, -50,   0, 3000};// 0-3\r\n")},
      {"dither at 8 bits keeps the frames", quietEnds, {"--dither", "--trim-silence", "-40"},
       ""},
  };
  for (const ConversionCase &c : cases) {
    std::string input = Put("in.wav", c.Wave);
    std::string body = CBody(input, c.Options);
    if (c.Body.empty()) {
      // Dither is noise: its bytes are the same on every run.
      EXPECT_EQ(0u, body.find("#define NUM_ELEMENTS 2\r\n")) << c.Name << body;
      EXPECT_EQ(body, CBody(input, c.Options)) << c.Name;
    } else {
      EXPECT_EQ(c.Body, body) << c.Name;
    }
  }
}

TEST_F(CliConversionTest, WavTakesTheChainAndAnEmptyOutcomeIsRefused) {
  const std::string input = Put("in.wav", PcmWave(1, 11025, 16, Samples16({0, 5, 1000, -2000, 0, -9})));
  const std::string output = JoinPath(Folder, "out.wav");
  CliRun run = RunQuendrelCli({"wav", input, "-o", output, "--trim-silence", "-40", "--bits", "16"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ(PcmWave(1, 11025, 16, Samples16({1000, -2000})), ReadBytes(output));

  // mu-law and IMA ADPCM files, through the codecs' writer: format 7 and
  // 0x0011, the encoded bytes in the data chunk (IMA ADPCM in whole blocks
  // of 256 bytes).
  const struct {
    const char *Codec;
    int Tag;
    size_t DataBytes;
  } codecs[] = {{"ulaw", 7, 2}, {"ima-adpcm", 0x11, 256}};
  for (const auto &codec : codecs) {
    run = RunQuendrelCli({"wav", input, "-o", output, "--trim-silence", "-40", "--codec", codec.Codec});
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    const std::string wave = ReadBytes(output);
    ASSERT_GT(wave.size(), 44u);
    EXPECT_EQ("RIFF", wave.substr(0, 4));
    EXPECT_EQ(codec.Tag, (unsigned char)wave[20] | (unsigned char)wave[21] << 8) << codec.Codec;
    const size_t data = wave.find("data");
    ASSERT_NE(std::string::npos, data);
    EXPECT_EQ(codec.DataBytes, (size_t)(unsigned char)wave[data + 4] | (size_t)(unsigned char)wave[data + 5] << 8)
        << codec.Codec;
  }

  // Every frame below the level: a clear message and nothing written.
  const std::string silent = Put("silent.wav", PcmWave(1, 11025, 16, Samples16({0, 3, -3, 0})));
  for (const char *command : {"c", "wav"}) {
    const std::string target = JoinPath(Folder, "silent.out");
    run = RunQuendrelCli({command, silent, "-o", target, "--trim-silence", "-60"});
    EXPECT_EQ(CLI_EXIT_FILE, run.Code) << command;
    EXPECT_EQ("quendrel-cli: " + silent +
                  ": every frame of the section stays below -60 dBFS: trimming the silence leaves nothing\n",
              run.Err);
    EXPECT_EQ("<missing>", ReadBytes(target));
  }
}

// With --target, --decoder, a codec or a descriptor the C file is the
// target's: the encoded bytes, the macros and NAME_sound, the header and the
// decoder header beside it.
TEST_F(CliConversionTest, TargetsCodecsAndDescriptorsGoThroughTheTargetsWriter) {
  const std::string input = Put("in.wav", PcmWave(1, 8000, 16, Samples16({0, 1000, -1000, 32767, -32768})));
  const std::string output = JoinPath(Folder, "kick.c"), header = JoinPath(Folder, "kick.h"),
                    decoder = JoinPath(Folder, "decode.h");
  CliRun run = RunQuendrelCli({"c", input, "-o", output, "--target", "avr", "--name", "kick", "--codec", "ulaw",
                               "--decoder", decoder, "--header", header, "--const"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  const std::string text = ReadBytes(output);
  EXPECT_NE(std::string::npos, text.find("#include \"decode.h\"\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("const uint8_t kick[KICK_NUM_ELEMENTS] PROGMEM = {\r\n"
                                         "255, 206,  78, 128,   0};// 0-4\r\n"));
  EXPECT_NE(std::string::npos, text.find("const struct quendrel_sound kick_sound = {"));
  EXPECT_NE(std::string::npos, ReadBytes(header).find("extern const struct quendrel_sound kick_sound;"));
  const std::string expected = JoinPath(Folder, "expected.h");
  ASSERT_TRUE(WriteDecoderHeader(expected.c_str(), C_TARGET_AVR));
  EXPECT_EQ(ReadBytes(expected), ReadBytes(decoder));

  // --name with a step of the chain gets the descriptor too (generic, PCM
  // at --bits, --signed kept); --name alone keeps today's file.
  run = RunQuendrelCli({"c", input, "-o", output, "--name", "kick", "--trim-silence", "-40", "--bits", "16",
                        "--signed"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  const std::string described = ReadBytes(output);
  EXPECT_NE(std::string::npos, described.find("#include \"quendrel_decoder.h\"\r\n"));
  EXPECT_NE(std::string::npos, described.find("#define KICK_FRAMES 4\r\n")) << described;
  EXPECT_NE(std::string::npos, described.find("const struct quendrel_sound kick_sound = {"));
  run = RunQuendrelCli({"c", input, "-o", output, "--name", "kick"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ(std::string::npos, ReadBytes(output).find("kick_sound"));

  // A decoder header that is the input is refused before anything is written.
  run = RunQuendrelCli({"c", input, "-o", JoinPath(Folder, "other.c"), "--decoder", input});
  EXPECT_EQ(CLI_EXIT_USAGE, run.Code);
  EXPECT_EQ("quendrel-cli: the decoder header " + input + " is the input file " + input +
                "\nTry 'quendrel-cli --help' for more information.\n",
            run.Err);
  EXPECT_EQ("<missing>", ReadBytes(JoinPath(Folder, "other.c")));
}

// info with output options: the file's lines, then the output's.
TEST_F(CliConversionTest, InfoSaysTheOutputsSize) {
  const std::string input =
      Put("in.wav", PcmWave(2, 11025, 16, Samples16({0, 0, 900, 0, 100, -700, 0, 5000, 0, 0, 0, 0})));
  const std::string fileLines = RunQuendrelCli({"info", input}).Out;
  ASSERT_NE("", fileLines);
  const struct {
    std::vector<std::string> Options;
    const char *Output;
  } cases[] = {
      {{"--stereo"}, "frames 6\nrate 11025\nchannels 2\nbits 8\ncodec pcm\nbytes 12\n"},
      {{"--stereo", "--bits", "16", "--first", "1", "--last", "2"},
       "frames 2\nrate 11025\nchannels 2\nbits 16\ncodec pcm\nbytes 8\n"},
      {{"--trim-silence", "-40"}, "frames 3\nrate 11025\nchannels 1\nbits 8\ncodec pcm\nbytes 3\n"},
      {{"--trim-silence", "-40", "--stereo", "--normalize", "--codec", "ulaw"},
       "frames 3\nrate 11025\nchannels 2\nbits 8\ncodec ulaw\nbytes 6\n"},
      // A mono block of 256 bytes holds 505 frames: 6 frames take one, whole.
      {{"--codec", "ima-adpcm"}, "frames 6\nrate 11025\nchannels 1\nbits 4\ncodec ima-adpcm\nblock 256\nbytes 256\n"},
      {{"--codec", "ima-adpcm", "--block", "16", "--stereo"},
       "frames 6\nrate 11025\nchannels 2\nbits 4\ncodec ima-adpcm\nblock 16\nbytes 16\n"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {"info", input};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    CliRun run = RunQuendrelCli(args);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    std::string expected = fileLines, output = c.Output;
    for (size_t at = 0; at < output.size();) {
      size_t end = output.find('\n', at) + 1;
      expected += "Output " + output.substr(at, end - at);
      at = end;
    }
    EXPECT_EQ(expected, run.Out) << c.Output;
    EXPECT_EQ("", run.Err);
  }
  // What the file does not allow is said, with nothing printed.
  CliRun run = RunQuendrelCli({"info", input, "--trim-silence", "-10"});
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ("", run.Out);
  EXPECT_EQ("quendrel-cli: " + input +
                ": every frame of the section stays below -10 dBFS: trimming the silence leaves nothing\n",
            run.Err);
  run = RunQuendrelCli({"info", input, "--last", "6"});
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ("", run.Out);
}

// The values of the C file's one data array.
std::vector<uint8_t> ArrayBytes(const std::string &text) {
  std::vector<uint8_t> bytes;
  const size_t start = text.find("const uint8_t data[");
  if (start == std::string::npos) return bytes;
  size_t at = text.find("{\r\n", start) + 3;
  for (;;) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return bytes;
    const std::string line = text.substr(at, text.find("//", at) - at);
    for (size_t i = 0; i < line.size();) {
      char *after = nullptr;
      const long value = strtol(line.c_str() + i, &after, 10);
      if (after == line.c_str() + i) {
        ++i;
        continue;
      }
      bytes.push_back((uint8_t)value);
      i = (size_t)(after - line.c_str());
    }
    if (line.find("};") != std::string::npos) return bytes;
    at = end + 2;
  }
}

uint32_t LoadU32(const std::string &bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | (unsigned char)bytes[at + i];
  return value;
}

// The body of a WAV file's chunk, empty when it has none.
std::string Chunk(const std::string &wave, const char *id) {
  for (size_t at = 12; at + 8 <= wave.size();) {
    const uint32_t size = LoadU32(wave, at + 4);
    if (wave.compare(at, 4, id) == 0) return wave.substr(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return "";
}

// An IMA ADPCM sound is whole blocks in the C array as in the WAV file: c
// and wav write the same data bytes, the frame count the true one in both,
// also for a sound that fills its last block exactly and one of one frame.
TEST_F(CliConversionTest, CAndWavWriteTheSameImaAdpcmData) {
  const struct {
    int Channels, Block;
    size_t Frames, Blocks;
  } cases[] = {
      {1, 256, 1, 1},   {1, 256, 505, 1}, {1, 256, 506, 2},  {1, 256, 1234, 3}, {1, 8, 10, 2},
      {2, 16, 1, 1},    {2, 16, 9, 1},    {2, 16, 10, 2},    {2, 256, 1000, 5}, {2, 512, 1010, 2},
      {1, 1024, 2041, 1}, {2, 2048, 3000, 2},
  };
  for (const auto &c : cases) {
    std::vector<int> samples;
    for (size_t i = 0; i < c.Frames * c.Channels; ++i)
      samples.push_back((int)(12000 * sin(i * 0.03)) + (int)((i * 7919) % 2001) - 1000);
    const std::string input = Put("in.wav", PcmWave(c.Channels, 11025, 16, Samples16(samples)));
    const std::string what = std::to_string(c.Channels) + " channels, block " + std::to_string(c.Block) + ", " +
                             std::to_string(c.Frames) + " frames";
    std::vector<std::string> options = {"--codec", "ima-adpcm", "--block", std::to_string(c.Block)};
    if (c.Channels == 2) options.push_back("--stereo");
    std::vector<std::string> cArgs = {"c", input, "-o", JoinPath(Folder, "out.c")},
                             wavArgs = {"wav", input, "-o", JoinPath(Folder, "out.wav")};
    cArgs.insert(cArgs.end(), options.begin(), options.end());
    wavArgs.insert(wavArgs.end(), options.begin(), options.end());
    CliRun run = RunQuendrelCli(cArgs);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << what << ": " << run.Err;
    run = RunQuendrelCli(wavArgs);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << what << ": " << run.Err;
    const std::string text = ReadBytes(JoinPath(Folder, "out.c")), wave = ReadBytes(JoinPath(Folder, "out.wav"));
    const std::vector<uint8_t> array = ArrayBytes(text);
    const std::string data = Chunk(wave, "data"), fact = Chunk(wave, "fact");
    EXPECT_EQ(c.Blocks * c.Block, array.size()) << what;
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), array) << what;
    ASSERT_EQ(4u, fact.size()) << what;
    EXPECT_EQ(c.Frames, LoadU32(fact, 0)) << what;
    EXPECT_NE(std::string::npos, text.find("#define DATA_FRAMES " + std::to_string(c.Frames) + "\r\n")) << what;
    EXPECT_NE(std::string::npos, text.find("#define DATA_BYTES " + std::to_string(data.size()) + "\r\n")) << what;
  }
}

// --rate converts the trimmed section; --fit chooses the highest rate whose
// data fits and says it, or says the smallest size there is.
TEST_F(CliConversionTest, RateAndFit) {
  std::vector<int> tone;
  for (int i = 0; i < 800; ++i) tone.push_back(i % 16 < 8 ? 8000 : -8000);
  const std::string input = Put("in.wav", PcmWave(1, 8000, 16, Samples16(tone)));
  const std::string output = JoinPath(Folder, "out.wav");
  CliRun run = RunQuendrelCli({"wav", input, "-o", output, "--rate", "4000", "--bits", "16"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  const std::string wave = ReadBytes(output);
  ASSERT_EQ(44u + 2 * ResampledFrames(800, 8000, 4000), wave.size());
  EXPECT_EQ(PcmWave(1, 4000, 16, "").substr(8, 32), wave.substr(8, 32));

  // 8-bit C at the highest rate whose data fits 300 bytes: 800 frames at
  // 3004 Hz are 300.4, so 300; at 3005 Hz, 300.5 rounds up to 301.
  const std::string c = JoinPath(Folder, "out.c");
  run = RunQuendrelCli({"c", input, "-o", c, "--fit", "300", "--name", "tone"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ("quendrel-cli: --fit: 3004 Hz, 300 bytes of data in 300\n", run.Err);
  EXPECT_NE(std::string::npos, ReadBytes(c).find("#define TONE_RATE 3004\r\n"));
  EXPECT_NE(std::string::npos, ReadBytes(c).find("#define TONE_BYTES 300\r\n"));
  run = RunQuendrelCli({"info", input, "--fit", "1K", "--codec", "ulaw"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ("quendrel-cli: --fit: 8000 Hz (the sound's own rate), 800 bytes of data in 1024\n", run.Err);
  EXPECT_NE(std::string::npos, run.Out.find("Output frames 800\nOutput rate 8000\n")) << run.Out;
  // IMA ADPCM counts whole blocks: a mono one of 256 bytes holds 505 frames,
  // which 800 frames are at 5054 Hz (505.4); at 5055 Hz, 506 take two.
  run = RunQuendrelCli({"info", input, "--fit", "256", "--codec", "ima-adpcm"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ("quendrel-cli: --fit: 5054 Hz, 256 bytes of data in 256\n", run.Err);
  EXPECT_NE(std::string::npos, run.Out.find("Output frames 505\n")) << run.Out;
  run = RunQuendrelCli({"info", input, "--fit", "511", "--codec", "ima-adpcm"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ("quendrel-cli: --fit: 5054 Hz, 256 bytes of data in 511\n", run.Err);
  run = RunQuendrelCli({"info", input, "--rate", "1000", "--bits", "16"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_NE(std::string::npos, run.Out.find("Output frames 100\nOutput rate 1000\nOutput channels 1\nOutput bits 16\n"
                                            "Output codec pcm\nOutput bytes 200\n"));

  // A sound whose own rate the resampler does not take is refused alike by
  // c and info; with no conversion of the rate it is written as it is.
  const std::string slow = Put("slow.wav", PcmWave(1, 800, 16, Samples16({1, 2, 3})));
  const struct {
    std::vector<std::string> Args;
    const char *Option;
  } slowRuns[] = {{{"c", slow, "-o", c, "--rate", "8000"}, "--rate"},
                  {{"info", slow, "--rate", "1000"}, "--rate"}};
  for (const auto &slowRun : slowRuns) {
    run = RunQuendrelCli(slowRun.Args);
    EXPECT_EQ(CLI_EXIT_FILE, run.Code) << slowRun.Option;
    EXPECT_EQ("quendrel-cli: " + slow + ": " + slowRun.Option +
                  ": the sound's rate, 800 Hz, cannot be converted (only rates from 1000 to 192000 Hz can)\n",
              run.Err);
    EXPECT_EQ("", run.Out);
  }
  run = RunQuendrelCli({"wav", slow, "-o", output, "--normalize", "--bits", "16"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ(PcmWave(1, 800, 16, Samples16({10922, 21845, 32767})), ReadBytes(output));
  // --fit has the sound's own rate alone: it fits there, or the message
  // says what it takes there.
  const std::string second = Put("second.wav", PcmWave(1, 1, 8, std::string(100, '\x80')));
  run = RunQuendrelCli({"info", second, "--fit", "200"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ("quendrel-cli: --fit: 1 Hz (the sound's own rate), 100 bytes of data in 200\n", run.Err);
  EXPECT_NE(std::string::npos, run.Out.find("Output frames 100\nOutput rate 1\n")) << run.Out;
  run = RunQuendrelCli({"wav", slow, "-o", output, "--fit", "1K", "--bits", "16"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ(PcmWave(1, 800, 16, Samples16({1, 2, 3})), ReadBytes(output));
  run = RunQuendrelCli({"c", slow, "-o", c, "--fit", "5", "--bits", "16"});
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ("quendrel-cli: " + slow + ": --fit: the data takes 6 bytes at the sound's own rate, 800 Hz, more than 5, "
            "and that rate cannot be converted (only rates from 1000 to 192000 Hz can)\n",
            run.Err);

  // Not even the lowest rate: exit 1, the smallest size said, nothing written.
  const std::string missing = JoinPath(Folder, "none.c");
  run = RunQuendrelCli({"c", input, "-o", missing, "--fit", "99"});
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ("quendrel-cli: " + input +
                ": --fit: the data does not fit in 99 bytes at any rate; the smallest it takes is 100 bytes, at "
                "1000 Hz\n",
            run.Err);
  EXPECT_EQ("<missing>", ReadBytes(missing));
}

std::string Samples32(const std::vector<uint32_t> &words) {
  std::string bytes;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) bytes += (char)(w >> (8 * i) & 0xFF);
  return bytes;
}

std::string Floats(const std::vector<float> &values) {
  std::vector<uint32_t> words;
  for (float v : values) {
    uint32_t w;
    memcpy(&w, &v, 4);
    words.push_back(w);
  }
  return Samples32(words);
}

std::string Doubles(const std::vector<double> &values) {
  std::vector<uint32_t> words;
  for (double v : values) {
    uint64_t w;
    memcpy(&w, &v, 8);
    words.push_back((uint32_t)w);
    words.push_back((uint32_t)(w >> 32));
  }
  return Samples32(words);
}

// A PCM file of containerBits whose fmt says bits, or format 3.
std::string WaveOf(int channels, int containerBits, int bits, int tag, const std::string &data) {
  std::string wave = PcmWave(channels, 8000, containerBits, data);
  wave[20] = (char)tag;
  wave[34] = (char)bits;
  return wave;
}

std::string CorpusFile(const char *name) {
  return ReadBytes(HostPath((std::string(QUENDREL_CORPUS_DIR) + "/valid/" + name).c_str()));
}

// 32-bit integers, floats and samples narrower than their container are
// mixed at 16 bits and written at --bits, with no other option; floats are
// held at full scale.
// --count-code: the budget less the decoder's code (with --player, the
// player's too) is what the data fits in, as --fit alone fits it.
TEST_F(CliConversionTest, CountCodeTakesTheCodeFromTheBudget) {
  std::vector<int> tone;
  for (int i = 0; i < 800; ++i) tone.push_back(i % 16 < 8 ? 8000 : -8000);
  const std::string input = Put("in.wav", PcmWave(1, 8000, 16, Samples16(tone)));
  const std::string c = JoinPath(Folder, "out.c");
  const unsigned decoder = TargetCodeBytes(CLI_TARGET_AVR, SOUND_CODEC_PCM, 8, 0);
  const unsigned player = TargetCodeBytes(CLI_TARGET_AVR, SOUND_CODEC_PCM, 8, 1);
  ASSERT_GT(decoder, 0u);
  ASSERT_GT(player, decoder);
  // 800 frames at 3004 Hz take 300 bytes, as RateAndFit's 300-byte fit.
  const struct {
    std::vector<std::string> Extra;
    unsigned Code;
  } fits[] = {{{}, decoder}, {{"--player", JoinPath(Folder, "player.h")}, player}};
  for (const auto &fit : fits) {
    const std::string budget = std::to_string(fit.Code + 300);
    std::vector<std::string> args = {"c", input, "-o", c, "--target", "avr", "--fit", budget, "--count-code"};
    args.insert(args.end(), fit.Extra.begin(), fit.Extra.end());
    CliRun run = RunQuendrelCli(args);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    EXPECT_EQ("quendrel-cli: --fit: 3004 Hz, 300 bytes of data and " + std::to_string(fit.Code) + " of code in " +
                  budget + "\n",
              run.Err);
    EXPECT_NE(std::string::npos, ReadBytes(c).find("_RATE 3004\r\n"));
  }
  CliRun run = RunQuendrelCli({"info", input, "--target", "avr", "--fit", std::to_string(decoder + 300), "--count-code"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_NE(std::string::npos, run.Out.find("Output rate 3004\n")) << run.Out;
  EXPECT_NE(std::string::npos, run.Out.find("Output bytes 300\nOutput decoder code " + std::to_string(decoder) +
                                            "\nOutput player code " + std::to_string(player) + "\n"))
      << run.Out;
  // QOA's player figure is that of the player built with QOA, larger than
  // the other codecs'.
  run = RunQuendrelCli({"info", input, "--target", "arm", "--codec", "qoa", "--count-code"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  const unsigned qoaPlayer = TargetCodeBytes(CLI_TARGET_ARM, SOUND_CODEC_QOA, 3, 1);
  EXPECT_GT(qoaPlayer, TargetCodeBytes(CLI_TARGET_ARM, SOUND_CODEC_IMA_ADPCM, 4, 1));
  EXPECT_NE(std::string::npos,
            run.Out.find("Output decoder code " +
                         std::to_string(TargetCodeBytes(CLI_TARGET_ARM, SOUND_CODEC_QOA, 3, 0)) +
                         "\nOutput player code " + std::to_string(qoaPlayer) + "\n"))
      << run.Out;

  // A budget the code fills leaves the old file as it was.
  WriteBytes(c, "old");
  run = RunQuendrelCli({"c", input, "-o", c, "--target", "avr", "--fit", std::to_string(decoder), "--count-code"});
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ("quendrel-cli: " + input + ": --fit: the budget of " + std::to_string(decoder) +
                " bytes leaves no room for the data: the decoder's code takes " + std::to_string(decoder) +
                " bytes on avr (--count-code)\n",
            run.Err);
  EXPECT_EQ("old", ReadBytes(c));
}

TEST_F(CliConversionTest, WideInputsAreMixedAt16Bits) {
  const float nan = (float)NAN;
  const ConversionCase cases[] = {
      {"32-bit integers", WaveOf(1, 32, 32, 1, Samples32({0x7FFFFFFFu, 0x80000000u, 0x00010000u, 0xFFFFFFFFu})),
       {}, Array(4, "32767, -32768,   1,  -1};// 0-3\r\n")},
      {"32-bit float, held at full scale", WaveOf(1, 32, 32, 3, Floats({0.25f, 1.5f, -2.0f, nan, -0.5f})), {},
       Array(5, "8192, 32767, -32768,   0, -16384};// 0-4\r\n")},
      {"64-bit float", WaveOf(1, 64, 64, 3, Doubles({0.25, -1.0, 1.0})), {},
       Array(3, "8192, -32768, 32767};// 0-2\r\n")},
      {"12 bits in 16", WaveOf(1, 16, 12, 1, Samples16({0x7FF0, -32768, 0x10})), {},
       Array(3, "32752, -32768,  16};// 0-2\r\n")},
      {"20 bits in 24", WaveOf(1, 24, 20, 1, std::string("\xF0\xFF\x7F\x00\x01\x00\x00\x00\x80", 9)), {},
       Array(3, "32767,   1, -32768};// 0-2\r\n")},
      {"corpus: float", CorpusFile("mono_float_32_44100.wav"), {"--last", "4"},
       Array(5, "-16384, -16384, -16384, -16384, 16384};// 0-4\r\n")},
      {"corpus: 64-bit float", CorpusFile("mono_float_64_44100.wav"), {"--last", "4"},
       Array(5, "-16384, -16384, -16384, -16384, 16384};// 0-4\r\n")},
      {"corpus: 32-bit integers", CorpusFile("mono_pcm_32_44100.wav"), {"--last", "4"},
       Array(5, "-15259, -15259, -15259, -15259, 15258};// 0-4\r\n")},
      {"corpus: extensible 32-bit integers", CorpusFile("extensible_mono_pcm_32_44100.wav"), {"--last", "4"},
       Array(5, "-15259, -15259, -15259, -15259, 15258};// 0-4\r\n")},
      {"corpus: extensible float, stereo", CorpusFile("extensible_stereo_float_32_44100.wav"),
       {"--stereo", "--route", "1=1:1", "--first", "3", "--last", "4"},
       Array(4, "-16384, -16384, 16384, 16384};// 0-3\r\n")},
  };
  for (const ConversionCase &c : cases) {
    ASSERT_NE("<missing>", c.Wave) << c.Name;
    std::vector<std::string> options = c.Options;
    options.insert(options.end(), {"--bits", "16", "--signed"});
    EXPECT_EQ(c.Body, CBody(Put("wide.wav", c.Wave), options)) << c.Name;
  }

  // The default 8 bits, a WAV file, and info on a float file.
  const std::string input = Put("float.wav", WaveOf(1, 32, 32, 3, Floats({0.5f, -1.0f})));
  EXPECT_EQ(Array(2, "192,   0};// 0-1\r\n"), CBody(input, {}));
  const std::string output = JoinPath(Folder, "out.wav");
  CliRun run = RunQuendrelCli({"wav", input, "-o", output, "--bits", "16"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ(PcmWave(1, 8000, 16, Samples16({16384, -32768})), ReadBytes(output));
  run = RunQuendrelCli({"info", input});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ(0u, run.Out.find("Data size 8\nFormat 3 (Unknown (3))\nNum channels 1\n")) << run.Out;
  EXPECT_NE(std::string::npos, run.Out.find("No. Samples 2\n"));

  // A float file cut short, or streamed with its size unknown, is read as
  // the reader reads PCM: the frames that are there, with the warning.
  std::string cut = WaveOf(1, 32, 32, 3, Floats({0.5f, -1.0f, 0.25f, 0.25f}));
  cut = cut.substr(0, cut.size() - 8);
  run = RunQuendrelCli({"c", Put("cut.wav", cut), "-o", JoinPath(Folder, "cut.c"), "--bits", "16"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_NE(std::string::npos, run.Err.find("Warning: The file is cut short: 2 of the 4 frames its header states are "
                                            "there\n")) << run.Err;
  std::string streamed = WaveOf(1, 32, 32, 3, Floats({0.5f, -1.0f, 0.25f}));
  streamed.replace(40, 4, std::string("\xFF\xFF\xFF\xFF", 4));
  EXPECT_EQ(Array(3, "16384, -32768, 8192};// 0-2\r\n"), CBody(Put("streamed.wav", streamed), {"--bits", "16", "--signed"}));
}

// The samples of a 16-bit mono WAV file that quendrel-cli wrote.
std::vector<int> WaveSamples16(const std::string &wave) {
  std::vector<int> samples;
  for (size_t at = 44; at + 1 < wave.size(); at += 2)
    samples.push_back((int16_t)(uint16_t)((unsigned char)wave[at] | (unsigned char)wave[at + 1] << 8));
  return samples;
}

// A step that clips says how many samples on standard error, and still
// writes the output; a rate above the sound's own is said too.
TEST_F(CliConversionTest, StepsThatClipSaySo) {
  const std::string loud = Put("loud.wav", PcmWave(2, 8000, 16, Samples16({20000, 20000, 100, 100, -20000, -13000})));
  const std::string c = JoinPath(Folder, "out.c"), output = JoinPath(Folder, "out.wav");
  const std::string mixClipped =
      "quendrel-cli: " + loud + ": Warning: the mix clipped 2 samples (its channels sum beyond full scale; lower "
      "them with --fader)\n";
  // The default mono mix sums both channels at 100: the mix as it is, the
  // wav command's mix made a stretch at a time, and the chain's 16-bit mix.
  const std::vector<std::string> mixRuns[] = {{"c", loud, "-o", c},
                                              {"wav", loud, "-o", output, "--bits", "16"},
                                              {"c", loud, "-o", c, "--trim-silence", "-90", "--bits", "16"},
                                              {"info", loud, "--normalize"}};
  for (const std::vector<std::string> &args : mixRuns) {
    CliRun run = RunQuendrelCli(args);
    EXPECT_EQ(CLI_EXIT_OK, run.Code) << args[0];
    EXPECT_EQ(mixClipped, run.Err) << args[0] << " " << args.back();
  }
  CliRun run = RunQuendrelCli({"wav", loud, "-o", output, "--bits", "16", "--fader", "0=50", "--fader", "1=50"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ("", run.Err);
  run = RunQuendrelCli({"wav", loud, "-o", output, "--bits", "16", "--stereo", "--route", "1=1:1"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ("", run.Err);

  // --rate above the sound's own rate; below it, nothing is said.
  const std::string quiet = Put("quiet.wav", PcmWave(1, 8000, 16, Samples16({0, 1000, -1000, 0})));
  run = RunQuendrelCli({"c", quiet, "-o", c, "--rate", "16000"});
  EXPECT_EQ(CLI_EXIT_OK, run.Code);
  EXPECT_EQ("quendrel-cli: " + quiet + ": Warning: --rate 16000 is above the sound's own rate, 8000 Hz: it is "
            "upsampled, which makes it larger and adds nothing to it\n",
            run.Err);
  run = RunQuendrelCli({"info", quiet, "--rate", "7999"});
  EXPECT_EQ(CLI_EXIT_OK, run.Code);
  EXPECT_EQ("", run.Err);

  // The dither at 8 bits takes full scale beyond the top.
  const std::string full = Put("full.wav", PcmWave(1, 8000, 16, Samples16(std::vector<int>(100, 32767))));
  run = RunQuendrelCli({"c", full, "-o", c, "--dither"});
  EXPECT_EQ(CLI_EXIT_OK, run.Code);
  EXPECT_EQ(0u, run.Err.find("quendrel-cli: " + full + ": Warning: the dither clipped ")) << run.Err;
}

// Normalising comes after the rate, on the resampler's own values: a loud
// noise taken from 8 kHz to 44.1 kHz reaches full scale and no sample of it
// is clipped, where without the gain the overs between its samples clip.
TEST_F(CliConversionTest, NormalisingAfterTheRateClipsNothing) {
  std::vector<int> noise(8000);
  uint32_t state = 20270103;
  for (int &v : noise) {
    state = state * 1664525u + 1013904223u;
    v = (int)(state >> 16) - 32768;
  }
  const std::string input = Put("noise.wav", PcmWave(1, 8000, 16, Samples16(noise)));
  const std::string output = JoinPath(Folder, "out.wav");
  CliRun run = RunQuendrelCli({"wav", input, "-o", output, "--rate", "44100", "--bits", "16"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ(0u, run.Err.find("quendrel-cli: " + input + ": Warning: --rate 44100 is above")) << run.Err;
  EXPECT_NE(std::string::npos, run.Err.find("Warning: the rate conversion clipped ")) << run.Err;

  run = RunQuendrelCli({"wav", input, "-o", output, "--normalize", "--rate", "44100", "--bits", "16"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ(std::string::npos, run.Err.find("clipped")) << run.Err;
  const std::vector<int> samples = WaveSamples16(ReadBytes(output));
  ASSERT_EQ(44100u, samples.size());
  int highest = 0, lowest = 0, atFullScale = 0;
  for (int v : samples) {
    highest = v > highest ? v : highest;
    lowest = v < lowest ? v : lowest;
    atFullScale += v == 32767 || v == -32768;
  }
  EXPECT_TRUE(highest == 32767 || lowest == -32768) << highest << " " << lowest;
  EXPECT_EQ(1, atFullScale);
}

// A float file's overs are kept by --normalize: the file is read at a gain
// that takes its peak to full scale, trimmed at the level the option names
// for the file's own samples; without it they are clipped, and said so.
TEST_F(CliConversionTest, NormalisingKeepsTheOversOfFloats) {
  const std::string overs = Put("overs.wav", WaveOf(1, 32, 32, 3, Floats({0.5f, 2.0f, -1.0f, 0.25f})));
  const std::string c = JoinPath(Folder, "out.c");
  CliRun run = RunQuendrelCli({"c", overs, "-o", c, "--bits", "16", "--signed"}, "0");
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ("quendrel-cli: " + overs + ": Warning: the input's floats clipped 1 sample (they lie beyond full scale; "
            "--normalize keeps them)\n",
            run.Err);
  EXPECT_EQ(Array(4, "16384, 32767, -32768, 8192};// 0-3\r\n"), CBody(overs, {"--bits", "16", "--signed"}));
  run = RunQuendrelCli({"c", overs, "-o", c, "--normalize", "--bits", "16", "--signed"}, "0");
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ("", run.Err);
  EXPECT_EQ(Array(4, "8192, 32767, -16384, 4096};// 0-3\r\n"), CBody(overs, {"--normalize", "--bits", "16", "--signed"}));
  // 0.005 is -46 dBFS: above -50, whatever gain the file is read at.
  const std::string quietEnds = Put("ends.wav", WaveOf(1, 32, 32, 3, Floats({0.005f, 2.0f, 0.005f})));
  EXPECT_EQ(Array(3, " 81, 32767,  81};// 0-2\r\n"),
            CBody(quietEnds, {"--normalize", "--trim-silence", "-50", "--bits", "16", "--signed"}));
}

}  // namespace

namespace {

// bin writes exactly the bytes of the C array c writes for the target with
// the same options, for every codec, to a file or to standard output; its
// header holds the descriptor's fields as macros, the loop's when it loops.
TEST_F(CliConversionTest, BinWritesTheBytesOfTheCArray) {
  std::vector<int> samples;
  for (int i = 0; i < 2 * 6000; ++i) samples.push_back((int)(9000 * sin(i * 0.02)) + (i * 7919) % 1001 - 500);
  const std::string input = Put("in.wav", PcmWave(2, 11025, 16, Samples16(samples)));
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--codec", "qoa"},
      {"--codec", "qoa", "--stereo", "--rate", "8000"},
      {"--codec", "ima-adpcm", "--block", "64", "--stereo"},
      {"--codec", "ulaw", "--first", "10", "--last", "900"},
      {"--bits", "16", "--signed", "--normalize"},
  };
  const std::string bin = JoinPath(Folder, "out.bin"), c = JoinPath(Folder, "out.c");
  for (const std::vector<std::string> &options : cases) {
    std::string what;
    for (const std::string &o : options) what += o + " ";
    std::vector<std::string> binArgs = {"bin", input, "-o", bin}, cArgs = {"c", input, "-o", c, "--target", "generic"};
    binArgs.insert(binArgs.end(), options.begin(), options.end());
    cArgs.insert(cArgs.end(), options.begin(), options.end());
    CliRun run = RunQuendrelCli(binArgs);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << what << run.Err;
    run = RunQuendrelCli(cArgs);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << what << run.Err;
    const std::string bytes = ReadBytes(bin);
    const std::vector<uint8_t> array = ArrayBytes(ReadBytes(c));
    ASSERT_FALSE(array.empty()) << what;
    EXPECT_EQ(array, std::vector<uint8_t>(bytes.begin(), bytes.end())) << what;
  }
  const std::string header = JoinPath(Folder, "door.h");
  CliRun run = RunQuendrelCli({"bin", input, "-o", bin, "--header", header, "--name", "door", "--codec", "qoa",
                               "--loop", "100:4999", "--no-date"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  const std::string text = ReadBytes(header);
  const std::string macros = text.substr(text.find("#ifndef"));
  EXPECT_EQ("#ifndef DOOR_H\r\n#define DOOR_H\r\n\r\n#define DOOR_BYTES " + std::to_string(ReadBytes(bin).size()) +
                "\r\n#define DOOR_FRAMES 6000\r\n#define DOOR_RATE 11025\r\n#define DOOR_CHANNELS 1\r\n"
                "#define DOOR_CODEC 3 /* QUENDREL_QOA */\r\n#define DOOR_BLOCK 0\r\n#define DOOR_LOOP_START 100\r\n"
                "#define DOOR_LOOP_END 5000\r\n\r\n#endif\r\n",
            macros);
  run = RunQuendrelCli({"bin", input, "-o", bin, "--header", header, "--name", "door", "--codec", "ima-adpcm"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_NE(std::string::npos,
            ReadBytes(header).find("#define DOOR_CODEC 2 /* QUENDREL_IMA_ADPCM */\r\n#define DOOR_BLOCK 256\r\n\r\n#endif"));
  EXPECT_EQ(std::string::npos, ReadBytes(header).find("LOOP"));
}

}  // namespace
