/*
 * Checks the C export by writing small sounds to real files and comparing the text byte for byte.
 * MakeSound packs sample values into a sound, the fixture's Export sends it through WriteCSource
 * into a scratch folder and reads the file back, and Header supplies the expected comment block.
 * That block holds a date, so the fixture points the global ExportClock at FixedClock, which hands
 * out the shared FixedTime. Where the expected text is too long to spell out, random sounds go
 * through ReferenceWriteCSource as well, with a date text from the same clock, and the two results
 * must be equal.
 */
#include "c_source_writer.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "c_source_reference.h"
#include "file_names.h"
#include "parallel_work.h"
#include "test_sound.h"

namespace {

// The time FixedClock reports. SetUp assigns it before each fixture test, so a value left by the
// date test below does not carry over.
struct tm FixedTime;

// Stands in for the local time through ExportClock; the nonzero result says that the time was
// filled in.
int FixedClock(struct tm *when) {
  *when = FixedTime;
  return 1;
}

// Fields count as in struct tm: wday from Sunday as 0, mon from January as 0. TimeOf(1, 2, 7, 14,
// 5, 2) is thus a Monday, 7 March, 14:05:02. The weekday is taken as given and not checked against
// the date, and the year stays 0.
struct tm TimeOf(int wday, int mon, int mday, int hour, int min, int sec) {
  struct tm when;
  memset(&when, 0, sizeof when);
  when.tm_wday = wday;
  when.tm_mon = mon;
  when.tm_mday = mday;
  when.tm_hour = hour;
  when.tm_min = min;
  when.tm_sec = sec;
  return when;
}

// A sound over its own bytes, the whole of it marked.
struct TestSound {
  // Owns the sample memory that Sound refers to. Moving a TestSound keeps the vector's buffer and
  // so the reference; a copy's Sound would still refer to the bytes of the one it was copied from.
  std::vector<BYTE> Bytes;
  SoundData Sound;
};

// Takes the values frame by frame, one per channel in turn. The frame count is rounded down, so
// values that do not fill a last frame are outside the sound's length.
TestSound MakeSound(int bits, int channels, const std::vector<int> &interleaved) {
  TestSound t;
  int bytesPerSample = bits >> 3;
  // One byte more than the samples need, so that a sound without samples still has a buffer:
  // data() of an empty vector may be null.
  t.Bytes.assign(interleaved.size() * bytesPerSample + 1, 0);
  t.Sound = TestSoundOver(bits, channels, (int)(interleaved.size() / channels), t.Bytes.data());
  // Value i goes to channel i % channels of frame i / channels. In kStereoPairs value 3, which is
  // -100, lands in channel 1 of frame 1.
  for (size_t i = 0; i < interleaved.size(); ++i)
    PutSample(&t.Sound, (int)(i % channels), (int)(i / channels), interleaved[i]);
  return t;
}

class CSourceWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    // Monday 7 March, 14:05:02, which Header spells as "Mon Mar 07 02:05:02 PM"; the two must
    // change together.
    FixedTime = TimeOf(1, 2, 7, 14, 5, 2);
    ExportClock = FixedClock;
    // A relative path, so the folder appears under the directory the tests are run from.
    Folder = std::filesystem::path("c_source_writer_test_files");
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    // Back to the default, the local time, since the pointer is global and outlives the fixture.
    ExportClock = nullptr;
    // With an error code remove_all reports a failure instead of throwing, so leftovers that
    // cannot be deleted do not fail a test.
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }
  // Joined as text: a UTF-8 name stays UTF-8.
  std::string PathOf(const std::string &name) { return Folder.string() + "/" + name; }

  // Returns the file's exact bytes: binary mode keeps each CR LF as written. A file that cannot be
  // opened gives "<missing>", which then shows up in the failed comparison.
  static std::string ReadFileText(const std::string &path) {
    std::string text;
    FILE *file = OpenFileUtf8(path.c_str(), "rb");
    if (!file) return "<missing>";
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    fclose(file);
    return text;
  }

  // Exports to the named file and returns what the file holds.
  std::string Export(const SoundData &sound, int interleaved, int isSigned,
                     const std::string &name = "beep.c") {
    // The options want a pointer to a mutable sound, hence the cast; the same sound is also passed
    // as the argument of its own.
    ExportOptions options = {const_cast<SoundData *>(&sound), interleaved, isSigned};
    std::string path = PathOf(name);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and cannot
    // stand in a function that returns a string.
    EXPECT_NE(0, WriteCSource(path.c_str(), &sound, &options));
    return ReadFileText(path);
  }

  // The comment block up to and including its blank last line. The frames argument is what "No. of
  // samples" shows, so five stereo frames give 5 there even when the array holds 10 elements.
  static std::string Header(const char *name, const char *interleaved, const char *isSigned,
                            int channels, int frames, int bits) {
    char text[1024];
    snprintf(text, sizeof text,
             "/**********************************************************************\r\n"
             "* Written by Quendrel\r\n"
             "* Date:\t\t\t\tMon Mar 07 02:05:02 PM\r\n"
             "* FileName:\t\t\t%s\r\n"
             "* Interleaved:\t\t%s\r\n"
             "* Signed:\t\t\t%s\r\n"
             "* No. of channels:\t%d\r\n"
             "* No. of samples:\t%d\r\n"
             "* Bits/Sample:\t\t%d\r\n"
             "**********************************************************************/\r\n"
             "\r\n",
             name, interleaved, isSigned, channels, frames, bits);
    return text;
  }

  std::filesystem::path Folder;
};

// Eleven 8-bit values, one full line of 8 and a rest of 3. They are stored unsigned around 128, so
// the signed export turns 128 into 0 and 99 into -29.
const std::vector<int> kBeep = {128, 130, 135, 140, 138, 131, 120, 110, 105, 100, 99};
// Five frames of left and right, with both ends of the 16-bit range among them.
const std::vector<int> kStereoPairs = {0, -1, 100, -100, 32767, -32768, 5, 6, 7, 8};

// The first expectation is written out whole, without Header, so that it also vouches for the
// block Header builds. Numbers are padded to three characters and longer ones simply take more
// room.
TEST_F(CSourceWriter, WritesTheWorkedExamplesByteForByte) {
  TestSound beep = MakeSound(8, 1, kBeep);
  EXPECT_EQ(
      "/**********************************************************************\r\n"
      "* Written by Quendrel\r\n"
      "* Date:\t\t\t\tMon Mar 07 02:05:02 PM\r\n"
      "* FileName:\t\t\tbeep.c\r\n"
      "* Interleaved:\t\tYes\r\n"
      "* Signed:\t\t\tNo\r\n"
      "* No. of channels:\t1\r\n"
      "* No. of samples:\t11\r\n"
      "* Bits/Sample:\t\t8\r\n"
      "**********************************************************************/\r\n"
      "\r\n"
      "#define NUM_ELEMENTS 11\r\n"
      "\r\n"
      "BYTE data[NUM_ELEMENTS] = {\r\n"
      "128, 130, 135, 140, 138, 131, 120, 110, // 0-7\r\n"
      "105, 100,  99};// 8-10\r\n",
      Export(beep.Sound, 1, 0));

  EXPECT_EQ(Header("beep.c", "Yes", "Yes", 1, 11, 8) +
                "#define NUM_ELEMENTS 11\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n"
                "  0,   2,   7,  12,  10,   3,  -8, -18, // 0-7\r\n"
                "-23, -28, -29};// 8-10\r\n",
            Export(beep.Sound, 1, 1));

  // 16-bit samples are stored signed, so the unsigned export adds 32768: -1 becomes 32767, 32767
  // becomes 65535 and -32768 becomes 0.
  TestSound stereo = MakeSound(16, 2, kStereoPairs);
  EXPECT_EQ(Header("pairs.c", "Yes", "No", 2, 5, 16) +
                "#define NUM_ELEMENTS 10\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n"
                "32768, 32767, 32868, 32668, 65535,   0, 32773, 32774, // 0-7\r\n"
                "32775, 32776};// 8-9\r\n",
            Export(stereo.Sound, 1, 0, "pairs.c"));
  // Apart, the count is that of one channel, 5 and not 10. A blank line follows each array, the
  // last one too, while a single array ends the file without one.
  EXPECT_EQ(Header("pairs.c", "No", "No", 2, 5, 16) +
                "#define NUM_ELEMENTS 5\r\n"
                "\r\n"
                "BYTE data0[NUM_ELEMENTS] = {\r\n"
                "32768, 32868, 65535, 32773, 32775};// 0-4\r\n"
                "\r\n"
                "BYTE data1[NUM_ELEMENTS] = {\r\n"
                "32767, 32668,   0, 32774, 32776};// 0-4\r\n"
                "\r\n",
            Export(stereo.Sound, 0, 0, "pairs.c"));
}

// The range after each line counts elements of its own array. Sixteen elements must end on the
// second line with the closing brace, not open an empty third one.
TEST_F(CSourceWriter, ClosesLinesByCountAndAtEachArraysEnd) {
  struct Case {
    const char *what;
    int channels;
    int frames;
    int interleaved;
    const char *body;  // after the header
  } cases[] = {
      {"one frame", 1, 1, 1,
       "#define NUM_ELEMENTS 1\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n"
       "  0};// 0-0\r\n"},
      {"a multiple of 8", 1, 16, 1,
       "#define NUM_ELEMENTS 16\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n"
       "  0,   1,   2,   3,   4,   5,   6,   7, // 0-7\r\n"
       "  8,   9,  10,  11,  12,  13,  14,  15};// 8-15\r\n"},
      {"stereo counts elements, not frames", 2, 4, 1,
       "#define NUM_ELEMENTS 8\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n"
       "  0,   1,   2,   3,   4,   5,   6,   7};// 0-7\r\n"},
      {"one channel stays one array", 1, 2, 0,
       "#define NUM_ELEMENTS 2\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n"
       "  0,   1};// 0-1\r\n"},
      {"each array restarts its count", 3, 9, 0,
       "#define NUM_ELEMENTS 9\r\n\r\n"
       "BYTE data0[NUM_ELEMENTS] = {\r\n"
       "  0,   3,   6,   9,  12,  15,  18,  21, // 0-7\r\n"
       " 24};// 8-8\r\n\r\n"
       "BYTE data1[NUM_ELEMENTS] = {\r\n"
       "  1,   4,   7,  10,  13,  16,  19,  22, // 0-7\r\n"
       " 25};// 8-8\r\n\r\n"
       "BYTE data2[NUM_ELEMENTS] = {\r\n"
       "  2,   5,   8,  11,  14,  17,  20,  23, // 0-7\r\n"
       " 26};// 8-8\r\n\r\n"},
  };
  for (const Case &c : cases) {
    std::vector<int> values;
    // Each value is its own position in the interleaved order, so the output shows where it came
    // from: with 3 channels, frame f of channel c holds 3 * f + c, and data1 ends with 3 * 8 + 1 =
    // 25.
    for (int i = 0; i < c.channels * c.frames; ++i) values.push_back(i);
    TestSound t = MakeSound(8, c.channels, values);
    EXPECT_EQ(Header("beep.c", c.interleaved ? "Yes" : "No", "No", c.channels, c.frames, 8) + c.body,
              Export(t.Sound, c.interleaved, 0))
        << c.what;
  }
}

// Both markers are inclusive: 2 to 3 is two frames, (32767, -32768) and (5, 6). The header's
// sample count, NUM_ELEMENTS and the element ranges all follow the section, not the whole sound.
TEST_F(CSourceWriter, WritesOnlyTheMarkedSection) {
  TestSound t = MakeSound(16, 2, kStereoPairs);
  t.Sound.MarkerStart = 2;
  t.Sound.MarkerEnd = 3;
  EXPECT_EQ(Header("beep.c", "No", "Yes", 2, 2, 16) +
                "#define NUM_ELEMENTS 2\r\n\r\n"
                "BYTE data0[NUM_ELEMENTS] = {\r\n32767,   5};// 0-1\r\n\r\n"
                "BYTE data1[NUM_ELEMENTS] = {\r\n-32768,   6};// 0-1\r\n\r\n",
            Export(t.Sound, 0, 1));
}

// 8-bit samples are stored as 0 to 255 and lose 128 for signed output; 16- and 24-bit ones are
// stored signed and gain half their range for unsigned output, as 8388607 + 8388608 = 16777215.
// The 12-bit value passes through unchanged either way.
TEST(ExportValue, ShiftsByWidthAndSign) {
  struct Case {
    int stored, bits, isSigned, value;
  } cases[] = {
      {0, 8, 0, 0},          {255, 8, 0, 255},           {0, 8, 1, -128},
      {255, 8, 1, 127},      {-32768, 16, 0, 0},         {32767, 16, 0, 65535},
      {-32768, 16, 1, -32768}, {-8388608, 24, 0, 0},     {8388607, 24, 1, 8388607},
      {8388607, 24, 0, 16777215}, {-5, 12, 0, -5},       {-5, 12, 1, -5},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.value, ExportValue(c.stored, c.bits, c.isSigned)) << c.stored << " " << c.bits;
}

// Hours 0 and 12 both print as 12, told apart by AM and PM. Each time is tried directly and
// through the clock. There is no fixture here, so the test sets ExportClock itself and has to
// clear it again.
TEST(ExportDate, TwelveHourClockWithMarker) {
  struct Case {
    struct tm when;
    const char *text;
  } cases[] = {
      {TimeOf(1, 2, 7, 14, 5, 2), "Mon Mar 07 02:05:02 PM"},
      {TimeOf(0, 0, 1, 0, 30, 0), "Sun Jan 01 12:30:00 AM"},
      {TimeOf(6, 11, 31, 12, 30, 0), "Sat Dec 31 12:30:00 PM"},
      {TimeOf(3, 6, 15, 13, 0, 0), "Wed Jul 15 01:00:00 PM"},
      {TimeOf(4, 9, 9, 11, 59, 59), "Thu Oct 09 11:59:59 AM"},
      {TimeOf(5, 4, 20, 23, 0, 9), "Fri May 20 11:00:09 PM"},
  };
  for (const Case &c : cases) {
    char text[128];
    FormatExportDate(text, sizeof text, &c.when);
    EXPECT_STREQ(c.text, text);
    FixedTime = c.when;
    ExportClock = FixedClock;
    // Wipes the first result, which would otherwise let an ExportDateText that wrote nothing pass.
    memset(text, 'x', sizeof text);
    ExportDateText(text, sizeof text);
    EXPECT_STREQ(c.text, text);
  }
  // Room for 7 characters and the terminator: the text is cut to "Mon Mar" and still ends
  // properly.
  char small[8];
  memset(small, 'x', sizeof small);
  FormatExportDate(small, sizeof small, &cases[0].when);
  EXPECT_STREQ("Mon Mar", small);

  ExportClock = nullptr;  // the current local time
  char now[128];
  ExportDateText(now, sizeof now);
  // The time is unknown here, so only the shape can be checked: 22 characters, the last two, from
  // index 20, being the marker.
  EXPECT_EQ(22u, strlen(now));
  EXPECT_TRUE(strcmp(now + 20, "AM") == 0 || strcmp(now + 20, "PM") == 0) << now;
}

// The old file is far longer than the new text, so any tail left from it would show in the
// comparison.
TEST_F(CSourceWriter, ReplacesAnExistingFileCompletely) {
  std::string path = PathOf("beep.c");
  FILE *old = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, old);
  std::string junk(100000, 'j');
  fwrite(junk.data(), 1, junk.size(), old);
  fclose(old);
  TestSound beep = MakeSound(8, 1, {1, 2});
  EXPECT_EQ(Header("beep.c", "Yes", "No", 1, 2, 8) +
                "#define NUM_ELEMENTS 2\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n  1,   2};// 0-1\r\n",
            Export(beep.Sound, 1, 0));
}

// A name of 182 characters, looked up together with the start of the next line so that a shortened
// name cannot match.
TEST_F(CSourceWriter, WritesALongFileNameWhole) {
  std::string name = std::string(180, 'n') + ".c";
  TestSound beep = MakeSound(8, 1, {1});
  std::string text = Export(beep.Sound, 1, 0, name);
  EXPECT_NE(std::string::npos, text.find("* FileName:\t\t\t" + name + "\r\n* Interleaved:"));
}

TEST_F(CSourceWriter, ReportsFailureToCreateOrWrite) {
  TestSound beep = MakeSound(8, 1, kBeep);
  ExportOptions options = {&beep.Sound, 1, 0};
  std::string missing = PathOf("no-such-folder/beep.c");
  EXPECT_EQ(0, WriteCSource(missing.c_str(), &beep.Sound, &options));
#ifndef _WIN32
  // A full disk: the writes fail after the file was opened.
  EXPECT_EQ(0, WriteCSource("/dev/full", &beep.Sound, &options));
  // Three million values of five characters each, about 15 MB of text, so that a failure long
  // before the end of the output also has to reach the result.
  std::vector<int> many(3000000, 128);
  TestSound longSound = MakeSound(8, 1, many);
  options.Sound = &longSound.Sound;
  EXPECT_EQ(0, WriteCSource("/dev/full", &longSound.Sound, &options));
#endif
}

TEST_F(CSourceWriter, RefusesMarkersOutsideTheSoundWithoutTouchingTheTarget) {
  std::string path = PathOf("beep.c");
  FILE *old = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, old);
  fputs("keep", old);
  fclose(old);
  // The sound has frames 0 to 10. The pairs start before it, end one past it, run backwards or lie
  // beyond it. The pair -5, -6 has the length end - start + 1 = 0, so a check of the length alone
  // would take it for an empty section.
  struct Case {
    LONG start, end;
  } cases[] = {{-1, 5}, {0, 11}, {3, 1}, {-5, -6}, {20, 30}};
  for (const Case &c : cases) {
    TestSound beep = MakeSound(8, 1, kBeep);
    beep.Sound.MarkerStart = c.start;
    beep.Sound.MarkerEnd = c.end;
    ExportOptions options = {&beep.Sound, 1, 0};
    EXPECT_EQ(0, WriteCSource(path.c_str(), &beep.Sound, &options)) << c.start << ".." << c.end;
    EXPECT_EQ("keep", ReadFileText(path));
  }
}

// C before C23 allows neither an array of length 0 nor empty braces, so an empty section gets one
// element of 0 while the count still says 0.
const char kEmptySingle[] =
    "#define NUM_ELEMENTS 0\r\n\r\n"
    "BYTE data[1] = {0};// no samples\r\n";
const char kEmptySeparate[] =
    "#define NUM_ELEMENTS 0\r\n\r\n"
    "BYTE data0[1] = {0};// no samples\r\n\r\n"
    "BYTE data1[1] = {0};// no samples\r\n\r\n";

TEST_F(CSourceWriter, WritesCompilableArraysForAnEmptySection) {
  TestSound empty = MakeSound(16, 2, {});
  // An empty section is an end one below the start: -1 - 0 + 1 = 0 frames.
  ASSERT_EQ(-1, empty.Sound.MarkerEnd);
  EXPECT_EQ(Header("empty1.c", "Yes", "No", 2, 0, 16) + kEmptySingle,
            Export(empty.Sound, 1, 0, "empty1.c"));
  EXPECT_EQ(Header("empty2.c", "No", "No", 2, 0, 16) + kEmptySeparate,
            Export(empty.Sound, 0, 0, "empty2.c"));
  TestSound beep = MakeSound(8, 1, kBeep);
  Export(beep.Sound, 1, 1, "beep.c");
  // Eleven values make five whole stereo frames, 0 to 4, with one value over; the marker ends the
  // section at the last whole frame.
  TestSound stereo = MakeSound(8, 2, kBeep);
  stereo.Sound.MarkerEnd = 4;
  Export(stereo.Sound, 0, 0, "stereo.c");

#ifndef _WIN32
  // What a firmware build would do with them: compile as strict C.
  if (system("gcc --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gcc";
  // The plain export uses BYTE without declaring it, so the type is supplied ahead of each file by
  // gcc's -include.
  FILE *prelude = fopen(PathOf("prelude.h").c_str(), "wb");
  ASSERT_NE(nullptr, prelude);
  fputs("typedef unsigned char BYTE;\n", prelude);
  fclose(prelude);
  for (const char *name : {"empty1.c", "empty2.c", "beep.c", "stereo.c"}) {
    for (const char *standard : {"c99", "c11"}) {
      // Only the syntax is checked and no object file is made; -pedantic-errors turns extensions
      // gcc would otherwise accept, such as zero-length arrays, into failures.
      std::string command = std::string("gcc -std=") + standard +
                            " -pedantic-errors -Wall -Werror -fsyntax-only -include " +
                            PathOf("prelude.h") + " " + PathOf(name);
      EXPECT_EQ(0, system(command.c_str())) << command;
    }
  }
#endif
}

// Names, exact-width types and const, each alone and together, and the
// header that goes with each file.
TEST_F(CSourceWriter, DeclaresTheArraysAsAsked) {
  TestSound beep = MakeSound(8, 1, kBeep);
  TestSound stereo = MakeSound(16, 2, kStereoPairs);
  TestSound empty = MakeSound(8, 2, {});
  struct Case {
    const SoundData *Sound;
    int Interleaved, Signed;
    CDeclarations Declarations;
    const char *Body;    // what follows the comment block's last line
    // Null leaves the header unchecked for that case.
    const char *Header;  // the same for beep.h
  };
  // const arrays are declared extern first, so that the file compiled as
  // C++ defines them for the program's other files.
  const Case cases[] = {
      {&beep.Sound, 1, 0, {"beep", 0, 0},
       "\r\n#define BEEP_NUM_ELEMENTS 11\r\n\r\nBYTE beep[BEEP_NUM_ELEMENTS] = {\r\n",
       "\r\n#ifndef BEEP_H\r\n#define BEEP_H\r\n\r\n#define BEEP_NUM_ELEMENTS 11\r\n\r\n"
       "extern BYTE beep[BEEP_NUM_ELEMENTS];\r\n\r\n#endif\r\n"},
      {&beep.Sound, 1, 0, {nullptr, 1, 0},
       "#include <stdint.h>\r\n\r\n#define NUM_ELEMENTS 11\r\n\r\nuint8_t data[NUM_ELEMENTS] = {\r\n",
       "\r\n#ifndef BEEP_H\r\n#define BEEP_H\r\n\r\n#include <stdint.h>\r\n\r\n#define NUM_ELEMENTS 11\r\n\r\n"
       "extern uint8_t data[NUM_ELEMENTS];\r\n\r\n#endif\r\n"},
      {&beep.Sound, 1, 1, {nullptr, 1, 1},
       "#include <stdint.h>\r\n\r\n#define NUM_ELEMENTS 11\r\n\r\nextern const int8_t data[NUM_ELEMENTS];\r\n\r\n"
       "const int8_t data[NUM_ELEMENTS] = {\r\n",
       nullptr},
      {&beep.Sound, 1, 0, {nullptr, 0, 1},
       "\r\n#define NUM_ELEMENTS 11\r\n\r\nextern const BYTE data[NUM_ELEMENTS];\r\n\r\n"
       "const BYTE data[NUM_ELEMENTS] = {\r\n", nullptr},
      {&stereo.Sound, 1, 1, {"Pairs_1", 1, 1},
       "#include <stdint.h>\r\n\r\n#define PAIRS_1_NUM_ELEMENTS 10\r\n\r\n"
       "extern const int16_t Pairs_1[PAIRS_1_NUM_ELEMENTS];\r\n\r\n"
       "const int16_t Pairs_1[PAIRS_1_NUM_ELEMENTS] = {\r\n",
       "\r\n#ifndef BEEP_H\r\n#define BEEP_H\r\n\r\n#include <stdint.h>\r\n\r\n#define PAIRS_1_NUM_ELEMENTS 10\r\n\r\n"
       "extern const int16_t Pairs_1[PAIRS_1_NUM_ELEMENTS];\r\n\r\n#endif\r\n"},
      {&stereo.Sound, 0, 0, {"pair", 1, 0},
       "#include <stdint.h>\r\n\r\n#define PAIR_NUM_ELEMENTS 5\r\n\r\nuint16_t pair0[PAIR_NUM_ELEMENTS] = {\r\n",
       "\r\n#ifndef BEEP_H\r\n#define BEEP_H\r\n\r\n#include <stdint.h>\r\n\r\n#define PAIR_NUM_ELEMENTS 5\r\n\r\n"
       "extern uint16_t pair0[PAIR_NUM_ELEMENTS];\r\nextern uint16_t pair1[PAIR_NUM_ELEMENTS];\r\n\r\n#endif\r\n"},
      {&empty.Sound, 0, 0, {"none", 0, 1},
       "\r\n#define NONE_NUM_ELEMENTS 0\r\n\r\nextern const BYTE none0[1];\r\nextern const BYTE none1[1];\r\n\r\n"
       "const BYTE none0[1] = {0};// no samples\r\n\r\n"
       "const BYTE none1[1] = {0};// no samples\r\n\r\n",
       "\r\n#ifndef BEEP_H\r\n#define BEEP_H\r\n\r\n#define NONE_NUM_ELEMENTS 0\r\n\r\n"
       "extern const BYTE none0[1];\r\nextern const BYTE none1[1];\r\n\r\n#endif\r\n"},
  };
  for (const Case &c : cases) {
    ExportOptions options = {const_cast<SoundData *>(c.Sound), c.Interleaved, c.Signed};
    const std::string path = PathOf("beep.c");
    ASSERT_NE(0, WriteCSourceDeclared(path.c_str(), c.Sound, &options, &c.Declarations));
    const std::string text = ReadFileText(path);
    // The comment block is the plain file's; its empty last line gives way
    // to the include.
    const std::string header = Header("beep.c", c.Interleaved ? "Yes" : "No", c.Signed ? "Yes" : "No",
                                      c.Sound->nChannels, c.Sound->NumSamples, c.Sound->wBitsPerSample);
    // Drops the final CR LF, the blank line. Body therefore starts either with that CR LF or
    // directly with the include.
    const std::string block = header.substr(0, header.size() - 2);
    // Compares only as far as Body reaches; the elements after it are checked separately below.
    EXPECT_EQ(block + c.Body, text.substr(0, block.size() + strlen(c.Body))) << c.Body;
    // The elements are the plain file's.
    if (c.Sound->NumSamples > 0 && c.Interleaved) {
      // Starts at the first opening brace, since the declarations before it differ. Separate
      // arrays are left out because the later names, such as pair1 and data1, differ too. Empty
      // sounds are left out because "{0}" has no line end after the brace: find would return npos
      // and substr would throw.
      const std::string plain = Export(*c.Sound, c.Interleaved, c.Signed, "plain.c");
      EXPECT_EQ(plain.substr(plain.find("{\r\n")), text.substr(text.find("{\r\n"))) << c.Body;
    }
    if (!c.Header) continue;
    const std::string headerPath = PathOf("beep.h");
    ASSERT_NE(0, WriteCHeader(headerPath.c_str(), c.Sound, &options, &c.Declarations));
    // NumSamples can serve as the section's length because these sounds are marked whole.
    const std::string headerBlock = Header("beep.h", c.Interleaved ? "Yes" : "No", c.Signed ? "Yes" : "No",
                                           c.Sound->nChannels, c.Sound->NumSamples, c.Sound->wBitsPerSample);
    EXPECT_EQ(headerBlock.substr(0, headerBlock.size() - 2) + c.Header, ReadFileText(headerPath));
  }
}

// Letters become upper case and signs such as '-' and '.' become '_'. A name that starts with a
// digit gets INCLUDE_ in front, as a macro name cannot begin with one. The UTF-8 bytes D0 B7 give
// 0x10 << 6 | 0x37 = 0x437, written U0437; code points above FFFF take eight digits.
TEST_F(CSourceWriter, GuardsTheHeaderByItsFileName) {
  TestSound beep = MakeSound(8, 1, kBeep);
  ExportOptions options = {&beep.Sound, 1, 0};
  const CDeclarations declarations = {nullptr, 0, 0};
  const struct {
    const char *Name, *Guard;
  } cases[] = {{"drum-kit.v2.h", "DRUM_KIT_V2_H"},
               {"808.h", "INCLUDE_808_H"},
               {"Sfx_Snare.H", "SFX_SNARE_H"},
               // Names of other scripts keep guards of their own, each letter by
               // its code point; a byte of a code page by its value.
               {"\xD0\xB7\xD0\xB2\xD1\x83\xD0\xBA.h", "U0437U0432U0443U043A_H"},  // звук
               {"\xD0\xBC\xD0\xB8\xD0\xBA\xD1\x81.h", "U043CU0438U043AU0441_H"},  // микс
               {"bell-\xF0\x9F\x94\x94.h", "BELL_U0001F514_H"},
               {"caf\xE9.h", "CAFXE9_H"}};
  for (const auto &c : cases) {
    ASSERT_NE(0, WriteCHeader(PathOf(c.Name).c_str(), &beep.Sound, &options, &declarations));
    // Searches for both lines whole, with their line ends, so a guard with anything extra after it
    // does not match.
    EXPECT_NE(std::string::npos, ReadFileText(PathOf(c.Name)).find(std::string("\r\n#ifndef ") + c.Guard +
                                                                  "\r\n#define " + c.Guard + "\r\n"))
        << c.Name;
  }
}

// The buffered writer against one fprintf per fragment, on random sounds of
// every width, layout, sign and section.
TEST_F(CSourceWriter, MatchesThePlainWriterByteForByte) {
  // The seed is fixed and the numbers are reduced with %, so a round named in a failure comes out
  // the same when run again.
  std::mt19937 random(7031);
  // The order matters: the first two widths are the ones given 70000 frames or more in rounds
  // below 20, which makes eight long rounds.
  const int widths[] = {8, 16, 24, 12, 32};
  for (int round = 0; round < 120; ++round) {
    int bits = widths[round % 5];
    int channels = 1 + (int)(random() % 8);
    // Some long 8- and 16-bit sections: the table path, and the writer's
    // buffer crossed many times over.
    int frames = (round % 5 < 2 && round < 20) ? 70000 + (int)(random() % 9) : (int)(random() % 300);
    std::vector<int> values((size_t)frames * channels);
    TestSound t = MakeSound(bits, channels, values);
    // Overwrites the zeros MakeSound stored; the sound reads this same buffer, so the samples
    // change with it.
    for (BYTE &b : t.Bytes) b = (BYTE)random();
    if (frames > 0) {
      // Keeps the markers valid: with 10 frames and a start of 7, the added length is 0 to 2 and
      // the end 7 to 9. Without frames the remainder would divide by zero, and the untouched
      // markers then cover the empty section.
      t.Sound.MarkerStart = (LONG)(random() % frames);
      t.Sound.MarkerEnd = t.Sound.MarkerStart + (LONG)(random() % (frames - t.Sound.MarkerStart));
    }
    ExportOptions options = {&t.Sound, (int)(random() % 2), (int)(random() % 2)};
    std::string path = PathOf("random.c");
    ASSERT_NE(0, WriteCSource(path.c_str(), &t.Sound, &options));

    FILE *plain = fopen(PathOf("plain.c").c_str(), "w+b");
    ASSERT_NE(nullptr, plain);
    char date[128];
    ExportDateText(date, sizeof date);
    // Is told "random.c" although it writes to plain.c, so that its FileName line agrees with the
    // file under test.
    ASSERT_EQ(1, ReferenceWriteCSource(plain, "random.c", date, &t.Sound, &options));
    std::string expected;
    // C requires a repositioning between writing to a stream and reading from it, and the reading
    // has to begin at the start anyway.
    rewind(plain);
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, plain)) > 0) expected.append(chunk, n);
    fclose(plain);
    ASSERT_EQ(expected, ReadFileText(path)) << "round " << round << ": " << bits << " bits x " << channels;
  }
}

// Long arrays are made in pieces on every processor and written in order:
// the plain writer's bytes for any number of threads, interleaved and per
// channel, at 8 and 16 bits, the last piece a short one.
TEST_F(CSourceWriter, WritesThePlainWritersBytesOnAnyNumberOfThreads) {
  std::mt19937 random(26);
  for (int bits : {8, 16}) {
    for (int interleaved : {1, 0}) {
      // 196,685 frames, which is 3 * 65536 + 77. As 77 is not a multiple of 8, the last line of
      // each separate array is short as well, with 5 values.
      const int channels = 2, frames = 3 * 8 * 8192 + 77;
      std::vector<int> values((size_t)frames * channels);
      TestSound t = MakeSound(bits, channels, values);
      for (BYTE &b : t.Bytes) b = (BYTE)random();
      // Must ask for the same layout and sign as the Export call below, which builds options of
      // its own.
      ExportOptions options = {&t.Sound, interleaved, bits == 16};
      FILE *plain = fopen(PathOf("plain.c").c_str(), "w+b");
      ASSERT_NE(nullptr, plain);
      char date[128];
      ExportDateText(date, sizeof date);
      ASSERT_EQ(1, ReferenceWriteCSource(plain, "pieces.c", date, &t.Sound, &options));
      // Closed before it is read, because ReadFileText opens the file anew and would miss text
      // still in this stream's buffer.
      fclose(plain);
      const std::string expected = ReadFileText(PathOf("plain.c"));
      for (unsigned threads : {1u, 2u, 5u, 0u}) {
        SetWorkThreads(threads);
        EXPECT_EQ(expected, Export(t.Sound, interleaved, bits == 16, "pieces.c"))
            << bits << " bits, interleaved " << interleaved << ", threads " << threads;
      }
      // The thread setting is not part of the fixture and TearDown does not restore it, so it is
      // left at 0 here whatever the list above ends with.
      SetWorkThreads(0);
    }
  }
}

}  // namespace
