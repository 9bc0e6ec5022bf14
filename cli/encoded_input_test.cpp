// quendrel-cli reading back its own mu-law and IMA ADPCM WAV files: every
// command takes them as it takes a 16-bit PCM file of their decoded samples.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_scratch_test.h"
#include "cli_test_files.h"
#include "sound_encoder.h"
#include "wav_test_files.h"

namespace {

class CliEncodedInputTest : public CliScratchTest {
 protected:
  void TearDown() override {
    for (const char *name : {"enc", "ref"}) RemoveScratchFolder(JoinPath(Folder, name));
    CliScratchTest::TearDown();
  }
};

DWORD U32(const std::string &bytes, size_t at) {
  return (DWORD)(BYTE)bytes[at] | (DWORD)(BYTE)bytes[at + 1] << 8 | (DWORD)(BYTE)bytes[at + 2] << 16 |
         (DWORD)(BYTE)bytes[at + 3] << 24;
}

// The samples the program's decoder gives for the data of a file that
// quendrel-cli wav wrote: its fmt, fact and data chunks read here.
std::vector<int> DecodeOfItsData(const std::string &file, SoundCodec codec) {
  EncodedSound sound;
  memset(&sound, 0, sizeof sound);
  sound.Codec = codec;
  sound.Bits = codec == SOUND_CODEC_ULAW ? 8 : 4;
  std::string data;
  for (size_t at = 12; at + 8 <= file.size();) {
    const std::string id = file.substr(at, 4);
    const DWORD size = U32(file, at + 4);
    if (id == "fmt ") {
      sound.Channels = (BYTE)file[at + 10];
      sound.Rate = U32(file, at + 12);
      sound.Block = codec == SOUND_CODEC_IMA_ADPCM ? (int)(U32(file, at + 20) & 0xFFFF) : 0;
    }
    if (id == "fact") sound.Frames = U32(file, at + 8);
    if (id == "data") data = file.substr(at + 8, size);
    at += 8 + size + (size & 1);
  }
  if (codec == SOUND_CODEC_ULAW) sound.Frames = data.size() / (size_t)sound.Channels;
  sound.Data = (uint8_t *)data.data();
  sound.Bytes = data.size();
  std::vector<int16_t> decoded(sound.Frames * (size_t)sound.Channels);
  EXPECT_EQ(sound.Frames, DecodeEncodedSound(&sound, 0, sound.Frames, decoded.data()));
  return std::vector<int>(decoded.begin(), decoded.end());
}

std::string Replaced(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// What a command gives: its exit code, its output files and its messages,
// the folder of its input named as one.
std::string Outcome(const std::vector<std::string> &args, const std::vector<std::string> &outputs,
                    const std::string &inputFolder) {
  CliRun run = RunQuendrelCli(args, "0");
  // info's lines of the file itself describe each file as it is.
  const size_t output = run.Out.find("Output frames");
  std::string outcome =
      "exit " + std::to_string(run.Code) + "\n" + (output == std::string::npos ? run.Out : run.Out.substr(output)) + run.Err;
  for (const std::string &output : outputs) outcome += "\n" + output + ":\n" + ReadBytes(output);
  return Replaced(outcome, inputFolder, "<input>");
}

// quendrel-cli's own mu-law and IMA ADPCM files, as inputs of every command,
// give what a 16-bit PCM file of the program's decode of their data gives:
// a c export holds the decoded samples, a section of them, the mix, the
// chain and a target's encoding of them, info their output and bank them.
TEST_F(CliEncodedInputTest, OwnFilesAreReadAsTheDecodeOfTheirData) {
  std::vector<int> tone;
  for (int frame = 0; frame < 3001; ++frame) {
    tone.push_back((int)(12000 * sin(frame * 0.05)));
    tone.push_back((int)(9000 * sin(frame * 0.031) + 20 * (frame % 7)));
  }
  const std::string source = JoinPath(Folder, "tone.wav");
  WriteBytes(source, PcmWave(2, 11025, 16, Samples16(tone)));
  const std::string encFolder = JoinPath(Folder, "enc"), refFolder = JoinPath(Folder, "ref");
  MakeFolder(encFolder);
  MakeFolder(refFolder);
  const std::string encoded = JoinPath(encFolder, "s.wav"), reference = JoinPath(refFolder, "s.wav");
  const std::string outC = JoinPath(Folder, "out.c"), outH = JoinPath(Folder, "out.h");
  const std::string outWav = JoinPath(Folder, "out.wav");

  const struct {
    SoundCodec Codec;
    std::vector<std::string> Options;  // of the wav command that writes the file
  } files[] = {
      {SOUND_CODEC_ULAW, {"--codec", "ulaw"}},
      {SOUND_CODEC_ULAW, {"--codec", "ulaw", "--stereo"}},
      {SOUND_CODEC_IMA_ADPCM, {"--codec", "ima-adpcm"}},
      {SOUND_CODEC_IMA_ADPCM, {"--codec", "ima-adpcm", "--stereo", "--block", "512"}},
  };
  for (const auto &f : files) {
    std::vector<std::string> write = {"wav", source, "-o", encoded};
    write.insert(write.end(), f.Options.begin(), f.Options.end());
    ASSERT_EQ(CLI_EXIT_OK, RunQuendrelCli(write).Code);
    const std::string file = ReadBytes(encoded);
    const std::vector<int> decoded = DecodeOfItsData(file, f.Codec);
    const int channels = (BYTE)file[22];
    ASSERT_EQ(3001u * channels, decoded.size());
    WriteBytes(reference, PcmWave(channels, 11025, 16, Samples16(decoded)));
    const std::string what = f.Options[1] + " " + std::to_string(channels) + " ch";

    CliRun info = RunQuendrelCli({"info", encoded});
    ASSERT_EQ(CLI_EXIT_OK, info.Code) << what << ": " << info.Err;
    EXPECT_NE(std::string::npos, info.Out.find("Num channels " + std::to_string(channels) + "\n")) << info.Out;
    EXPECT_NE(std::string::npos, info.Out.find("\nNo. Samples 3001\n")) << info.Out;
    if (f.Codec == SOUND_CODEC_ULAW) {
      EXPECT_NE(std::string::npos, info.Out.find("Format 7 (WAVE_FORMAT_MULAW)\n")) << info.Out;
    }

    // The decoded samples themselves, written as a 16-bit WAV file.
    std::vector<std::string> identity = {"wav", encoded, "-o", outWav, "--bits", "16"};
    if (channels == 2) identity.insert(identity.end(), {"--stereo", "--route", "1=1:1"});
    CliRun wav = RunQuendrelCli(identity);
    ASSERT_EQ(CLI_EXIT_OK, wav.Code) << what << ": " << wav.Err;
    EXPECT_EQ(ReadBytes(reference), ReadBytes(outWav)) << what;

    const std::vector<std::vector<std::string>> commands = {
        {"c", "IN", "-o", outC, "--bits", "16", "--signed"},
        {"c", "IN", "-o", outC, "--first", "300", "--last", "2222", "--bits", "16"},
        {"c", "IN", "-o", outC},
        {"wav", "IN", "-o", outWav, "--bits", "16"},
        {"c", "IN", "-o", outC, "--header", outH, "--trim-silence", "-50", "--normalize", "--rate", "8000",
         "--codec", "ima-adpcm", "--target", "arm", "--name", "snd"},
        {"c", "IN", "-o", outC, "--fit", "2K", "--codec", "ulaw", "--target", "avr", "--name", "snd"},
        {"info", "IN", "--fit", "2K", "--codec", "ima-adpcm"},
        {"bank", "MANIFEST", "-o", outC, "--header", outH, "--no-date"},
    };
    for (const auto &command : commands) {
      std::string outcomes[2];
      const std::string folders[2] = {encFolder, refFolder};
      for (int i = 0; i < 2; ++i) {
        const std::string manifest = JoinPath(folders[i], "m.txt");
        WriteBytes(manifest, "snd s.wav --rate 8000\nsnd2 s.wav --codec ima-adpcm --first 10\n");
        std::vector<std::string> args = command;
        for (std::string &arg : args) {
          if (arg == "IN") arg = JoinPath(folders[i], "s.wav");
          if (arg == "MANIFEST") arg = manifest;
        }
        std::vector<std::string> outputs;
        if (command[0] != "info") outputs.push_back(command[0] == "wav" ? outWav : outC);
        if (std::find(command.begin(), command.end(), "--header") != command.end()) outputs.push_back(outH);
        outcomes[i] = Outcome(args, outputs, folders[i]);
      }
      EXPECT_EQ(0u, outcomes[0].find("exit 0\n")) << what << " " << command[0] << ": " << outcomes[0];
      EXPECT_EQ(outcomes[1], outcomes[0]) << what << ": " << command[0] << " " << command.back();
    }
  }
}

// A file cut short is converted with the frames that are there and a
// warning; one that cannot be decoded is refused with the reason.
TEST_F(CliEncodedInputTest, CutShortAndUndecodableFiles) {
  const std::string source = JoinPath(Folder, "tone.wav");
  std::vector<int> tone;
  for (int i = 0; i < 2000; ++i) tone.push_back((i * 611) % 20000 - 10000);
  WriteBytes(source, PcmWave(1, 8000, 16, Samples16(tone)));
  const std::string encoded = JoinPath(Folder, "ima.wav"), outC = JoinPath(Folder, "out.c");
  ASSERT_EQ(CLI_EXIT_OK, RunQuendrelCli({"wav", source, "-o", encoded, "--codec", "ima-adpcm"}).Code);
  std::string file = ReadBytes(encoded);
  // 60 bytes of header, then blocks of 256 bytes and 505 frames: the first
  // two blocks and the third's header.
  WriteBytes(encoded, file.substr(0, 60 + 2 * 256 + 4));
  CliRun cut = RunQuendrelCli({"c", encoded, "-o", outC});
  EXPECT_EQ(CLI_EXIT_OK, cut.Code);
  EXPECT_EQ("quendrel-cli: " + encoded + ": Warning: The file is cut short: 1011 of the 2000 frames its header states "
                "are there\n",
            cut.Err);
  EXPECT_NE(std::string::npos, ReadBytes(outC).find("* No. of samples:\t1011\r\n"));

  file[34] = 3;  // bits a sample
  WriteBytes(encoded, file);
  CliRun refused = RunQuendrelCli({"info", encoded});
  EXPECT_EQ(CLI_EXIT_FILE, refused.Code);
  EXPECT_EQ("quendrel-cli: " + encoded + ": IMA ADPCM of 3 bits a sample cannot be decoded (4 bits can)\n",
            refused.Err);
  EXPECT_EQ("", refused.Out);
}

}  // namespace
