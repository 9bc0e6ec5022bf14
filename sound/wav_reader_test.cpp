/*
 * Checks the WAV chunk walk, the texts of its result codes and the loading of a file's bytes. The
 * walk's tests mostly build a file in memory from chunks, hand it to ParsedSound, which copies and
 * parses it, and compare the filled record with offsets and frame counts worked out by hand. The
 * malformed group then cuts such files short or gives them sizes that do not fit their bytes. The
 * LoadFileImage tests use scratch files on disk, some with a window whose title is read back. Two
 * of them change state of the whole process, the application title and the allocation limit, and
 * set it back before they check anything.
 */
#include "wav_reader.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "open_status.h"
#include "wav_test_files.h"

namespace {

// Frees the record's image when a test ends.
struct ParsedSound {
  // ParseBytes zeroes the record before it parses, so a field the walk did not reach reads as 0;
  // several tests rely on that.
  SoundData Sound;
  int Code;
  explicit ParsedSound(const Bytes &bytes) { Code = ParseBytes(bytes, &Sound); }
  // Owns the image block behind Sound.FileImage, which SampleData also points into. A copy of this
  // struct would free the same block twice, so pass it by reference or pointer.
  ~ParsedSound() { FreeSoundData(&Sound); }
};

// The tag matters only for WAVREAD_UNSUPPORTED, whose message names it; for other codes callers
// may pass any value.
std::string StatusText(int code, WORD tag) {
  char text[READ_STATUS_TEXT_CAPACITY];
  ReadStatusText(text, code, tag);
  return text;
}

// The record keeps chunk ids as four bytes with no terminator, so the length has to be given.
std::string Id(const char *id) { return std::string(id, 4); }

// The bytes count up from 0x10, so neighbours differ and the byte at an offset tells where it came
// from: offset 8 holds 0x18.
Bytes Samples(size_t count) {
  Bytes samples;
  for (size_t i = 0; i < count; ++i) samples.push_back((BYTE)(0x10 + i));
  return samples;
}

// With its 16-byte fmt body the samples start at byte 44: 12 for the RIFF header, 8 + 16 for the
// fmt chunk and 8 for the data header. An odd dataBytes adds a pad byte after them.
Bytes PcmFile(unsigned channels, unsigned bits, size_t dataBytes) {
  return RiffFile(Concat({Chunk("fmt ", FormatBody(1, channels, 8000, bits)),
                          Chunk("data", Samples(dataBytes))}));
}

TEST(WavReader, IdsInAnyLetterCaseAreReadAndKeptAsWritten) {
  // Ids are matched without regard to case, yet the record receives the bytes as they stand in the
  // file.
  ParsedSound read(RiffFile(Concat({Chunk("FMT ", FormatBody(1, 1, 8000, 8)), Chunk("DATA", Samples(4))}),
                            "riff", "wave"));
  ASSERT_EQ(WAVREAD_OK, read.Code);
  EXPECT_EQ("riff", Id(read.Sound.RiffId));
  EXPECT_EQ("wave", Id(read.Sound.WaveId));
  EXPECT_EQ("FMT ", Id(read.Sound.FmtId));
  EXPECT_EQ("DATA", Id(read.Sound.DataId));
  EXPECT_EQ(4, read.Sound.NumSamples);
  EXPECT_EQ(1, read.Sound.RiffFound);
  EXPECT_EQ(1, read.Sound.WaveFound);
  EXPECT_EQ(1, read.Sound.FmtFound);
}

TEST(WavReader, OddListChunkIsSkippedWithItsPadByte) {
  // The LIST chunk takes 8 + 7 + 1 = 16 bytes. A walk that forgot the pad byte would read the next
  // id one byte early and miss the data chunk.
  Bytes file = RiffFile(Concat({Chunk("fmt ", FormatBody(1, 2, 22050, 16)), Chunk("LIST", Samples(7)),
                                Chunk("data", Samples(8))}));
  ParsedSound read(file);
  ASSERT_EQ(WAVREAD_OK, read.Code);
  // RIFF header 12, fmt chunk 8 + 16, LIST chunk 16 and data header 8 put the samples at byte 60.
  EXPECT_EQ(12 + 24 + 16 + 8, read.Sound.DataOffset);
  EXPECT_EQ(read.Sound.FileImage + read.Sound.DataOffset, read.Sound.SampleData);
  EXPECT_EQ(8u, read.Sound.DataSize);
  EXPECT_EQ(2, read.Sound.NumSamples);
  EXPECT_EQ(22050u, read.Sound.nSamplesPerSec);
  EXPECT_EQ(4, read.Sound.nBlockAlign);
  // The first sample's bytes are 0x10 and 0x11, low byte first, so its low byte shows that reading
  // began at the right place.
  EXPECT_EQ(0x10, GetSample(&read.Sound, 0, 0) & 0xFF);
}

TEST(WavReader, EighteenBytePcmFormatKeepsItsSizeAndNoExtension) {
  Bytes body = FormatBody(1, 1, 8000, 16);
  // The two bytes added are the cbSize field. For the PCM tag ReadFormat returns after 16 bytes
  // and leaves them unread; the next chunk is found by the stated size of 18.
  AppendU16(&body, 0);
  ParsedSound read(RiffFile(Concat({Chunk("fmt ", body), Chunk("data", Samples(6))})));
  ASSERT_EQ(WAVREAD_OK, read.Code);
  EXPECT_EQ(18, read.Sound.FmtSize);
  EXPECT_EQ(0, read.Sound.cbSize);
  EXPECT_EQ(3, read.Sound.NumSamples);
}

TEST(WavReader, ExtensibleFormatNeedsTheFullExtensionAndThePcmSubFormat) {
  // Two channels of 24 bits make 6 bytes a frame, so the 12 bytes of data are 2 frames.
  ParsedSound pcm(RiffFile(Concat({Chunk("fmt ", ExtensibleBody(2, 24)), Chunk("data", Samples(12))})));
  ASSERT_EQ(WAVREAD_OK, pcm.Code);
  EXPECT_EQ(1, pcm.Sound.ExtIsPcm);
  EXPECT_EQ(22, pcm.Sound.cbSize);
  EXPECT_EQ(24, pcm.Sound.ValidBits);
  EXPECT_EQ(3u, pcm.Sound.ChannelMask);
  EXPECT_EQ(1u, pcm.Sound.SubFormat.Data1);
  EXPECT_EQ(0x0010, pcm.Sound.SubFormat.Data3);
  EXPECT_EQ(0x71, pcm.Sound.SubFormat.Data4[7]);
  EXPECT_EQ(2, pcm.Sound.NumSamples);

  // A sub-format whose Data1 is 3 differs from the PCM one in that field, which is enough to clear
  // ExtIsPcm and refuse the file.
  ParsedSound floats(RiffFile(Concat({Chunk("fmt ", ExtensibleBody(1, 32, 3)), Chunk("data", Samples(8))})));
  EXPECT_EQ(WAVREAD_UNSUPPORTED, floats.Code);
  EXPECT_EQ(0, floats.Sound.ExtIsPcm);
  EXPECT_EQ(0, floats.Sound.DataFound);  // the walk ends right after the fmt chunk

  // Here cbSize is 0 instead of 22, so the refusal comes before any sub-format field is read.
  Bytes noExtension = FormatBody(WAVE_FORMAT_EXTENSIBLE_TAG, 1, 8000, 16);
  AppendU16(&noExtension, 0);
  ParsedSound bare(RiffFile(Concat({Chunk("fmt ", noExtension), Chunk("data", Samples(8))})));
  EXPECT_EQ(WAVREAD_UNSUPPORTED, bare.Code);

  // Both refusals name the outer tag, 0xFFFE, and not the sub-format. The loop goes over pointers
  // because ParsedSound must not be copied.
  for (const ParsedSound *refused : {&floats, &bare}) {
    EXPECT_EQ("Error: File format not supported: WAVEFORMATEXTENSIBLE",
              StatusText(refused->Code, refused->Sound.wFormatTag));
  }
}

TEST(WavReader, OtherFormatTagsAreRefusedWithTheirNames) {
  // Tag 3 has no case in FormatTagName, so the message carries its number.
  ParsedSound floats(RiffFile(Concat({Chunk("fmt ", FormatBody(3, 1, 8000, 32)), Chunk("data", Samples(8))})));
  EXPECT_EQ(WAVREAD_UNSUPPORTED, floats.Code);
  EXPECT_EQ("Error: File format not supported: Unknown (3)", StatusText(floats.Code, floats.Sound.wFormatTag));
  EXPECT_EQ(0, floats.Sound.nChannels);  // nothing but the tag is read

  ParsedSound seventeen(RiffFile(Concat({Chunk("fmt ", FormatBody(17, 1, 8000, 4)), Chunk("data", Samples(8))})));
  EXPECT_EQ(WAVREAD_UNSUPPORTED, seventeen.Code);
  EXPECT_EQ("Error: File format not supported: ", StatusText(seventeen.Code, seventeen.Sound.wFormatTag));
}

TEST(WavReader, AtMostEightChannels) {
  ParsedSound eight(PcmFile(8, 8, 16));
  EXPECT_EQ(WAVREAD_OK, eight.Code);
  EXPECT_EQ(2, eight.Sound.NumSamples);
  EXPECT_EQ(1, IsSoundValid(&eight.Sound));

  // The channel count is checked only after the walk has found both chunks, so the code is the
  // channel one although fmt and data were read without trouble.
  ParsedSound nine(PcmFile(9, 8, 18));
  EXPECT_EQ(WAVREAD_TOO_MANY_CHANNELS, nine.Code);
  EXPECT_EQ("Error: More channels than supported", StatusText(nine.Code, nine.Sound.wFormatTag));
  EXPECT_EQ(0, IsSoundValid(&nine.Sound));
}

TEST(WavReader, MissingOrMisplacedChunksHaveTheirMessages) {
  ParsedSound noData(RiffFile(Concat({Chunk("fmt ", FormatBody(1, 1, 8000, 8)), Chunk("LIST", Samples(4))})));
  EXPECT_EQ(WAVREAD_NO_DATA, noData.Code);
  EXPECT_EQ("Error: File data information not found", StatusText(noData.Code, 1));
  EXPECT_EQ(0, IsSoundValid(&noData.Sound));

  // The walk stops at the data chunk; with no format yet there are no frames.
  ParsedSound fmtLast(RiffFile(Concat({Chunk("data", Samples(8)), Chunk("fmt ", FormatBody(1, 1, 8000, 8))})));
  // DataFound is set in this record too; the missing format is reported because WalkImage tests
  // FmtFound first.
  EXPECT_EQ(WAVREAD_NO_FORMAT, fmtLast.Code);
  EXPECT_EQ("Error: File format information not found", StatusText(fmtLast.Code, 0));
  EXPECT_EQ(0, fmtLast.Sound.FmtFound);
  EXPECT_EQ(0, fmtLast.Sound.NumSamples);
  // MarkerEnd is NumSamples - 1, so a record without frames has -1, an end before its start.
  EXPECT_EQ(-1, fmtLast.Sound.MarkerEnd);
}

TEST(WavReader, FramesRoundDownAndMarkersSpanThem) {
  // A frame is 2 x 2 = 4 bytes, so 10 bytes hold 2 frames. The 2 bytes left over still count in
  // DataSize.
  ParsedSound stereo(PcmFile(2, 16, 10));
  ASSERT_EQ(WAVREAD_OK, stereo.Code);
  EXPECT_EQ(10u, stereo.Sound.DataSize);
  EXPECT_EQ(2, stereo.Sound.NumSamples);
  EXPECT_EQ(0, stereo.Sound.MarkerStart);
  EXPECT_EQ(1, stereo.Sound.MarkerEnd);

  ParsedSound wide(PcmFile(1, 32, 12));
  EXPECT_EQ(WAVREAD_OK, wide.Code);
  EXPECT_EQ(3, wide.Sound.NumSamples);
  // The bytes of this frame are 0x18 to 0x1B, so the 0 is GetSample's answer for a 32-bit width
  // and not what the file holds.
  EXPECT_EQ(0, GetSample(&wide.Sound, 0, 2));
}

// Widths of no whole bytes are counted by the block alignment the file
// states (9 frames in each file below), or by the fewest bytes that hold a
// frame's bits where it states less; a file cut short says so in frames of
// that size.
TEST(WavReader, FramesOfWidthsInWiderContainersAreCountedByTheBlockAlignment) {
  const struct {
    unsigned Channels, Bits, BlockAlign;
  } cases[] = {
      {1, 12, 2}, {2, 12, 4}, {2, 12, 3},  // in 16-bit containers, then packed
      {1, 20, 3}, {2, 20, 6}, {2, 20, 5},  // in 24-bit containers, then packed
      {1, 36, 5}, {1, 45, 6}, {2, 45, 12},
      {1, 12, 1},  // a block alignment that cannot hold 12 bits: 2 bytes a frame
  };
  for (const auto &c : cases) {
    // The only block alignment of 1 in the table is too small for 12 bits, so the reader counts 2
    // bytes a frame there; the other rows are counted as stated.
    const unsigned frameBytes = c.BlockAlign == 1 ? 2 : c.BlockAlign;
    const Bytes format = Chunk("fmt ", FormatBody(1, c.Channels, 8000, c.Bits, c.BlockAlign));
    // One byte more than 9 frames must neither make a tenth frame nor pass for a cut file, since
    // the stated size is all there.
    ParsedSound whole(RiffFile(Concat({format, Chunk("data", Samples(9 * frameBytes + 1))})));
    ASSERT_EQ(WAVREAD_OK, whole.Code) << c.Bits << " bits, block " << c.BlockAlign;
    EXPECT_EQ(9, whole.Sound.NumSamples) << c.Bits << " bits, block " << c.BlockAlign;
    EXPECT_EQ(8, whole.Sound.MarkerEnd);
    char text[READ_STATUS_TEXT_CAPACITY];
    EXPECT_EQ(0, TruncationText(text, &whole.Sound)) << text;

    // States 20 frames and holds 9. With 3 bytes a frame that is 60 bytes stated and 27 present:
    // DataSize becomes 27 while StatedDataSize stays 60, and the warning is drawn from the two.
    ParsedSound cut(RiffFile(Concat({format, ChunkWithSize("data", 20 * frameBytes, Samples(9 * frameBytes), false)})));
    ASSERT_EQ(WAVREAD_OK, cut.Code);
    EXPECT_EQ(9, cut.Sound.NumSamples);
    ASSERT_EQ(1, TruncationText(text, &cut.Sound));
    EXPECT_STREQ("Warning: The file is cut short: 9 of the 20 frames its header states are there", text);
  }
}

TEST(WavReader, StatusTextsOfEveryCode) {
  // The codes 7 and -1 lie just outside the known range of 0 to 6 and must reach the default
  // message.
  struct Case {
    int code;
    int result;
    const char *text;
  } cases[] = {
      {WAVREAD_NOT_RIFF, 1, "Unspecified error reading the file header"},
      {WAVREAD_OK, 0, ""},
      {WAVREAD_NOT_WAVE, 1, "Error: File not WAVE format"},
      {WAVREAD_NO_FORMAT, 1, "Error: File format information not found"},
      {WAVREAD_UNSUPPORTED, 1, "Error: File format not supported: WAVE_FORMAT_DSP_TRUESPEECH"},
      {WAVREAD_NO_DATA, 1, "Error: File data information not found"},
      {WAVREAD_TOO_MANY_CHANNELS, 1, "Error: More channels than supported"},
      {7, 1, "Unexpected error reading the file header"},
      {-1, 1, "Unexpected error reading the file header"},
  };
  for (const Case &c : cases) {
    char text[READ_STATUS_TEXT_CAPACITY];
    // Filling the buffer first makes a text left unwritten or without its terminator show up in
    // the comparison.
    memset(text, 'x', sizeof text);
    // Tag 34 is passed with each code, but only the unsupported-format message may show its name.
    EXPECT_EQ(c.result, ReadStatusText(text, c.code, 34)) << c.code;
    EXPECT_STREQ(c.text, text) << c.code;
  }
}

TEST(WavReader, FormatTagNames) {
  // 0xFFFF must come out as 65535 and not as -1: the WORD is widened to int before it is
  // formatted.
  struct Case {
    WORD tag;
    const char *name;
  } cases[] = {
      {0, "WAVE_FORMAT_UNKNOWN"},     {1, "WAVE_FORMAT_PCM"},
      {2, "WAVE_FORMAT_ADPCM"},       {3, "Unknown (3)"},
      {5, "WAVE_FORMAT_IBM_CVSD"},    {6, "WAVE_FORMAT_ALAW"},
      {7, "WAVE_FORMAT_MULAW"},       {16, "WAVE_FORMAT_OKI_ADPCM"},
      {17, ""},                       {21, "WAVE_FORMAT_DVI_ADPCM"},
      {22, "WAVE_FORMAT_DIGIFIX"},    {32, "WAVE_FORMAT_YAMAHA_ADPCM"},
      {34, "WAVE_FORMAT_DSP_TRUESPEECH"}, {49, "WAVE_FORMAT_GSM610"},
      {257, "IBM_FORMAT_MULAW"},      {258, "IBM_FORMAT_ALAW"},
      {259, "IBM_FORMAT_ADPCM"},      {0xFFFE, "WAVEFORMATEXTENSIBLE"},
      {0xFFFF, "Unknown (65535)"},    {85, "Unknown (85)"},
  };
  for (const Case &c : cases) {
    char name[FORMAT_TAG_NAME_CAPACITY];
    FormatTagName(name, c.tag);
    EXPECT_STREQ(c.name, name) << c.tag;
  }
}

// Every prefix of a small valid file is walked within its bytes, and the
// result says what was missing where the file was cut.
TEST(WavReaderMalformed, EveryTruncationOfAPcmFile) {
  Bytes whole = PcmFile(1, 16, 6);  // fmt header at 12, body 20..35, data header 36, body 44..49
  ASSERT_EQ(50u, whole.size());
  for (size_t length = 0; length <= whole.size(); ++length) {
    // The prefix keeps the RIFF size of the whole file, 42, so the walk has to be stopped by the
    // bytes present and not by that size.
    ParsedSound read(Bytes(whole.begin(), whole.begin() + length));
    // The steps fall where a part becomes complete: the RIFF id at 4, the form type at 12, the
    // last fmt field at 36 and the data header at 44. At 44 the data chunk counts as found with 0
    // bytes, which is still WAVREAD_OK.
    int expected = length < 4    ? WAVREAD_NOT_RIFF
                   : length < 12 ? WAVREAD_NOT_WAVE
                   : length < 36 ? WAVREAD_NO_FORMAT
                   : length < 44 ? WAVREAD_NO_DATA
                                 : WAVREAD_OK;
    EXPECT_EQ(expected, read.Code) << "length " << length;
    if (expected == WAVREAD_OK) {
      EXPECT_EQ((DWORD)(length - 44), read.Sound.DataSize) << "length " << length;
      // An odd remainder rounds down: a length of 47 leaves 3 bytes, which is 1 frame of 2 bytes.
      EXPECT_EQ((LONG)(length - 44) / 2, read.Sound.NumSamples) << "length " << length;
    }
  }
}

TEST(WavReaderMalformed, EveryTruncationOfAnExtensibleFile) {
  Bytes whole = RiffFile(Concat({Chunk("fmt ", ExtensibleBody(1, 8)), Chunk("data", Samples(3))}));
  ASSERT_EQ(72u, whole.size());  // fmt body 20..59, data header 60, body 68..70, pad 71
  for (size_t length = 0; length <= whole.size(); ++length) {
    ParsedSound read(Bytes(whole.begin(), whole.begin() + length));
    // The 16 bytes a PCM file would need are there from length 36 on, but the extensible tag calls
    // for the whole 40-byte body, so the format counts as missing until 60.
    int expected = length < 4    ? WAVREAD_NOT_RIFF
                   : length < 12 ? WAVREAD_NOT_WAVE
                   : length < 60 ? WAVREAD_NO_FORMAT
                   : length < 68 ? WAVREAD_NO_DATA
                                 : WAVREAD_OK;
    EXPECT_EQ(expected, read.Code) << "length " << length;
    if (expected == WAVREAD_OK) {
      // From length 71 on the 3 stated bytes are present. At 72 the pad byte is there as well and
      // must not become a fourth frame.
      EXPECT_EQ(length < 71 ? (LONG)(length - 68) : 3, read.Sound.NumSamples);
    }
  }
}

TEST(WavReaderMalformed, SizesThatLieOrWrap) {
  Bytes fmt = Chunk("fmt ", FormatBody(1, 1, 8000, 8));
  Bytes data = Samples(5);
  // One case keeps just the first 8 bytes of this body: the tag, the channels and the rate. The
  // byte rate then lies past the end, so the chunk counts as not found.
  Bytes shortFormat = FormatBody(1, 1, 8000, 8);
  // Chunk sizes count as unsigned, so 0xFFFFFFF0 reaches past the file and ends the walk instead
  // of moving it back. A RIFF size of 4 puts the end at byte 12, before the first chunk. Without
  // its pad byte, the JUNK chunk makes the walk read "ata" and the size's first byte as an id,
  // with 0x10000000 as the size, and it stops without data.
  struct Case {
    const char *what;
    Bytes file;
    int code;
    LONG frames;  // checked when the data chunk was found
  } cases[] = {
      // Past the file, as a file of 2 to 4 GiB has it when cut short.
      {"RIFF size with the top bit set", RiffFileWithSize(0x80000000u, Concat({fmt, Chunk("data", data)})),
       WAVREAD_OK, 5},
      {"RIFF size just below 4 GiB - 1", RiffFileWithSize(0xFFFFFFFEu, Concat({fmt, Chunk("data", data)})),
       WAVREAD_OK, 5},
      {"RIFF size near the signed limit", RiffFileWithSize(0x7FFFFFFFu, Concat({fmt, Chunk("data", data)})),
       WAVREAD_OK, 5},
      {"RIFF size past the file", RiffFileWithSize(100000, Concat({fmt, Chunk("data", data)})), WAVREAD_OK, 5},
      {"RIFF size ending before the fmt chunk", RiffFileWithSize(4, Concat({fmt, Chunk("data", data)})),
       WAVREAD_NO_FORMAT, 0},
      {"data size past the file", RiffFile(Concat({fmt, ChunkWithSize("data", 1000, data, false)})), WAVREAD_OK,
       5},
      {"data size with the top bit set", RiffFile(Concat({fmt, ChunkWithSize("data", 0x80000000u, data, false)})),
       WAVREAD_OK, 5},
      {"data size of 4 GiB - 1", RiffFile(Concat({fmt, ChunkWithSize("data", 0xFFFFFFFFu, data, false)})),
       WAVREAD_OK, 5},
      {"negative chunk size before fmt",
       RiffFile(Concat({ChunkWithSize("JUNK", 0xFFFFFFF0u, Bytes(), false), fmt, Chunk("data", data)})),
       WAVREAD_NO_FORMAT, 0},
      {"chunk size that wraps the cursor",
       RiffFile(Concat({ChunkWithSize("JUNK", 0x7FFFFFFFu, Bytes(), false), fmt, Chunk("data", data)})),
       WAVREAD_NO_FORMAT, 0},
      {"negative fmt size", RiffFile(Concat({ChunkWithSize("fmt ", 0xFFFFFFFFu, FormatBody(1, 1, 8000, 8), false),
                                             Chunk("data", data)})),
       WAVREAD_NO_DATA, 0},
      {"odd chunk with its pad byte", RiffFile(Concat({fmt, Chunk("JUNK", Samples(3)), Chunk("data", data)})),
       WAVREAD_OK, 5},
      {"odd chunk without its pad byte",
       RiffFile(Concat({fmt, Chunk("JUNK", Samples(3), false), Chunk("data", data)})), WAVREAD_NO_DATA, 0},
      {"fmt chunk shorter than its fields", RiffFile(Chunk("fmt ", Bytes(shortFormat.begin(), shortFormat.begin() + 8))),
       WAVREAD_NO_FORMAT, 0},
      {"zero channels", RiffFile(Concat({Chunk("fmt ", FormatBody(1, 0, 8000, 8)), Chunk("data", data)})),
       WAVREAD_OK, 0},
      {"four bits per sample", RiffFile(Concat({Chunk("fmt ", FormatBody(1, 2, 8000, 4)), Chunk("data", data)})),
       WAVREAD_OK, 0},
      {"chunk header cut after its id", RiffFile(Concat({fmt, Bytes({'d', 'a', 't', 'a'})})), WAVREAD_NO_DATA, 0},
  };
  for (const Case &c : cases) {
    ParsedSound read(c.file);
    EXPECT_EQ(c.code, read.Code) << c.what;
    // Where the walk ended before a data chunk, the frame fields are only the zeros of the cleared
    // record, so they are not compared.
    if (read.Sound.DataFound) {
      EXPECT_EQ(c.frames, read.Sound.NumSamples) << c.what;
      EXPECT_EQ(c.frames - 1, read.Sound.MarkerEnd) << c.what;
      EXPECT_LE((size_t)read.Sound.DataOffset + read.Sound.DataSize, c.file.size()) << c.what;
    }
    // Zero channels or 4-bit samples give a frame size of 0. The walk accepts such a file with no
    // frames, and IsSoundValid is what turns it away.
    if (c.code == WAVREAD_OK && c.frames == 0) {
      EXPECT_EQ(0, IsSoundValid(&read.Sound)) << c.what;
    }
  }
}

// A writer streaming to a pipe cannot seek back to fill in the sizes: it
// leaves 0 or 0xFFFFFFFF, and the samples run to the end of the file.
TEST(WavReaderMalformed, SizesLeftUnknownByAStreamingWriterRunToTheEndOfTheFile) {
  const Bytes fmt = Chunk("fmt ", FormatBody(1, 2, 8000, 16));
  const Bytes data = Samples(21);  // five stereo 16-bit frames and a stray byte
  // The 36 in the RIFF sizes is the form type's 4 bytes, the fmt chunk's 24 and the data header's
  // 8. In the row with more bytes after, 21 + 8 = 29 bytes at 4 a frame give 7 frames.
  const struct {
    const char *what;
    DWORD riffSize, dataSize;
    Bytes after;  // bytes after the data given
    LONG frames;
  } cases[] = {
      {"RIFF size 0", 0, 21, {}, 5},
      {"RIFF size 0xFFFFFFFF", 0xFFFFFFFFu, 21, {}, 5},
      {"data size 0", 36 + 21, 0, {}, 5},
      {"data size 0xFFFFFFFF", 36 + 21, 0xFFFFFFFFu, {}, 5},
      {"both 0", 0, 0, {}, 5},
      {"both 0xFFFFFFFF, more bytes after", 0xFFFFFFFFu, 0xFFFFFFFFu, Samples(8), 7},
      {"data size 0 and nothing there", 0, 0, {}, 0},
  };
  for (const auto &c : cases) {
    // The row with 0 frames gets no sample bytes at all; the others get the 21 bytes and whatever
    // follows them.
    const Bytes samples = c.frames ? Concat({data, c.after}) : Bytes();
    ParsedSound read(RiffFileWithSize(c.riffSize, Concat({fmt, ChunkWithSize("data", c.dataSize, samples, false)})));
    ASSERT_EQ(WAVREAD_OK, read.Code) << c.what;
    EXPECT_EQ(c.frames, read.Sound.NumSamples) << c.what;
    EXPECT_EQ(samples.size(), read.Sound.DataSize) << c.what;
    // The record keeps the sizes as the header states them; only DataSize holds the length worked
    // out from the file.
    EXPECT_EQ(c.dataSize, read.Sound.StatedDataSize) << c.what;
    EXPECT_EQ((LONG)c.riffSize, read.Sound.RiffSize) << c.what;
    char text[READ_STATUS_TEXT_CAPACITY];
    // An unknown size makes no promise that the file could fall short of, so no warning may
    // appear.
    EXPECT_EQ(0, TruncationText(text, &read.Sound)) << c.what << ": " << text;
  }
}

TEST(WavReaderMalformed, EmptyAndNullImages) {
  // The extra parentheses keep this from being read as the declaration of a function. ParseBytes
  // still makes a block of 1 byte, so the walk itself finds the id missing.
  ParsedSound empty((Bytes()));
  EXPECT_EQ(WAVREAD_NOT_RIFF, empty.Code);
  EXPECT_EQ(0, empty.Sound.RiffFound);

  SoundData none;
  memset(&none, 0, sizeof none);
  // With a null FileImage ParseWave returns before it walks anything.
  EXPECT_EQ(WAVREAD_NOT_RIFF, ParseWave(&none, 0));
}

// A scratch file removed when the test ends.
struct ScratchFile {
  std::string Path;
  ScratchFile(const char *name, const Bytes &bytes) : Path(ScratchPath(name)) { WriteFileBytes(Path, bytes); }
  // Runs as well when a failed ASSERT leaves the test early, so the file does not stay behind for
  // the next test.
  ~ScratchFile() { RemoveFile(Path); }
};

// A window whose title the reader sets: a real hidden one on Windows.
struct TitleWindow {
  HWND Window;
#ifdef _WIN32
  TitleWindow() {
    // STATIC is a window class of the system, so none has to be registered, and a style of 0
    // leaves the window invisible.
    Window = CreateWindowExA(0, "STATIC", "untitled", 0, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  }
  ~TitleWindow() { DestroyWindow(Window); }
#else
  TitleWindow() : Window(PosixCreateWindow()) { SetWindowTextA(Window, "untitled"); }
  ~TitleWindow() { PosixDestroyWindow(Window); }
#endif
  std::string Title() const {
    // Larger than the reader's 256-character limit, so a title that was not cut would be seen at
    // its full length.
    char text[1024];
    GetWindowTextA(Window, text, sizeof text);
    return text;
  }
};

// The walk ends at the length it is given, not at the end of the memory
// that holds the image: a block the system rounded up, or a mapped view
// whose last page runs on.
TEST(WavReaderMalformed, ReadsNothingPastTheGivenLength) {
  Bytes file = PcmFile(1, 8, 6);
  std::vector<BYTE> memory(file.begin(), file.end());
  memory.resize(file.size() + 64, 0x55);  // what lies beyond looks like samples
  // The file has 50 bytes, so the cuts leave 6, 4 and 0 sample bytes; at 40 only the data chunk's
  // id is left of its header.
  for (size_t cut : {file.size(), file.size() - 2, (size_t)44, (size_t)40}) {
    SoundData sound;
    memset(&sound, 0, sizeof sound);
    // The vector owns these bytes, so this record must not go to FreeSoundData.
    sound.FileImage = memory.data();
    int code = ParseWave(&sound, (DWORD)cut);
    if (cut >= 44) {
      EXPECT_EQ(WAVREAD_OK, code) << cut;
      EXPECT_EQ(cut - 44, (size_t)sound.DataSize) << cut;
      EXPECT_EQ((LONG)(cut - 44), sound.NumSamples) << cut;
    } else {
      EXPECT_EQ(WAVREAD_NO_DATA, code) << cut;
    }
  }
}

TEST(LoadFileImage, HoldsTheFileAndOneZeroByte) {
  Bytes file = PcmFile(1, 8, 5);
  // Steps of 7 run from 0 to 49 of the 50 bytes, so an empty file is covered: its block is the
  // zero byte alone.
  for (size_t length = 0; length <= file.size(); length += 7) {
    ScratchFile scratch("image.wav", Bytes(file.begin(), file.begin() + length));
    // A value no round expects, so a length that was never written is noticed.
    DWORD read = 99;
    BYTE *image = LoadFileImage(nullptr, scratch.Path.c_str(), &read);
    ASSERT_NE(nullptr, image) << length;
    EXPECT_EQ(length, (size_t)read);
    EXPECT_EQ(length + 1, (size_t)GlobalSize(image)) << length;
    EXPECT_EQ(0, memcmp(image, file.data(), length)) << length;
    EXPECT_EQ(0, image[length]) << length;
    GlobalFree(image);
  }
}

TEST(LoadFileImage, TitlesTheWindowEvenWhenTheWalkFails) {
  std::string folder = ScratchPath("sounds");
  MakeFolder(folder);
#ifdef _WIN32
  std::string path = ScratchPath("sounds") + "\\drum.wav";
#else
  std::string path = ScratchPath("sounds") + "/drum.wav";
#endif
  // Four bytes with the wrong id: the file loads without trouble, and only the walk refuses it.
  ASSERT_EQ(1, WriteFileBytes(path, Bytes({'R', 'I', 'F', 'X'})));
  TitleWindow window;
  ASSERT_NE(nullptr, window.Window);

  SoundData sound;
  memset(&sound, 0, sizeof sound);
  DWORD length = 0;
  sound.FileImage = LoadFileImage(window.Window, path.c_str(), &length);
  ASSERT_NE(nullptr, sound.FileImage);
  // The title is set while loading, before the contents are looked at, so it names a file that is
  // then refused; the walk leaves it alone.
  EXPECT_EQ("Quendrel: drum.wav", window.Title());
  EXPECT_EQ(WAVREAD_NOT_RIFF, ParseWave(&sound, length));
  EXPECT_EQ("Quendrel: drum.wav", window.Title());
  FreeSoundData(&sound);

  // A file that cannot be opened leaves the title alone.
  SetWindowTextA(window.Window, "before");
  // LoadFileImage returns as soon as opening fails, before it reaches the title.
  EXPECT_EQ(nullptr, LoadFileImage(window.Window, ScratchPath("missing.wav").c_str()));
  EXPECT_EQ("before", window.Title());
  RemoveFile(path);
  RemoveFolder(folder);
}

TEST(LoadFileImage, LongTitlesAreCutToTheirBuffer) {
  char savedTitle[sizeof AppTitle];
  memcpy(savedTitle, AppTitle, sizeof AppTitle);
  // Fills the title to its limit of 99 characters and a terminator. AppTitle is shared by the
  // whole process, hence the copy saved above.
  memset(AppTitle, 'T', sizeof AppTitle - 1);
  AppTitle[sizeof AppTitle - 1] = '\0';
  std::string name(180, 'n');
  name += ".wav";
  ScratchFile scratch(name.c_str(), PcmFile(1, 8, 2));
  TitleWindow window;
  BYTE *image = LoadFileImage(window.Window, scratch.Path.c_str());
  // Restored before the assertion, because a failing ASSERT returns from the test and later tests
  // would see the long title.
  memcpy(AppTitle, savedTitle, sizeof AppTitle);
  ASSERT_NE(nullptr, image);
  GlobalFree(image);

  std::string expected = std::string(99, 'T') + ": " + name;
  // The full title would have 99 + 2 + 184 = 285 characters; 255 fit beside the terminator. The
  // text is plain ASCII, so the search for the start of a UTF-8 character moves the cut no further
  // back.
  EXPECT_EQ(expected.substr(0, 255), window.Title());
}

TEST(LoadFileImage, RefusesFilesTooLargeForTheProcess) {
  // The first size is just above the largest accepted, 0x7FFFFFFE. The second equals
  // INVALID_FILE_SIZE. The third has a low word of 16 and would pass for a tiny file if the high
  // word were ignored.
  struct Case {
    const char *what;
    unsigned long long size;
  } cases[] = {
      {"2 GiB", 0x80000000ull},
      {"4 GiB - 1: size + 1 would wrap", 0xFFFFFFFFull},
      {"4 GiB and more: a high size word", 0x100000010ull},
  };
  for (const Case &c : cases) {
    std::string path = ScratchPath("huge.wav");
    if (!MakeSparseFile(path, c.size)) {
      RemoveFile(path);
      // Skipping returns from the test, so the sizes after this one are not tried either.
      GTEST_SKIP() << "no sparse files here";
    }
    // The refusal rests on the size alone, before a block is allocated or a byte is read.
    EXPECT_EQ(nullptr, LoadFileImage(nullptr, path.c_str())) << c.what;
    RemoveFile(path);
  }
}

#ifndef _WIN32
TEST(LoadFileImage, ReturnsNullWhenTheBlockCannotBeHad) {
  ScratchFile scratch("small.wav", PcmFile(1, 8, 100));
  // The file has 44 + 100 = 144 bytes and needs a block of 145, well over this limit, so
  // GlobalAlloc fails after the file was opened and sized.
  PosixSetGlobalAllocLimit(64);
  BYTE *image = LoadFileImage(nullptr, scratch.Path.c_str());
  // The limit holds for the whole process, so it is raised again at once, before later tests
  // allocate their images.
  PosixSetGlobalAllocLimit((SIZE_T)0x7FFFFFFF);
  EXPECT_EQ(nullptr, image);
}
#endif

}  // namespace
