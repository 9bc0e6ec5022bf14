/*
 * Builds WAV images in memory, with smpl chunks placed, sized or cut short in different ways, and
 * checks which loop ends up in the SoundData record. The helpers assemble the bytes, and Parsed
 * runs them through ParseBytes and holds the record for the checks. One test bypasses the parser
 * and hands growing prefixes to ReadSampleLoop, one reads files from the corpus directory, and the
 * last feeds the output of MakeSampleLoopBody back in. A malformed smpl chunk is expected to cost
 * only the loop: the parse must still succeed.
 */
#include "sample_loop.h"

#include <gtest/gtest.h>

#include "byte_cursor.h"
#include "wav_reader.h"
#include "wav_test_files.h"

namespace {

// A smpl body: the sampler's nine fields (loops counted as stated), then
// each loop's six.
Bytes SmplBody(DWORD statedLoops, const std::vector<std::pair<DWORD, DWORD>> &loops) {
  // The stated count is independent of the loops appended, so a case can claim more than the body
  // holds: a count of 2 with one loop needs 36 + 2 * 24 = 84 bytes but has 60.
  Bytes body;
  // Seven fields take 28 bytes, which puts the loop count at offset 28 and the sampler data size
  // at 32, where TakeLoop reads them.
  for (int i = 0; i < 7; ++i) AppendU32(&body, 0);
  AppendU32(&body, statedLoops);
  AppendU32(&body, 0);
  for (const auto &loop : loops) {
    AppendU32(&body, 0);  // id
    AppendU32(&body, 0);  // forward
    AppendU32(&body, loop.first);
    AppendU32(&body, loop.second);
    AppendU32(&body, 0);
    AppendU32(&body, 0);
  }
  return body;
}

Bytes Smpl(DWORD first, DWORD last) { return Chunk("smpl", SmplBody(1, {{first, last}})); }

// 8-bit mono, frames bytes of data.
Bytes Data(size_t frames) { return Chunk("data", Bytes(frames, 0x80)); }
Bytes Fmt() { return Chunk("fmt ", FormatBody(1, 1, 8000, 8)); }

// The destructor frees the record even when a failed ASSERT returns from the test early.
struct Parsed {
  SoundData Sound;
  int Code;
  explicit Parsed(const Bytes &file) { Code = ParseBytes(file, &Sound); }
  ~Parsed() { FreeSoundData(&Sound); }
};

// Both padding and early ends of the chunk walk are covered. Nine data bytes are followed by a pad
// byte, so the next header is found only if the odd size is rounded up; a stated size of 1000
// carries the walk past the end, and a data size of 0 stops it.
TEST(SampleLoop, FirstLoopIsReadBeforeOrAfterTheData) {
  struct Case {
    const char *What;
    Bytes File;
    int Found;
    DWORD First, Last;
    // What HasLoopWithinSound must return. The end is inclusive, so of 10 frames a loop to 9 fits
    // and one to 10 does not, though it is still found.
    int Within;
  } cases[] = {
      {"before the data", RiffFile(Concat({Fmt(), Smpl(2, 5), Data(10)})), 1, 2, 5, 1},
      {"after the data", RiffFile(Concat({Fmt(), Data(10), Smpl(0, 9)})), 1, 0, 9, 1},
      {"after an odd data chunk and its pad", RiffFile(Concat({Fmt(), Data(9), Chunk("LIST", Bytes(3)), Smpl(1, 1)})),
       1, 1, 1, 1},
      {"the first of two loops", RiffFile(Concat({Fmt(), Data(10), Chunk("smpl", SmplBody(2, {{3, 4}, {1, 2}}))})), 1,
       3, 4, 1},
      {"the last smpl chunk", RiffFile(Concat({Fmt(), Smpl(1, 2), Data(10), Smpl(4, 8)})), 1, 4, 8, 1},
      {"the last smpl chunk, with no loop", RiffFile(Concat({Fmt(), Smpl(1, 2), Data(10), Chunk("smpl", SmplBody(0, {}))})),
       0, 0, 0, 0},
      {"sampler data it does not hold",
       [] {
         Bytes body = SmplBody(1, {{1, 2}});
         // Sets the low byte of the sampler data size: 36 + 24 + 4 = 64 exceeds the body's 60
         // bytes.
         body[32] = 4;
         return RiffFile(Concat({Fmt(), Data(10), Chunk("smpl", body)}));
       }(),
       0, 0, 0, 0},
      {"sampler data it holds",
       [] {
         Bytes body = SmplBody(1, {{1, 2}});
         body[32] = 4;
         // With these four bytes the body is 64 long, exactly what its fields state.
         body.insert(body.end(), 4, 0x7);
         return RiffFile(Concat({Fmt(), Data(10), Chunk("smpl", body)}));
       }(),
       1, 1, 2, 1},
      {"an id in capitals", RiffFile(Concat({Fmt(), Data(10), Chunk("SMPL", SmplBody(1, {{4, 6}}))})), 1, 4, 6, 1},
      {"past the end of the frames", RiffFile(Concat({Fmt(), Data(10), Smpl(5, 10)})), 1, 5, 10, 0},
      {"no smpl chunk", RiffFile(Concat({Fmt(), Data(10)})), 0, 0, 0, 0},
      {"no loop in it", RiffFile(Concat({Fmt(), Data(10), Chunk("smpl", SmplBody(0, {}))})), 0, 0, 0, 0},
      {"a count of loops it does not hold", RiffFile(Concat({Fmt(), Data(10), Chunk("smpl", SmplBody(1, {}))})), 0,
       0, 0, 0},
      {"a count of loops beyond those it holds",
       RiffFile(Concat({Fmt(), Data(10), Chunk("smpl", SmplBody(2, {{1, 2}}))})), 0, 0, 0, 0},
      {"a start after its end", RiffFile(Concat({Fmt(), Data(10), Smpl(6, 5)})), 0, 0, 0, 0},
      {"a body cut short by the file's end",
       [] {
         Bytes file = RiffFile(Concat({Fmt(), Data(10), Smpl(1, 2)}));
         // Leaves 56 of the 60 bytes, and the start and end need only the first 52.
         file.resize(file.size() - 4);
         return file;
       }(),
       1, 1, 2, 1},
      {"a body the file ends within the loop",
       [] {
         Bytes file = RiffFile(Concat({Fmt(), Data(10), Smpl(1, 2)}));
         // Leaves 44 bytes, which end just where the loop's start would begin.
         file.resize(file.size() - 16);
         return file;
       }(),
       0, 0, 0, 0},
      {"behind a data chunk the file does not hold",
       RiffFile(Concat({Fmt(), ChunkWithSize("data", 1000, Bytes(10, 0x80)), Smpl(1, 2)})), 0, 0, 0, 0},
      {"behind a data chunk of unknown size", RiffFile(Concat({Fmt(), ChunkWithSize("data", 0, Bytes(10, 0x80)),
                                                               Smpl(1, 2)})),
       0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    Parsed read(c.File);
    ASSERT_EQ(WAVREAD_OK, read.Code);
    EXPECT_EQ(c.Found, read.Sound.LoopFound);
    EXPECT_EQ(c.First, read.Sound.LoopFirst);
    EXPECT_EQ(c.Last, read.Sound.LoopLast);
    EXPECT_EQ(c.Within, HasLoopWithinSound(&read.Sound));
  }
}

// Every prefix of a file with a loop after its data reads without a read
// past the image (the sanitizers' build checks that), and finds the loop
// only when the whole of it is there.
TEST(SampleLoop, EveryPrefixIsReadSafely) {
  const Bytes file = RiffFile(Concat({Fmt(), Data(10), Smpl(3, 7)}));
  for (size_t size = 0; size <= file.size(); ++size) {
    Bytes prefix(file.begin(), file.begin() + (long)size);
    SoundData sound;
    memset(&sound, 0, sizeof sound);
    // The extra byte keeps the request above zero for the empty prefix. GMEM_FIXED makes the
    // result a pointer, which the cast relies on.
    sound.FileImage = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size + 1);
    if (size) memcpy(sound.FileImage, prefix.data(), size);
    ReadSampleLoop(&sound, sound.FileImage, (DWORD)size);
    // The loop appears 8 bytes before the end of the file, because the last two fields of its body
    // are not needed.
    EXPECT_EQ(size >= file.size() - 8 ? 1 : 0, sound.LoopFound) << size;
    FreeSoundData(&sound);
  }
}

// The corpus's smpl files: the malformed ones hold no loop, and of several
// chunks the last counts.
TEST(SampleLoop, CorpusFiles) {
  // A found loop of 0 to 0 is one frame long, so only Found tells it from no loop. Frames of
  // 9999999 come back as stated, since ReadSampleLoop does not compare them with the sound's
  // length.
  const struct {
    const char *Name;
    int Found;
    DWORD First, Last;
  } cases[] = {
      {"invalid/smpl_chunk_empty.wav", 0, 0, 0},
      {"invalid/smpl_chunk_loop_count_too_high.wav", 0, 0, 0},
      {"invalid/smpl_chunk_truncated.wav", 0, 0, 0},
      {"invalid/smpl_chunk_truncated_sampler_specific_data.wav", 0, 0, 0},
      {"valid/with_multiple_smpl_chunks_before_and_after_data_chunk.wav", 1, 40, 50},
      {"valid/with_smpl_chunk_after_data_chunk_and_data_chunk_has_padding_byte.wav", 1, 0, 0},
      {"valid/with_smpl_chunk_no_loops.wav", 0, 0, 0},
      {"valid/with_smpl_chunk_with_extra_unused_bytes.wav", 1, 0, 0},
      {"valid/with_smpl_chunk_with_fields_out_of_range.wav", 1, 9999999, 9999999},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const Bytes file = ReadFileBytes(HostPath((std::string(QUENDREL_CORPUS_DIR) + "/" + c.Name).c_str()));
    ASSERT_FALSE(file.empty());
    Parsed read(file);
    ASSERT_EQ(WAVREAD_OK, read.Code);
    EXPECT_EQ(c.Found, read.Sound.LoopFound);
    EXPECT_EQ(c.First, read.Sound.LoopFirst);
    EXPECT_EQ(c.Last, read.Sound.LoopLast);
  }
}

TEST(SampleLoop, WrittenBodyReadsBack) {
  BYTE body[SAMPLE_LOOP_CHUNK_BODY];
  MakeSampleLoopBody(body, 11025, 500, 1499);
  // The body was made for 11025 and Fmt() passes 8000, which does not matter here: ReadSampleLoop
  // never looks at the period.
  Parsed read(RiffFile(Concat({Fmt(), Data(2000), Chunk("smpl", Bytes(body, body + sizeof body))})));
  EXPECT_EQ(1, read.Sound.LoopFound);
  EXPECT_EQ(500u, read.Sound.LoopFirst);
  EXPECT_EQ(1499u, read.Sound.LoopLast);
  LONG cursor = 8;
  // The period is rounded to nearest: 1000000000 / 11025 is about 90702.95, which plain truncation
  // would turn into 90702.
  EXPECT_EQ(90703u, ReadU32(body, &cursor));  // nanoseconds a frame at 11025 Hz
}

}  // namespace
