// The decoder header written by --decoder is chip/include/quendrel_decoder.h,
// built into the program (chip/decoder_text.cpp.in). Its text is the same for
// every target but for the first line, which names the one it was written
// for: the AVR reads are chosen by the compiler's own __AVR__, so the header
// written for avr also builds natively, and the tests and the fuzz target
// compile the file in the tree itself.

#include "decoder_header.h"

#include <string.h>

#include "c_text.h"
#include "safe_save.h"

// The text of chip/include/quendrel_decoder.h, LF line ends (written as CR LF).
extern const char kDecoderText[];

namespace {

int WriteDecoderTo(HANDLE file, CTarget target) {
  TextSink out;
  BeginText(&out, file);
  // Its first line, "/*", opens the comment that names the target.
  const char *line = strchr(kDecoderText, '\n');
  line = line ? line + 1 : kDecoderText;
  AppendText(&out, "/* Written by Quendrel for the ");
  AppendText(&out, CTargetName(target));
  AppendText(&out, " target.\r\n");
  while (*line) {
    const char *end = strchr(line, '\n');
    if (!end) end = line + strlen(line);
    Append(&out, line, (size_t)(end - line));
    AppendText(&out, "\r\n");
    line = *end ? end + 1 : end;
  }
  return EndText(&out);
}

struct DecoderSave {
  CTarget Target;  // the target named in the first line
};

int WriteSavedDecoder(HANDLE file, LPCSTR, void *context) {
  return WriteDecoderTo(file, ((DecoderSave *)context)->Target);
}

}  // namespace

int WriteDecoderHeader(LPCSTR path, CTarget target) {
  if (!path) return 0;
  DecoderSave save = {target};
  return SaveFileSafely(path, WriteSavedDecoder, &save, nullptr);
}

int WriteDecoderHeaderToHandle(HANDLE file, LPCSTR, CTarget target) { return WriteDecoderTo(file, target); }
