/*
 * Runs both directions against the real system clipboard, so the tests replace whatever was on it.
 * ClipboardText reads it by direct system calls, which checks the copy without relying on the
 * paste; the paste test then uses the copy to set up its texts.
 */
#include "clipboard_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The two markers keep a clipboard without text and one that would not open apart from an empty
// text.
std::string ClipboardText() {
  std::string text = "<none>";
  if (!OpenClipboard(nullptr)) return "<closed>";
  HANDLE data = GetClipboardData(CF_TEXT);
  const char *chars = data ? (const char *)GlobalLock(data) : nullptr;
  if (chars) {
    text = chars;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

TEST(CopyTextToClipboard, PutsTheFirstLengthCharacters) {
  struct Case {
    const char *Text;
    int Length;
    const char *Expected;
  };
  const Case cases[] = {
      {"12345", 5, "12345"},
      {"12345", 3, "123"},
      {"12345", 0, ""},  // an empty text, not no text
  };
  for (const Case &c : cases) {
    ASSERT_EQ(1, CopyTextToClipboard(nullptr, c.Text, c.Length)) << c.Length;
    EXPECT_EQ(c.Expected, ClipboardText()) << c.Length;
  }
}

TEST(PasteTextFromClipboard, TakesOnlyTextShorterThanTheCapacity) {
  struct Case {
    int Length;
    int Pasted;
  };
  // 255 characters and their NUL fill the 256-byte buffer exactly; 256 are one too many.
  const Case cases[] = {{255, 1}, {256, 0}, {300, 0}, {0, 1}};
  for (const Case &c : cases) {
    std::string text(c.Length, 'x');
    if (c.Length) text[c.Length - 1] = 'y';
    ASSERT_EQ(1, CopyTextToClipboard(nullptr, text.c_str(), c.Length));
    char buffer[256];
    // The fill shows a write anywhere in the buffer after a refusal.
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(c.Pasted, PasteTextFromClipboard(nullptr, buffer, sizeof buffer)) << c.Length;
    if (c.Pasted)
      EXPECT_EQ(text, std::string(buffer)) << c.Length;
    else
      EXPECT_EQ(std::string(sizeof buffer, '#'), std::string(buffer, sizeof buffer))
          << "a refused text touched the buffer, length " << c.Length;
  }
}

TEST(PasteTextFromClipboard, AnEmptyClipboardPastesNothing) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  char buffer[8] = "keep";
  EXPECT_EQ(0, PasteTextFromClipboard(nullptr, buffer, sizeof buffer));
  EXPECT_STREQ("keep", buffer);
}

}  // namespace
