// The user's text in messages: invisible characters named, every other byte
// kept, and a text too long to read cut in its middle on a character's edge.
#include <gtest/gtest.h>

#include <string>

#include "message_text.h"

namespace {

TEST(MessageTextTest, InvisibleCharactersAreNamedAndTheRestKept) {
  const struct {
    std::string Text, Visible;
  } cases[] = {
      {"kick.wav", "kick.wav"},
      {"tr\xC3\xA4ne \xE2\x99\xAF.wav", "tr\xC3\xA4ne \xE2\x99\xAF.wav"},  // UTF-8 that shows
      {"tr\xE4ne.wav", "tr\xE4ne.wav"},                                    // a code page's byte
      {"\xEF\xBB\xBFkick", "<U+FEFF>kick"},
      {"a\tb\x7F" "c", "a<U+0009>b<U+007F>c"},
      {std::string("a\0b", 3), "a<U+0000>b"},
      {"a\xC2\xA0" "b\xE2\x80\x8B" "c\xE2\x80\xAE" "d\xC2\x85", "a<U+00A0>b<U+200B>c<U+202E>d<U+0085>"},
      {"\xF3\xA0\x80\x81x", "<U+E0001>x"},
      {"\xE2\x80", "\xE2\x80"},          // cut short: not a character, kept
      {"\xC0\x80", "\xC0\x80"},          // an overlong NUL, not UTF-8
      {"\xED\xA0\x80", "\xED\xA0\x80"},  // a surrogate, not UTF-8
  };
  for (const auto &c : cases) EXPECT_EQ(VisibleText(c.Text), c.Visible) << c.Text;
}

TEST(MessageTextTest, LongTextKeepsItsEndsAndWholeCharacters) {
  const std::string whole(kMessageTextLimit, 'x');
  EXPECT_EQ(ShortenedText(whole), whole);

  const std::string path = "/data/" + std::string(10000000, 'x') + "/kick.wav";
  const std::string shortened = ShortenedText(path);
  EXPECT_LE(shortened.size(), kMessageTextLimit);
  EXPECT_EQ(shortened.compare(0, 10, "/data/xxxx"), 0) << shortened;
  EXPECT_EQ(shortened.compare(shortened.size() - 13, 13, "xxxx/kick.wav"), 0) << shortened;
  EXPECT_NE(shortened.find("x...x"), std::string::npos) << shortened;

  // Two-byte characters on either side of the cut stay whole.
  std::string accents;
  while (accents.size() < 3 * kMessageTextLimit) accents += "\xC3\xA4";
  const std::string cut = ShortenedText("a" + accents);
  const size_t dots = cut.find("...");
  ASSERT_NE(dots, std::string::npos);
  EXPECT_EQ((dots - 1) % 2, 0u) << cut;
  EXPECT_EQ((cut.size() - dots - 3) % 2, 0u) << cut;
}

}  // namespace
