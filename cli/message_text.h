// Text taken from the user's files as it is echoed in messages: characters
// that would not show on a terminal are named, and a text too long to read
// in a message is cut in its middle.
#ifndef QUENDREL_CLI_MESSAGE_TEXT_H
#define QUENDREL_CLI_MESSAGE_TEXT_H

#include <stddef.h>

#include <string>

// The longest text echoed whole by ShortenedText.
constexpr size_t kMessageTextLimit = 400;

// The text with every control character and every UTF-8 character that
// shows as nothing or as a plain blank (a byte-order mark, a zero-width or
// no-break space, a direction mark) written as <U+XXXX>. Other bytes,
// those that are not UTF-8 included, are left as they are: a manifest in a
// Windows code page echoes its names as it spells them.
std::string VisibleText(const std::string &text);

// The text as it is when it has at most kMessageTextLimit bytes; otherwise
// its first and last characters with "..." between them, cut where a UTF-8
// character starts.
std::string ShortenedText(const std::string &text);

#endif
