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

}  // namespace
