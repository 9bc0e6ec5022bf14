// Trace lines for the debugger: "DebugOutput: " + the formatted text + "\n".
#ifndef QUENDREL_APP_DEBUG_OUTPUT_H
#define QUENDREL_APP_DEBUG_OUTPUT_H

#include <stdarg.h>

// Capacity of one trace line, terminator included.
constexpr int DEBUG_LINE_CAPACITY = 128;

// Formats the line into line (DEBUG_LINE_CAPACITY characters). A text too long
// for the line is cut so that the line feed and the terminator still fit.
void FormatDebugLine(char *line, const char *format, va_list args);
// Formats the line and sends it with OutputDebugStringA.
void DebugOutput(const char *format, ...);

#endif
