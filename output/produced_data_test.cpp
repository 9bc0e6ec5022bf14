// The writers of a sound whose data is made as it is written (a record with
// Data null and Produce): the target's C file and the WAV file of a codec
// hold the same bytes as from the whole data, whatever the pieces the data
// comes in (lines and avr parts cut anywhere), and a production that fails
// or falls short fails the save and keeps the file there.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "c_source_writer.h"
#include "encoded_wav_writer.h"
#include "target_c_writer.h"
#include "test_sound.h"
#include "wav_test_files.h"

namespace {

int FixedClock(struct tm *when) {
  memset(when, 0, sizeof *when);
  when->tm_mon = 2;
  when->tm_mday = 7;
  return 1;
}

// Hands the bytes over in pieces of Piece bytes (the last the rest); with
// Short, one byte fewer than the sound holds; with Fail, refuses after the
// first piece.
struct Pieces {
  std::vector<uint8_t> Bytes;
  size_t Piece;
  int Short;
  int Fail;
};

int Produce(void *context, EncodedBytesSink sink, void *sinkContext) {
  const Pieces *pieces = (const Pieces *)context;
  const size_t end = pieces->Bytes.size() - (pieces->Short ? 1 : 0);
  for (size_t at = 0; at < end; at += pieces->Piece) {
    if (pieces->Fail && at > 0) return 0;
    const size_t count = end - at < pieces->Piece ? end - at : pieces->Piece;
    if (!sink(pieces->Bytes.data() + at, count, sinkContext)) return 0;
  }
  return 1;
}

EncodedSound Pcm(std::vector<uint8_t> &bytes, int bits, int isSigned) {
  const size_t frames = bytes.size() / (size_t)(bits / 8);
  return EncodedSound{bytes.data(), bytes.size(), frames, 8000, 1, bits, isSigned, SOUND_CODEC_PCM, 0, nullptr,
                      nullptr};
}

EncodedSound Produced(EncodedSound whole, Pieces *pieces) {
  whole.Data = nullptr;
  whole.Produce = Produce;
  whole.ProduceContext = pieces;
  return whole;
}

std::vector<uint8_t> Noise(size_t count) {
  std::vector<uint8_t> bytes(count);
  uint32_t state = 20270104;
  for (uint8_t &b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = (uint8_t)(state >> 24);
  }
  return bytes;
}

std::string SourceOf(const EncodedSound &sound, CTarget target) {
  TargetCOptions options;
  memset(&options, 0, sizeof options);
  options.Target = target;
  options.Name = "s";
  const std::string path = ScratchPath("produced.c");
  if (!WriteTargetCSource(path.c_str(), &sound, &options)) return "(not written)";
  const Bytes text = ReadFileBytes(path);
  RemoveFile(path);
  return std::string(text.begin(), text.end());
}

class ProducedData : public ::testing::Test {
 protected:
  void SetUp() override { ExportClock = FixedClock; }
  void TearDown() override { ExportClock = nullptr; }
};

TEST_F(ProducedData, TargetCFileAsFromTheWholeDataInAnyPieces) {
  // Around a line's 8 bytes and avr's parts of 16384 (split from 32768 on).
  for (size_t length : {(size_t)1, (size_t)7, (size_t)8, (size_t)9, (size_t)16383, (size_t)40001, (size_t)49152}) {
    std::vector<uint8_t> bytes = Noise(length);
    const EncodedSound whole = Pcm(bytes, 8, 0);
    for (CTarget target : {C_TARGET_GENERIC, C_TARGET_AVR}) {
      const std::string want = SourceOf(whole, target);
      ASSERT_NE("(not written)", want);
      for (size_t piece : {(size_t)1, (size_t)3, (size_t)8, (size_t)13, (size_t)16384, (size_t)16389, length}) {
        SCOPED_TRACE(std::to_string(length) + " bytes in pieces of " + std::to_string(piece) + ", target " +
                     CTargetName(target));
        Pieces pieces = {bytes, piece, 0, 0};
        EXPECT_EQ(want, SourceOf(Produced(whole, &pieces), target));
        // Too few bytes, or a production that fails, writes nothing.
        pieces.Short = 1;
        EXPECT_EQ("(not written)", SourceOf(Produced(whole, &pieces), target));
        pieces.Short = 0;
        pieces.Fail = 1;
        if (piece < length) {
          EXPECT_EQ("(not written)", SourceOf(Produced(whole, &pieces), target));
        }
      }
    }
  }
}

std::string WaveOf(const EncodedSound &sound) {
  const std::string path = ScratchPath("produced.wav");
  if (!WriteEncodedWaveFile(path.c_str(), &sound)) return "(not written)";
  const Bytes bytes = ReadFileBytes(path);
  RemoveFile(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(ProducedData, WaveFileAsFromTheWholeData) {
  // Signed 8-bit and unsigned 16-bit samples are flipped on their way into
  // the file: each piece holds whole samples, as the encoder's do.
  std::vector<uint8_t> bytes = Noise(10006);
  for (int bits : {8, 16}) {
    const EncodedSound whole = Pcm(bytes, bits, bits == 8);
    const std::string want = WaveOf(whole);
    ASSERT_NE("(not written)", want);
    for (size_t piece : {(size_t)2, (size_t)6, (size_t)4096, bytes.size()}) {
      SCOPED_TRACE(std::to_string(bits) + " bits in pieces of " + std::to_string(piece));
      Pieces pieces = {bytes, piece, 0, 0};
      EXPECT_EQ(want, WaveOf(Produced(whole, &pieces)));
      pieces.Short = 1;
      EXPECT_EQ("(not written)", WaveOf(Produced(whole, &pieces)));
    }
  }
}

// Today's C file through an open handle, of the whole samples or of
// pieces.
std::string TodaysSourceOf(const SoundData &sound, const ExportOptions &options, Pieces *pieces) {
  const std::string path = ScratchPath("todays.c");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(not opened)";
  CDeclarations declarations = {"s", 1, 1};
  const int written = pieces ? WriteProducedCSourceToHandle(file, "todays.c", &sound, &options, &declarations,
                                                            Produce, pieces)
                             : WriteCSourceToHandle(file, "todays.c", &sound, &options, &declarations);
  CloseHandle(file);
  const Bytes text = ReadFileBytes(path);
  RemoveFile(path);
  return written ? std::string(text.begin(), text.end()) : "(not written)";
}

TEST_F(ProducedData, TodaysCFileAsFromTheWholeSamples) {
  for (int bits : {8, 16}) {
    for (int channels : {1, 2}) {
      // Past two of the text's parallel pieces of 8192 lines at the end,
      // and, in pieces of 150000 samples, several runs of parallel pieces
      // through the one file's sink, whose buffers they share.
      for (size_t frames : {(size_t)1, (size_t)3, (size_t)4, (size_t)5, (size_t)9000, (size_t)140001,
                            (size_t)300001}) {
        std::vector<uint8_t> bytes = Noise(frames * channels * (bits / 8));
        const SoundData whole = TestSoundOver(bits, channels, (int)frames, bytes.data(), 8000);
        SoundData produced = whole;
        produced.SampleData = nullptr;
        for (int isSigned : {0, 1}) {
          const ExportOptions options = {nullptr, 1, isSigned};
          const std::string want = TodaysSourceOf(whole, options, nullptr);
          ASSERT_NE("(not written)", want);
          for (size_t samples : {(size_t)1, (size_t)5, (size_t)8, (size_t)4099, (size_t)150000}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels, " +
                         std::to_string(frames) + " frames, pieces of " + std::to_string(samples) + " samples");
            Pieces pieces = {bytes, samples * (bits / 8), 0, 0};
            EXPECT_EQ(want, TodaysSourceOf(produced, options, &pieces));
            // A byte short: a sample missing, or a piece of half a sample.
            pieces.Short = 1;
            EXPECT_EQ("(not written)", TodaysSourceOf(produced, options, &pieces));
          }
        }
      }
    }
  }
}

TEST_F(ProducedData, FailedProductionKeepsTheFileThere) {
  const std::string path = ScratchPath("kept.c");
  ASSERT_TRUE(WriteFileBytes(path, Bytes{'o', 'l', 'd'}));
  std::vector<uint8_t> bytes = Noise(5000);
  Pieces pieces = {bytes, 1000, 0, 1};
  const EncodedSound sound = Produced(Pcm(bytes, 8, 0), &pieces);
  TargetCOptions options;
  memset(&options, 0, sizeof options);
  EXPECT_EQ(0, WriteTargetCSource(path.c_str(), &sound, &options));
  EXPECT_EQ((Bytes{'o', 'l', 'd'}), ReadFileBytes(path));
  RemoveFile(path);
}

}  // namespace
