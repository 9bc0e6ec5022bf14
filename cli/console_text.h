// quendrel-cli's texts are UTF-8. A console shows its own characters, not
// bytes: on Windows a stream that is a console is written with the
// console's wide call, so that every name shows as it is spelt whatever
// the console's code page; a file or a pipe gets the UTF-8 bytes, as on
// Linux.
#ifndef QUENDREL_CLI_CONSOLE_TEXT_H
#define QUENDREL_CLI_CONSOLE_TEXT_H

#include <stddef.h>
#include <stdio.h>

// Writes length bytes of UTF-8 text to stream.
void WriteText(FILE *stream, const char *text, size_t length);
// fprintf, through WriteText.
void PrintText(FILE *stream, const char *format, ...) __attribute__((format(printf, 2, 3)));

#endif
