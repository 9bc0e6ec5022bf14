// info --compare: each row's bytes are its codec's own C file's, its SNR
// the one a plain decode of those bytes and a sum of squares written here
// give against the converted 16-bit sound, and its name is a --codec (and
// --bits) the c command takes.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_errors.h"
#include "cli_scratch_test.h"
#include "cli_test_files.h"
#include "ima_adpcm.h"
#include "qoa_reference.h"
#include "wav_test_files.h"

namespace {

struct TableRow {
  std::string Name;
  unsigned long Bytes = 0;
  double Bits = 0;
  std::string Snr;  // as printed: a number, inf or -inf
};

// The rows after the heading line, which starts with "Codec".
std::vector<TableRow> TableRows(const std::string &out) {
  std::vector<TableRow> rows;
  std::istringstream lines(out);
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (line.rfind("Codec ", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    std::istringstream fields(line);
    TableRow row;
    fields >> row.Name >> row.Bytes >> row.Bits >> row.Snr;
    rows.push_back(row);
  }
  return rows;
}

// The options a row's name spells: pcm8 is --codec pcm --bits 8.
std::vector<std::string> CodecOptions(const std::string &name) {
  if (name.rfind("pcm", 0) == 0 && name.size() > 3) return {"--codec", "pcm", "--bits", name.substr(3), "--signed"};
  return {"--codec", name};
}

// The bytes of the array of a target's C file, and its NAME_BYTES.
std::vector<uint8_t> ArrayBytes(const std::string &text, unsigned long *declared) {
  *declared = 0;
  const size_t macro = text.find("#define S_BYTES ");
  if (macro != std::string::npos) *declared = strtoul(text.c_str() + macro + 16, nullptr, 10);
  std::vector<uint8_t> bytes;
  size_t at = text.find("s[S_NUM_ELEMENTS] = {");
  if (at == std::string::npos) return bytes;
  const size_t end = text.find("};", at);
  std::istringstream lines(text.substr(at + 21, end - at - 21));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream values(line.substr(0, line.find("//")));
    std::string value;
    while (std::getline(values, value, ','))
      if (value.find_first_not_of(" \t\r") != std::string::npos) bytes.push_back((uint8_t)atoi(value.c_str()));
  }
  return bytes;
}

int UlawSample(uint8_t code) {
  const int c = ~code & 0xFF;
  const int magnitude = ((((c & 15) << 3) + 132) << ((c >> 4) & 7)) - 132;
  return c & 0x80 ? -magnitude : magnitude;
}

// WAV format 0x0011's blocks: a header of sample and step index per
// channel, then groups of 4 bytes, 8 samples of one channel each.
std::vector<int16_t> ImaAdpcmSamples(const std::vector<uint8_t> &data, int channels, size_t frames, int block) {
  std::vector<int16_t> out(frames * (size_t)channels);
  const size_t perBlock = 1 + (size_t)(block - 4 * channels) * 2 / (size_t)channels;
  for (size_t start = 0, b = 0; start < frames; start += perBlock, ++b) {
    const uint8_t *at = &data[b * (size_t)block];
    for (int c = 0; c < channels; ++c) {
      int predictor = (int16_t)(at[4 * c] | at[4 * c + 1] << 8);
      int index = at[4 * c + 2] > 88 ? 88 : at[4 * c + 2];
      out[start * (size_t)channels + (size_t)c] = (int16_t)predictor;
      for (size_t k = 1; k < perBlock && start + k < frames; ++k) {
        const size_t group = (k - 1) / 8, inGroup = (k - 1) % 8;
        const uint8_t byte = at[4 * channels + (group * (size_t)channels + (size_t)c) * 4 + inGroup / 2];
        const int nibble = inGroup % 2 ? byte >> 4 : byte & 15;
        const int step = ImaAdpcmStep(index);
        int difference = step >> 3;
        if (nibble & 4) difference += step;
        if (nibble & 2) difference += step >> 1;
        if (nibble & 1) difference += step >> 2;
        predictor += nibble & 8 ? -difference : difference;
        predictor = predictor < -32768 ? -32768 : predictor > 32767 ? 32767 : predictor;
        static const int moves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
        index += moves[nibble & 7];
        index = index < 0 ? 0 : index > 88 ? 88 : index;
        out[(start + k) * (size_t)channels + (size_t)c] = (int16_t)predictor;
      }
    }
  }
  return out;
}

std::vector<int16_t> Decoded(const std::string &name, const std::vector<uint8_t> &data, int channels, size_t frames,
                             int block) {
  std::vector<int16_t> out;
  if (name == "pcm8")
    for (uint8_t byte : data) out.push_back((int16_t)((int8_t)byte * 256));
  else if (name == "pcm16")
    for (size_t i = 0; i + 1 < data.size(); i += 2) out.push_back((int16_t)(data[i] | data[i + 1] << 8));
  else if (name == "ulaw")
    for (uint8_t byte : data) out.push_back((int16_t)UlawSample(byte));
  else if (name == "ima-adpcm")
    out = ImaAdpcmSamples(data, channels, frames, block);
  else
    out = QoaReferenceDecode(data).Samples;
  out.resize(frames * (size_t)channels);
  return out;
}

double PlainSnr(const std::vector<int16_t> &reference, const std::vector<int16_t> &decoded) {
  long double signal = 0, noise = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    const long double d = (long double)reference[i] - decoded[i];
    signal += (long double)reference[i] * reference[i];
    noise += d * d;
  }
  if (noise == 0) return INFINITY;
  return (double)(10 * log10l(signal / noise));
}

// A sweep with a little noise, quiet at both ends, so that the trim has
// something to drop and every codec something to lose.
std::string MadeSound(int channels, size_t frames) {
  std::vector<int> values;
  uint32_t noise = 12345;
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      const double envelope = i < 200 || i + 200 > frames ? 0.0005 : 0.6;
      const double phase = 0.00002 * (double)i * (double)i * (c + 1);
      values.push_back((int)(envelope * (20000 * sin(phase) + (int)(noise >> 20) - 2048)));
    }
  return Samples16(values);
}

class CompareTest : public CliScratchTest {};

struct CompareCase {
  const char *What;
  int Channels;
  std::vector<std::string> Options;  // given to info --compare and to each c
  int Block;                         // the IMA ADPCM block the options give
};

// The c command of a row: the case's options, the dither for pcm8 alone
// and IMA ADPCM's for ima-adpcm alone, and the codec the row's name spells.
std::vector<std::string> RowCommand(const std::string &input, const std::string &output, const CompareCase &test,
                                    const std::string &name) {
  std::vector<std::string> c = {"c", input, "-o", output, "--name", "s", "--no-date"};
  for (size_t i = 0; i < test.Options.size(); ++i) {
    const std::string &option = test.Options[i];
    const bool ima = option == "--block" || option == "--effort";
    if ((option == "--dither" && name != "pcm8") || (ima && name != "ima-adpcm")) {
      i += ima;  // and its value
      continue;
    }
    c.push_back(option);
  }
  const std::vector<std::string> codec = CodecOptions(name);
  c.insert(c.end(), codec.begin(), codec.end());
  return c;
}

TEST_F(CompareTest, EachRowIsItsCodecsBytesAndAPlainSnrOfThem) {
  const CompareCase cases[] = {
      {"stereo, a section trimmed and resampled", 2,
       {"--stereo", "--first", "100", "--last", "5899", "--trim-silence", "-50", "--rate", "16000"}, 256},
      {"mono, normalised and dithered, IMA ADPCM's block and effort", 1,
       {"--normalize", "--dither", "--block", "512", "--effort", "fast"}, 512},
  };
  const char *const names[] = {"pcm8", "pcm16", "ulaw", "ima-adpcm", "qoa"};
  for (const CompareCase &test : cases) {
    SCOPED_TRACE(test.What);
    const std::string input = JoinPath(Folder, "in.wav");
    WriteBytes(input, PcmWave(test.Channels, 22050, 16, MadeSound(test.Channels, 6000)));
    std::vector<std::string> args = {"info", input, "--compare"};
    args.insert(args.end(), test.Options.begin(), test.Options.end());
    const CliRun info = RunQuendrelCli(args);
    ASSERT_EQ(info.Code, CLI_EXIT_OK) << info.Err;
    const std::vector<TableRow> rows = TableRows(info.Out);
    ASSERT_EQ(rows.size(), 5u) << info.Out;
    std::vector<std::vector<int16_t>> decoded;
    for (size_t r = 0; r < rows.size(); ++r) {
      const TableRow &row = rows[r];
      SCOPED_TRACE(row.Name);
      EXPECT_EQ(row.Name, names[r]);
      const std::string output = JoinPath(Folder, "row.c");
      const CliRun written = RunQuendrelCli(RowCommand(input, output, test, row.Name));
      ASSERT_EQ(written.Code, CLI_EXIT_OK) << written.Err;
      const std::string text = ReadBytes(output);
      unsigned long declared = 0;
      const std::vector<uint8_t> data = ArrayBytes(text, &declared);
      EXPECT_EQ(row.Bytes, declared);
      EXPECT_EQ(row.Bytes, data.size());
      const size_t frames = strtoul(text.c_str() + text.find("#define S_FRAMES ") + 17, nullptr, 10);
      ASSERT_GT(frames, 1000u);
      EXPECT_NEAR(row.Bits, 8.0 * (double)data.size() / (double)(frames * (size_t)test.Channels), 0.0051);
      decoded.push_back(Decoded(row.Name, data, test.Channels, frames, test.Block));
    }
    // pcm16 holds the converted sound as it is: the reference of every row.
    EXPECT_EQ(rows[1].Snr, "inf");
    for (size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE(rows[r].Name);
      const double snr = PlainSnr(decoded[1], decoded[r]);
      if (r == 1) continue;
      EXPECT_NEAR(atof(rows[r].Snr.c_str()), snr, 0.0051);
      EXPECT_GT(snr, 5.0);  // a sound the codec kept, not noise
    }
  }
}

// QOA's smallest step is not zero: its silence holds a least noise.
TEST_F(CompareTest, SilenceIsExactInEveryCodecButQoa) {
  const std::string input = JoinPath(Folder, "silence.wav");
  WriteBytes(input, PcmWave(1, 8000, 16, Samples16(std::vector<int>(3000, 0))));
  const CliRun info = RunQuendrelCli({"info", input, "--compare"});
  ASSERT_EQ(info.Code, CLI_EXIT_OK) << info.Err;
  const std::vector<TableRow> rows = TableRows(info.Out);
  ASSERT_EQ(rows.size(), 5u) << info.Out;
  for (const TableRow &row : rows) EXPECT_EQ(row.Snr, row.Name == "qoa" ? "-inf" : "inf") << row.Name;
}

TEST_F(CompareTest, OptionsThatChooseOneCodecOrRateAreRefused) {
  const std::string input = JoinPath(Folder, "in.wav");
  WriteBytes(input, PcmWave(1, 8000, 16, MadeSound(1, 1000)));
  const std::vector<std::vector<std::string>> refused = {
      {"info", input, "--compare", "--codec", "qoa"},
      {"info", input, "--compare", "--bits", "8"},
      {"info", input, "--compare", "--fit", "1K"},
      {"c", input, "-o", JoinPath(Folder, "out.c"), "--compare"},
  };
  for (const std::vector<std::string> &args : refused) {
    const CliRun run = RunQuendrelCli(args);
    EXPECT_EQ(run.Code, CLI_EXIT_USAGE) << args[2] << " " << args.back();
    EXPECT_NE(run.Err.find("--"), std::string::npos);
    EXPECT_TRUE(run.Out.empty());
  }
}

}  // namespace
