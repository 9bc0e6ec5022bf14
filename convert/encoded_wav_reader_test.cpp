/*
 * Parses mu-law and IMA ADPCM WAV images into sound records, decodes them to 16-bit samples and
 * compares both steps with known values. The images are either encoded and saved by the program's
 * own writer, then read back from a scratch file, or assembled chunk by chunk for layouts that
 * writer doesn't produce. Each image goes into a ParsedEncoded, which owns the memory the record
 * points into, so decoding has to happen while that object lives. Cut files are made by shortening
 * a finished image, which leaves the sizes in its headers unchanged.
 */
#include "encoded_wav_reader.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "encoded_wav_writer.h"
#include "sound_encoder.h"
#include "ulaw.h"
#include "wav_reader.h"
#include "wav_test_files.h"

namespace {

// Frees the record's image when a test ends.
struct ParsedEncoded {
  // Owns FileImage through the destructor. A copy would hold the same pointer and release it
  // twice, so objects are built in place and passed on by reference to Sound.
  SoundData Sound;
  EncodedWaveResult Result;
  std::string Text;
  explicit ParsedEncoded(const Bytes &bytes) {
    // The parser tests FmtFound and DataFound before it sets them, so the record must start
    // zeroed.
    memset(&Sound, 0, sizeof Sound);
    // One byte more than the file, so that an empty file still gets a block. The parser is given
    // the file's own length.
    Sound.FileImage = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size() + 1);
    if (!bytes.empty()) memcpy(Sound.FileImage, bytes.data(), bytes.size());
    char text[ERROR_TEXT_CAPACITY];
    // Filled with junk so that an empty Text proves the parser wrote the terminator itself.
    memset(text, 'x', sizeof text);
    Result = ParseEncodedWave(&Sound, (DWORD)bytes.size(), text);
    Text = text;
  }
  ~ParsedEncoded() { FreeSoundData(&Sound); }
};

// The decoded record's samples.
std::vector<int16_t> Decoded(const SoundData &original) {
  SoundData decoded;
  memset(&decoded, 0, sizeof decoded);
  EXPECT_EQ(1, DecodeEncodedOriginal(&original, &decoded));
  EXPECT_EQ(16, decoded.wBitsPerSample);
  EXPECT_EQ(WAVE_FORMAT_PCM_TAG, decoded.wFormatTag);
  EXPECT_TRUE(IsSoundValid(&decoded));
  std::vector<int16_t> samples;
  // Frame by frame, channels inside, which is the interleaved order of the expected vectors.
  for (LONG frame = 0; frame < decoded.NumSamples; ++frame)
    for (int channel = 0; channel < decoded.nChannels; ++channel)
      samples.push_back((int16_t)GetSample(&decoded, channel, frame));
  FreeSoundData(&decoded);
  return samples;
}

Bytes Written(const EncodedSound &sound) {
  const std::string path = ScratchPath("encoded.wav");
  EXPECT_EQ(1, WriteEncodedWaveFile(path.c_str(), &sound));
  Bytes bytes = ReadFileBytes(path);
  // The name is the same on every call, so the file is read whole and removed before the next one
  // is written.
  RemoveFile(path);
  return bytes;
}

// A fmt body of a codec's format: the 16 bytes, then the extension given.
Bytes CodecFormat(unsigned tag, unsigned channels, unsigned blockAlign, unsigned bits, const Bytes &extension) {
  Bytes body = FormatBody(tag, channels, 8000, bits, blockAlign);
  body.insert(body.end(), extension.begin(), extension.end());
  return body;
}

// Words as they follow the 16 fixed bytes: first the extension's size in bytes, then its content.
// {2, 9} is an extension of 2 bytes stating 9 frames a block, and makes the fmt body the 20 bytes
// the parser needs to read that count.
Bytes Extension(std::vector<unsigned> words) {
  Bytes bytes;
  for (unsigned word : words) AppendU16(&bytes, word);
  return bytes;
}

// Every file the encoded writer saves reads back as its frames, decoded to
// the very samples the program's decoder gives for the data it was written
// from, the last IMA ADPCM block's padding left out.
TEST(EncodedWaveReader, ReadsBackEveryFileTheWriterSaves) {
  // The frame counts sit at the edges of blocks. Mono blocks of 256 bytes hold 1 + 252 * 2 = 505
  // frames, so 1001 frames leave 9 of padding in the second. Stereo blocks of 2048 bytes hold
  // 2041, so 4089 frames put 7 in a third.
  const struct {
    SoundCodec Codec;
    int Channels, Block;
    size_t Frames;
  } cases[] = {
      {SOUND_CODEC_ULAW, 1, 0, 1001}, {SOUND_CODEC_ULAW, 2, 0, 1}, {SOUND_CODEC_ULAW, 2, 0, 0},
      {SOUND_CODEC_IMA_ADPCM, 1, 256, 1001}, {SOUND_CODEC_IMA_ADPCM, 2, 256, 1001},
      {SOUND_CODEC_IMA_ADPCM, 2, 2048, 4089}, {SOUND_CODEC_IMA_ADPCM, 1, 36, 1},
      {SOUND_CODEC_IMA_ADPCM, 2, 512, 0},
  };
  for (const auto &c : cases) {
    std::vector<int16_t> samples;
    // Spreads the samples over -25000 to 24999: i = 0 gives -25000, i = 1 gives -17081. The
    // subtraction wraps in size_t and the cast brings the negative value back.
    for (size_t i = 0; i < c.Frames * c.Channels; ++i) samples.push_back((int16_t)((i * 7919) % 50000 - 25000));
    ConvertedSound sound = {samples.data(), c.Frames, c.Channels, 11025};
    EncodeOptions options = {c.Codec, 16, 1, 0, c.Block, 0};
    EncodedSound encoded;
    ASSERT_EQ(1, EncodeSound(&sound, &options, &encoded, nullptr));
    // The spare element gives the cases of 0 frames a real buffer to pass; the resize below drops
    // it again.
    std::vector<int16_t> expected(c.Frames * c.Channels + 1);
    ASSERT_EQ(c.Frames, DecodeEncodedSound(&encoded, 0, c.Frames, expected.data()));
    expected.resize(c.Frames * c.Channels);

    ParsedEncoded read(Written(encoded));
    const std::string what = std::string(SoundCodecName(c.Codec)) + " " + std::to_string(c.Channels) + " ch, " +
                             std::to_string(c.Frames) + " frames";
    ASSERT_EQ(ENCODED_WAVE_OK, read.Result) << what << ": " << read.Text;
    EXPECT_EQ("", read.Text) << what;
    EXPECT_TRUE(IsEncodedInput(&read.Sound));
    EXPECT_EQ((LONG)c.Frames, read.Sound.NumSamples) << what;
    // -1 for a sound without frames.
    EXPECT_EQ((LONG)c.Frames - 1, read.Sound.MarkerEnd) << what;
    EXPECT_EQ(11025u, read.Sound.nSamplesPerSec);
    // 1001 mono mu-law bytes are an odd chunk, whose pad byte must not be counted as data.
    EXPECT_EQ(encoded.Bytes, read.Sound.DataSize) << what;
    EXPECT_EQ(expected, Decoded(read.Sound)) << what;
    FreeEncodedSound(&encoded);
  }
}

// Other writers: more channels than the program writes, no fact chunk (every
// frame of the blocks is then the sound's), a fact chunk after the data.
TEST(EncodedWaveReader, ReadsTheLayoutsOfOtherWriters) {
  Bytes ulaw;
  // 40 codes, all different as 37 is odd, so a swapped channel or frame would show.
  for (int i = 0; i < 5 * 8; ++i) ulaw.push_back((BYTE)(i * 37));
  ParsedEncoded eight(RiffFile(Concat({Chunk("fmt ", FormatBody(7, 8, 8000, 8)), Chunk("data", ulaw)})));
  ASSERT_EQ(ENCODED_WAVE_OK, eight.Result) << eight.Text;
  EXPECT_EQ(5, eight.Sound.NumSamples);
  std::vector<int16_t> expected;
  for (BYTE code : ulaw) expected.push_back(UlawDecode(code));
  EXPECT_EQ(expected, Decoded(eight.Sound));

  // Three channels in blocks of 12 + 12 bytes: each channel's header sample
  // is its frame 0; 1 + 8 frames a block.
  Bytes block;
  for (int channel = 0; channel < 3; ++channel) {
    // A channel's header is its first sample in 16 bits, the step index and a reserved byte.
    AppendU16(&block, (unsigned)(1000 * (channel + 1)));
    block.push_back(10);
    block.push_back(0);
  }
  // One group of 4 bytes a channel, two codes a byte: 8 frames after the header's one.
  for (int i = 0; i < 12; ++i) block.push_back(0x77);
  const Bytes format = Chunk("fmt ", CodecFormat(0x11, 3, 24, 4, Extension({2, 9})));
  Bytes fact;
  // 12 frames end the sound 3 frames into the second block, short of the 18 the two blocks hold.
  AppendU32(&fact, 12);
  const struct {
    const char *What;
    Bytes File;
    LONG Frames;
  } cases[] = {
      {"no fact", RiffFile(Concat({format, Chunk("data", Concat({block, block}))})), 18},
      {"fact after the data", RiffFile(Concat({format, Chunk("data", Concat({block, block})), Chunk("fact", fact)})),
       12},
      {"no extension", RiffFile(Concat({Chunk("fmt ", FormatBody(0x11, 3, 8000, 4, 24)), Chunk("data", block)})), 9},
  };
  for (const auto &c : cases) {
    ParsedEncoded read(c.File);
    ASSERT_EQ(ENCODED_WAVE_OK, read.Result) << c.What << ": " << read.Text;
    EXPECT_EQ(c.Frames, read.Sound.NumSamples) << c.What;
    const std::vector<int16_t> samples = Decoded(read.Sound);
    ASSERT_EQ((size_t)c.Frames * 3, samples.size()) << c.What;
    EXPECT_EQ((std::vector<int16_t>{1000, 2000, 3000}), std::vector<int16_t>(samples.begin(), samples.begin() + 3));
  }
}

// A data chunk that states more than the file holds is read with the frames
// that are there, and the warning counts frames as the window's does.
TEST(EncodedWaveReader, AFileCutShortHasTheFramesThatAreThereAndSaysSo) {
  std::vector<int16_t> samples(2 * 3000, 1234);
  ConvertedSound sound = {samples.data(), 3000, 2, 8000};
  const struct {
    SoundCodec Codec;
    size_t Keep;  // bytes of the file kept
    LONG Frames;
  } cases[] = {
      // 58 bytes of header, then 2 bytes a frame.
      {SOUND_CODEC_ULAW, 58 + 2 * 100 + 1, 100},
      // 60 bytes of header, then stereo blocks of 256 bytes and 249 frames;
      // the third block's headers and two groups of each channel: 1 + 16.
      {SOUND_CODEC_IMA_ADPCM, 60 + 2 * 256 + 8 + 16, 2 * 249 + 17},
  };
  for (const auto &c : cases) {
    EncodeOptions options = {c.Codec, 16, 1, 0, 256, 0};
    EncodedSound encoded;
    ASSERT_EQ(1, EncodeSound(&sound, &options, &encoded, nullptr));
    Bytes file = Written(encoded);
    FreeEncodedSound(&encoded);
    // The odd byte kept of the mu-law file is half a stereo frame: 201 / 2 gives 100 frames.
    file.resize(c.Keep);
    ParsedEncoded read(file);
    ASSERT_EQ(ENCODED_WAVE_OK, read.Result) << read.Text;
    EXPECT_EQ(c.Frames, read.Sound.NumSamples);
    // For IMA ADPCM the 3000 comes from the fact chunk. The stated data size alone would give 13
    // blocks of 249 frames, 3237 with the padding.
    EXPECT_EQ("Warning: The file is cut short: " + std::to_string(c.Frames) +
                  " of the 3000 frames its header states are there",
              read.Text);
    EXPECT_EQ((size_t)c.Frames * 2, Decoded(read.Sound).size());
  }
}

TEST(EncodedWaveReader, RefusesWhatItCannotDecodeAndLeavesOtherFilesToTheReader) {
  const Bytes data = Chunk("data", Bytes(512, 0x11));
  auto file = [&](const Bytes &format) { return RiffFile(Concat({Chunk("fmt ", format), data})); };
  // Each file breaks one rule, and the order of the parser's checks decides the message: the tag
  // first, then the fmt chunk's size, the data chunk, the channels, the bits, and the block last.
  // The fmt body of 4 bytes still shows tag 7, so it is refused and not left to the reader. 250
  // bytes for 2 channels leave 242 after the headers, no multiple of 8.
  const struct {
    const char *What;
    Bytes File;
    EncodedWaveResult Result;
    const char *Text;
  } cases[] = {
      {"mu-law of 16 bits", file(FormatBody(7, 1, 8000, 16)), ENCODED_WAVE_REFUSED,
       "mu-law of 16 bits a sample cannot be decoded (8 bits can)"},
      {"IMA ADPCM of 3 bits", file(CodecFormat(0x11, 1, 256, 3, Extension({2, 505}))), ENCODED_WAVE_REFUSED,
       "IMA ADPCM of 3 bits a sample cannot be decoded (4 bits can)"},
      {"IMA ADPCM blocks that hold no whole groups", file(CodecFormat(0x11, 2, 250, 4, Extension({2, 0}))),
       ENCODED_WAVE_REFUSED,
       "IMA ADPCM blocks of 250 bytes cannot be decoded for 2 channels (a block holds 4 bytes a channel, then "
       "groups of 4 bytes a channel)"},
      {"IMA ADPCM blocks of no bytes", file(CodecFormat(0x11, 1, 0, 4, Extension({2, 505}))), ENCODED_WAVE_REFUSED,
       "IMA ADPCM blocks of 0 bytes cannot be decoded for 1 channels (a block holds 4 bytes a channel, then "
       "groups of 4 bytes a channel)"},
      {"frames a block other than the block holds", file(CodecFormat(0x11, 1, 256, 4, Extension({2, 504}))),
       ENCODED_WAVE_REFUSED, "IMA ADPCM blocks of 256 bytes hold 505 frames, not the 504 the file states"},
      {"nine channels", file(FormatBody(7, 9, 8000, 8)), ENCODED_WAVE_REFUSED,
       "Error: More channels than supported"},
      {"no channels", file(FormatBody(7, 0, 8000, 8)), ENCODED_WAVE_REFUSED, "Error: The file has no channels"},
      {"no data", RiffFile(Chunk("fmt ", FormatBody(7, 1, 8000, 8))), ENCODED_WAVE_REFUSED,
       "Error: File data information not found"},
      {"fmt cut short", RiffFile(Concat({Chunk("fmt ", Bytes{7, 0, 1, 0}), data})), ENCODED_WAVE_REFUSED,
       "Error: File format information not found"},
      {"PCM", file(FormatBody(1, 1, 8000, 16)), ENCODED_WAVE_OTHER, ""},
      {"Microsoft ADPCM", file(CodecFormat(2, 1, 256, 4, Extension({32}))), ENCODED_WAVE_OTHER, ""},
      {"not RIFF", Bytes{'R', 'F', '6', '4'}, ENCODED_WAVE_OTHER, ""},
      {"empty", Bytes{}, ENCODED_WAVE_OTHER, ""},
  };
  for (const auto &c : cases) {
    ParsedEncoded read(c.File);
    EXPECT_EQ(c.Result, read.Result) << c.What;
    // Empty for ENCODED_WAVE_OTHER, so that the reader's own message can stand.
    EXPECT_EQ(c.Text, read.Text) << c.What;
  }
}

// Every cut of a file is read within its bytes: the data ends where the file
// does, and the frames decode from what is there.
TEST(EncodedWaveReader, EveryTruncationIsReadWithinTheImage) {
  std::vector<int16_t> samples(2 * 600);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)(i * 97);
  ConvertedSound sound = {samples.data(), 600, 2, 8000};
  for (SoundCodec codec : {SOUND_CODEC_ULAW, SOUND_CODEC_IMA_ADPCM}) {
    EncodeOptions options = {codec, 16, 1, 0, 256, 0};
    EncodedSound encoded;
    ASSERT_EQ(1, EncodeSound(&sound, &options, &encoded, nullptr));
    const Bytes whole = Written(encoded);
    FreeEncodedSound(&encoded);
    // From the empty file to the whole one, both included.
    for (size_t length = 0; length <= whole.size(); ++length) {
      ParsedEncoded read(Bytes(whole.begin(), whole.begin() + length));
      // Cuts before the end of the data chunk's header find no data and have nothing to decode. A
      // cut right after it reads as 0 frames.
      if (read.Result != ENCODED_WAVE_OK) continue;
      EXPECT_LE((size_t)read.Sound.DataOffset + read.Sound.DataSize, length);
      EXPECT_EQ((size_t)read.Sound.NumSamples * 2, Decoded(read.Sound).size()) << length;
    }
  }
}

}  // namespace
