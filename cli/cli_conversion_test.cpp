// quendrel-cli with the conversion chain: the mix made at 16 bits, trimmed,
// normalised, narrowed to --bits at the end and written by today's writers;
// a section trimmed to nothing refused.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_test_files.h"
#include "decoder_header.h"
#include "resampler.h"
#include "wav_test_files.h"

namespace {

class CliConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { Folder = MakeScratchFolder(); }
  void TearDown() override { RemoveScratchFolder(Folder); }
  std::string Put(const std::string &name, const std::string &bytes) {
    std::string path = JoinPath(Folder, name);
    WriteBytes(path, bytes);
    return path;
  }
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
  std::string Folder;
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
      {"trim, the default 8 bits unsigned", quietEnds, {"--trim-silence", "-40"},
       Array(2, "131, 120};// 0-1\r\n")},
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
  // 0x0011, the encoded bytes in the data chunk (IMA ADPCM's last block
  // filled up to a whole one of 256 bytes).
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
      // One block of a mono 256-byte block holds 505 frames; 6 frames cut the
      // block after the header and one group.
      {{"--codec", "ima-adpcm"}, "frames 6\nrate 11025\nchannels 1\nbits 4\ncodec ima-adpcm\nblock 256\nbytes 8\n"},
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
                  {{"info", slow, "--rate", "1000"}, "--rate"},
                  {{"wav", slow, "-o", output, "--fit", "1K"}, "--fit"}};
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

}  // namespace
