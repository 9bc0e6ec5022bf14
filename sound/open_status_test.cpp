/*
 * Checks the messages for refused files and the warning for files cut short. Each test walks a
 * table of small WAV images built in memory, parses each with ParseBytes, hands the resulting
 * sound to the function under test, and compares both the return value and the exact text.
 */
#include "open_status.h"

#include <gtest/gtest.h>

#include <string.h>

#include "wav_reader.h"
#include "wav_test_files.h"

namespace {

// Stops at the first zero byte, so the case "RIFF\x10\0" below is a file of 5 bytes: the id and
// one byte of the size.
Bytes Text(const char *text) { return Bytes(text, text + strlen(text)); }

// The format chunk comes first, with tag 1 (PCM) and 8000 Hz; nothing here checks that channels,
// bits and samples fit together, which lets the cases ask for 0 channels or 7 bits.
Bytes PcmFile(unsigned channels, unsigned bits, const Bytes &samples) {
  return RiffFile(Concat({Chunk("fmt ", FormatBody(1, channels, 8000, bits)), Chunk("data", samples)}));
}

TEST(OpenStatusText, SaysWhatIsWrongWhereTheReadersTextsDoNot) {
  Bytes random;
  // A fixed sequence, the same on every run. Its first byte is 0, so it can never start with a
  // RIFF id.
  for (int i = 0; i < 300; i++) random.push_back((BYTE)((i * 2654435761u) >> 13));
  Bytes tag3 = PcmFile(1, 16, Bytes(8, 1));
  // Byte 20 is the low byte of the format tag: 12 bytes of RIFF header and 8 of chunk header come
  // before it.
  tag3[20] = 3;
  // Where a file has several faults the expected text shows which is tested first: no channels
  // wins over no bits. The three-byte files check that an id is compared only when 4 bytes are
  // there.
  struct Case {
    const char *What;
    Bytes File;
    int Result;
    const char *Text;
  } cases[] = {
      {"empty", {}, 1, "Error: The file is empty"},
      {"text", Text("Hello, this is not a sound.\r\n"), 1, "Error: Not a RIFF file"},
      {"random bytes", random, 1, "Error: Not a RIFF file"},
      {"three bytes", Text("RIF"), 1, "Error: Not a RIFF file"},
      // WAV files of other forms, named: the 64-bit form and the big-endian one.
      {"RIFX", RiffFile(Chunk("fmt ", FormatBody(1, 1, 8000, 8)), "RIFX"), 1,
       "Error: Big-endian RIFX files are not supported"},
      {"RF64", RiffFileWithSize(0xFFFFFFFFu, Chunk("ds64", Bytes(28, 0)), "RF64"), 1,
       "Error: RF64 files are not supported"},
      {"BW64", RiffFileWithSize(0xFFFFFFFFu, Chunk("ds64", Bytes(28, 0)), "BW64"), 1,
       "Error: BW64 (RF64) files are not supported"},
      {"RF64's id alone", Text("RF64"), 1, "Error: RF64 files are not supported"},
      {"RF6", Text("RF6"), 1, "Error: Not a RIFF file"},
      {"no channels", PcmFile(0, 16, Bytes(8, 1)), 1, "Error: The file has no channels"},
      {"no channels, no bits", PcmFile(0, 0, Bytes(8, 1)), 1, "Error: The file has no channels"},
      {"no bits", PcmFile(2, 0, Bytes(8, 1)), 1, "Error: The file has no bits per sample"},
      {"4 bits", PcmFile(1, 4, Bytes(8, 1)), 1, "Error: Samples of 4 bits are not supported"},
      {"7 bits", PcmFile(2, 7, Bytes(8, 1)), 1, "Error: Samples of 7 bits are not supported"},
      // The reader's own texts for its own cases.
      {"not WAVE", RiffFile({}, "RIFF", "AVI "), 1, "Error: File not WAVE format"},
      {"header cut short", Text("RIFF\x10\0"), 1, "Error: File not WAVE format"},
      {"no fmt", RiffFile(Chunk("data", Bytes(4, 0))), 1, "Error: File format information not found"},
      {"tag 3", tag3, 1, "Error: File format not supported: Unknown (3)"},
      {"no data", RiffFile(Chunk("fmt ", FormatBody(1, 1, 8000, 8))), 1,
       "Error: File data information not found"},
      {"9 channels", PcmFile(9, 8, Bytes(9, 1)), 1, "Error: More channels than supported"},
      // Accepted: no text.
      {"mono 16", PcmFile(1, 16, Bytes(8, 1)), 0, ""},
      {"32 bits", PcmFile(1, 32, Bytes(8, 1)), 0, ""},
      {"no samples", PcmFile(2, 16, {}), 0, ""},
  };
  for (const Case &c : cases) {
    SoundData sound;
    int code = ParseBytes(c.File, &sound);
    char text[READ_STATUS_TEXT_CAPACITY];
    // Filled with x and left without a terminator, so that an accepted file passes only if the
    // function really writes the empty text.
    memset(text, 'x', sizeof text);
    // The length goes in separately because the empty file is told from other non-RIFF bytes by it
    // alone.
    EXPECT_EQ(c.Result, OpenStatusText(text, code, &sound, (DWORD)c.File.size())) << c.What;
    EXPECT_STREQ(c.Text, text) << c.What;
    FreeSoundData(&sound);
  }
}

// A data chunk whose header states more bytes than the file holds opens with
// what is there; the warning names both counts of frames.
TEST(TruncationText, NamesTheFramesReadAndTheFramesTheHeaderStates) {
  // The header states one size while the chunk holds another number of bytes, as in a file whose
  // end is missing.
  auto cut = [](unsigned channels, unsigned bits, DWORD stated, size_t present) {
    return RiffFile(Concat({Chunk("fmt ", FormatBody(1, channels, 8000, bits)),
                            ChunkWithSize("data", stated, Bytes(present, 7), false)}));
  };
  // Both counts are of whole frames. Stereo at 16 bits takes 4 bytes a frame, so 56 bytes present
  // are 14 frames and 1048576 stated are 262144. With 10 stated and 9 present both come to 2, and
  // there is no warning.
  struct Case {
    const char *What;
    Bytes File;
    const char *Text;  // "" when nothing is missing
  } cases[] = {
      {"100-byte head of 1 MiB", cut(2, 16, 1048576, 56),
       "Warning: The file is cut short: 14 of the 262144 frames its header states are there"},
      {"8 x 24 bits", cut(8, 24, 24 * 1000, 24 * 3 + 5),
       "Warning: The file is cut short: 3 of the 1000 frames its header states are there"},
      {"no frame left", cut(1, 8, 500, 0),
       "Warning: The file is cut short: 0 of the 500 frames its header states are there"},
      {"whole", cut(2, 16, 400, 400), ""},
      {"more bytes than stated", cut(1, 16, 40, 400), ""},
      // Only part of the last frame is missing: every frame is there.
      {"half a frame short", cut(2, 16, 10, 9), ""},
      // Writers streaming to a pipe cannot come back to fill in the size.
      {"size 0", cut(1, 16, 0, 64), ""},
      {"size 0xFFFFFFFF", cut(1, 16, 0xFFFFFFFFu, 64), ""},
  };
  for (const Case &c : cases) {
    SoundData sound;
    // The warning is defined only for a sound that was read, so a failed parse ends the test here
    // instead of comparing meaningless counts.
    ASSERT_EQ(WAVREAD_OK, ParseBytes(c.File, &sound)) << c.What;
    char text[READ_STATUS_TEXT_CAPACITY];
    memset(text, 'x', sizeof text);
    // The expected result follows from the text: 1 exactly when a warning is due, 0 when the text
    // is empty.
    EXPECT_EQ(c.Text[0] != '\0', TruncationText(text, &sound)) << c.What;
    EXPECT_STREQ(c.Text, text) << c.What;
    FreeSoundData(&sound);
  }
}

}  // namespace
