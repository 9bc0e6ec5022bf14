// Echoing the user's text in messages.
#include "message_text.h"

#include <stdint.h>
#include <stdio.h>

namespace {

struct CodeRange {
  uint32_t First, Last;
};

// Control characters, and the characters that a terminal shows as nothing
// or as a blank that is not the separator a manifest reads (Unicode's
// default-ignorable characters and its blanks other than the space).
constexpr CodeRange kInvisible[] = {
    {0x0000, 0x001F}, {0x007F, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},
    {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x2000, 0x200F}, {0x2028, 0x202F},
    {0x205F, 0x206F}, {0x3000, 0x3000}, {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

int IsInvisible(uint32_t code) {
  for (const CodeRange &range : kInvisible)
    if (code >= range.First && code <= range.Last) return 1;
  return 0;
}

// The length of the well-formed UTF-8 character at text[at] with its code
// in *code, or 0 when the bytes there are not one.
size_t Utf8Character(const std::string &text, size_t at, uint32_t *code) {
  const unsigned char lead = (unsigned char)text[at];
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  size_t length = 0;
  uint32_t value = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, value = lead & 0x1F, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, value = lead & 0x0F, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, value = lead & 0x07, least = 0x10000;
  else return 0;
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = (unsigned char)text[at + i];
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

int IsContinuation(char c) { return ((unsigned char)c & 0xC0) == 0x80; }

}  // namespace

std::string VisibleText(const std::string &text) {
  std::string visible;
  visible.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const size_t length = Utf8Character(text, at, &code);
    if (length == 0) {
      visible += text[at++];
      continue;
    }
    if (IsInvisible(code)) {
      char name[16];
      snprintf(name, sizeof name, "<U+%04X>", (unsigned)code);
      visible += name;
    } else {
      visible.append(text, at, length);
    }
    at += length;
  }
  return visible;
}

std::string ShortenedText(const std::string &text) {
  if (text.size() <= kMessageTextLimit) return text;
  constexpr size_t kKept = (kMessageTextLimit - 3) / 2;
  size_t head = kKept, tail = text.size() - kKept;
  while (head > 0 && IsContinuation(text[head])) --head;
  while (tail < text.size() && IsContinuation(text[tail])) ++tail;
  return text.substr(0, head) + "..." + text.substr(tail);
}
