#include "debug_output.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

namespace {

const char DebugPrefix[] = "DebugOutput: ";

}  // namespace

void FormatDebugLine(char *line, const char *format, va_list args) {
  size_t prefixLength = sizeof(DebugPrefix) - 1;
  memset(line, 0, DEBUG_LINE_CAPACITY);
  memcpy(line, DebugPrefix, prefixLength);
  // Room for the text: the line less the prefix, the line feed and the terminator.
  size_t room = DEBUG_LINE_CAPACITY - prefixLength - 1;
  vsnprintf(line + prefixLength, room, format, args);
  // Whatever the runtime's formatter does at the end of the room, the text
  // ends at the latest where the line feed must go.
  line[DEBUG_LINE_CAPACITY - 2] = '\0';
  size_t textLength = strlen(line + prefixLength);
  line[prefixLength + textLength] = '\n';
  line[prefixLength + textLength + 1] = '\0';
}

void DebugOutput(const char *format, ...) {
  char line[DEBUG_LINE_CAPACITY];
  va_list args;
  va_start(args, format);
  FormatDebugLine(line, format, args);
  va_end(args);
  OutputDebugStringA(line);
}
