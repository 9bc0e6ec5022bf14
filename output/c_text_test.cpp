// Lines made in pieces on every processor, through a save that compares
// first: the file holds the new text whatever it shares with the old, and
// an unchanged one is left as it was, for any number of threads.
#include "c_text.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "parallel_work.h"
#include "safe_save.h"
#include "wav_test_files.h"

namespace {

// A text of a heading and lines in pieces; one line may read otherwise.
struct LinesText {
  const char *Heading;  // before the lines
  size_t Lines;
  size_t Changed;       // the line that reads otherwise, or Lines for none
};

void MakeLines(const LinesText &text, TextSink *out, size_t first, size_t end) {
  for (size_t line = first; line < end; ++line) {
    char *at = Reserve(out, kLineReserve);
    if (!at) return;
    out->Used += (DWORD)snprintf(at, kLineReserve, line == text.Changed ? "%zu changed, // %zu\r\n" : "%zu, // %zu\r\n",
                                 line * 7919 % 1000, line);
  }
}

int WriteLinesText(HANDLE file, LPCSTR, void *context) {
  const LinesText &text = *(const LinesText *)context;
  TextSink out;
  BeginText(&out, file);
  AppendText(&out, text.Heading);
  WriteLinesInPieces(&out, text.Lines, [&](TextSink *piece, size_t first, size_t end) {
    MakeLines(text, piece, first, end);
  });
  AppendText(&out, "};\r\n");
  return EndText(&out);
}

std::string TextOf(const LinesText &text) {
  const std::string path = ScratchPath("lines-text-reference.c");
  char reason[ERROR_TEXT_CAPACITY];
  EXPECT_EQ(1, SaveFileSafely(path.c_str(), WriteLinesText, (void *)&text, reason)) << reason;
  return FileText(path);
}

TEST(LinesInPieces, ASaveThatComparesFirstHoldsTheNewTextWhereverItDiffers) {
  const size_t lines = 5 * kPieceLines + 123;
  const LinesText old = {"/* old */\r\n", lines, lines};
  const struct {
    const char *What;
    LinesText Text;
    int Unchanged;
  } cases[] = {
      {"the same", old, 1},
      {"the heading", {"/* new */\r\n", lines, lines}, 0},
      {"the first piece", {old.Heading, lines, 17}, 0},
      {"a piece in the middle", {old.Heading, lines, 3 * kPieceLines}, 0},
      {"the last line", {old.Heading, lines, lines - 1}, 0},
      {"a line more", {old.Heading, lines + 1, lines + 1}, 0},
      {"a piece less", {old.Heading, lines - kPieceLines, lines}, 0},
  };
  const std::string oldText = TextOf(old);
  const std::string target = ScratchPath("lines-text.c");
  for (unsigned threads : {1u, 3u, 0u}) {
    SetWorkThreads(threads);
    for (const auto &c : cases) {
      ASSERT_EQ(1, WriteFileBytes(target, Bytes(oldText.begin(), oldText.end())));
      char reason[ERROR_TEXT_CAPACITY];
      int unchanged = -1;
      ASSERT_EQ(1, SaveFileIfChanged(target.c_str(), WriteLinesText, (void *)&c.Text, reason, &unchanged))
          << c.What << ": " << reason;
      EXPECT_EQ(c.Unchanged, unchanged) << c.What << ", " << threads << " threads";
      EXPECT_TRUE(TextOf(c.Text) == FileText(target)) << c.What << ", " << threads << " threads";
    }
  }
  SetWorkThreads(0);
}

// Texts of every size made on every processor: empty ones, one that grows
// its piece past its first room, and one whose own lines would be made in
// pieces; the text as one thread writes it, into a new file and through a
// save that compares first.
struct ManyTexts {
  size_t Count;
  size_t Changed;  // the text that reads otherwise, or Count for none
};

void MakeText(const ManyTexts &texts, TextSink *out, size_t index) {
  AppendFormatted(out, index == texts.Changed ? "/* text %lld, changed */\r\n" : "/* text %lld */\r\n",
                  (long long)index);
  // Every seventh is empty past its heading; the 20th holds a megabyte.
  const size_t lines = index == 20 ? 40000 : index == 33 ? 3 * kPieceLines : index % 7 ? index * 37 : 0;
  const LinesText body = {"", lines, lines};
  WriteLinesInPieces(out, lines, [&](TextSink *piece, size_t first, size_t end) { MakeLines(body, piece, first, end); });
}

int WriteManyTexts(HANDLE file, LPCSTR, void *context) {
  const ManyTexts &texts = *(const ManyTexts *)context;
  TextSink out;
  BeginText(&out, file);
  AppendText(&out, "/* texts */\r\n");
  WriteTextsInPieces(&out, texts.Count, [&](TextSink *piece, size_t index) { MakeText(texts, piece, index); });
  AppendText(&out, "/* end */\r\n");
  return EndText(&out);
}

TEST(TextsInPieces, AreWrittenAsOneThreadWritesThem) {
  const ManyTexts texts = {60, 60};
  SetWorkThreads(1);
  const std::string path = ScratchPath("many-texts.c");
  char reason[ERROR_TEXT_CAPACITY];
  ASSERT_EQ(1, SaveFileSafely(path.c_str(), WriteManyTexts, (void *)&texts, reason)) << reason;
  const std::string alone = FileText(path);
  ASSERT_NE(std::string::npos, alone.find("/* text 59 */\r\n"));
  const ManyTexts changed[] = {{60, 60}, {60, 0}, {60, 21}, {60, 59}, {59, 59}, {61, 61}};
  for (unsigned threads : {3u, 0u}) {
    SetWorkThreads(threads);
    ASSERT_EQ(1, SaveFileSafely(path.c_str(), WriteManyTexts, (void *)&texts, reason)) << reason;
    EXPECT_TRUE(alone == FileText(path)) << threads << " threads";
    for (const ManyTexts &other : changed) {
      SetWorkThreads(1);
      const std::string reference = ScratchPath("many-texts-reference.c");
      ASSERT_EQ(1, SaveFileSafely(reference.c_str(), WriteManyTexts, (void *)&other, reason)) << reason;
      SetWorkThreads(threads);
      ASSERT_EQ(1, WriteFileBytes(path, Bytes(alone.begin(), alone.end())));
      int unchanged = -1;
      ASSERT_EQ(1, SaveFileIfChanged(path.c_str(), WriteManyTexts, (void *)&other, reason, &unchanged)) << reason;
      EXPECT_EQ(other.Count == 60 && other.Changed == 60, unchanged) << other.Count << " " << other.Changed;
      EXPECT_TRUE(FileText(reference) == FileText(path)) << other.Count << " " << other.Changed << ", " << threads;
    }
  }
  SetWorkThreads(0);
}

}  // namespace
