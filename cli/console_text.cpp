#include "console_text.h"

#include <stdarg.h>

#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "file_names.h"
#endif

namespace {

#ifdef _WIN32
// The console behind stream, or null when it is a file or a pipe.
HANDLE ConsoleOf(FILE *stream) {
  const int descriptor = _fileno(stream);
  if (descriptor < 0) return nullptr;
  HANDLE handle = (HANDLE)_get_osfhandle(descriptor);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}
#endif

}  // namespace

void WriteText(FILE *stream, const char *text, size_t length) {
#ifdef _WIN32
  HANDLE console = ConsoleOf(stream);
  if (console) {
    // What the stream holds goes first, so that the texts keep their order.
    fflush(stream);
    const std::wstring wide = WideText(std::string(text, length).c_str());
    DWORD written = 0;
    if (!wide.empty()) WriteConsoleW(console, wide.data(), (DWORD)wide.size(), &written, nullptr);
    return;
  }
#endif
  fwrite(text, 1, length, stream);
}

void PrintText(FILE *stream, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length > 0) {
    std::string text((size_t)length + 1, '\0');
    vsnprintf(&text[0], text.size(), format, again);
    WriteText(stream, text.data(), (size_t)length);
  }
  va_end(again);
}
