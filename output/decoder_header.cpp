// The decoder header written by --decoder is chip/include/quendrel_decoder.h,
// built into the program (chip/header_text.cpp.in), and so are the player's
// and the AVR output's (--player, --avr-pwm). Each text is the same for
// every target but for the first line, which names the one it was written
// for, and the include of the header below it, which takes the name that
// header was written under: the AVR reads are chosen by the compiler's own
// __AVR__, so a header written for avr also builds natively, and the tests
// and the fuzz target compile the files in the tree itself.

#include "decoder_header.h"

#include <string.h>

#include "c_text.h"
#include "file_names.h"
#include "safe_save.h"

// The texts of chip/include/, LF line ends (written as CR LF).
extern const char kDecoderText[];
extern const char kPlayerText[];
extern const char kAvrPwmText[];

namespace {

// The text with its first line naming the target and the line include (if
// any) in place of the include of below.
int WriteShippedTo(HANDLE file, CTarget target, const char *text, const char *below, const char *include) {
  TextSink out;
  BeginText(&out, file);
  // Its first line, "/*", opens the comment that names the target.
  const char *line = strchr(text, '\n');
  line = line ? line + 1 : text;
  AppendText(&out, "/* Written by Quendrel for the ");
  AppendText(&out, CTargetName(target));
  AppendText(&out, " target.\r\n");
  while (*line) {
    const char *end = strchr(line, '\n');
    if (!end) end = line + strlen(line);
    if (below && (size_t)(end - line) == strlen(below) && strncmp(line, below, strlen(below)) == 0) {
      AppendText(&out, "#include \"");
      AppendText(&out, include);
      AppendText(&out, "\"");
    } else {
      Append(&out, line, (size_t)(end - line));
    }
    AppendText(&out, "\r\n");
    line = *end ? end + 1 : end;
  }
  return EndText(&out);
}

int WriteDecoderTo(HANDLE file, CTarget target) { return WriteShippedTo(file, target, kDecoderText, nullptr, nullptr); }

struct DecoderSave {
  CTarget Target;  // the target named in the first line
};

int WriteSavedDecoder(HANDLE file, LPCSTR, void *context) {
  return WriteDecoderTo(file, ((DecoderSave *)context)->Target);
}

// The file name an include gives for the header written at path, or the
// header's own name when none is written.
const char *IncludedName(LPCSTR path, const char *fallback) { return path ? FileNamePart(path) : fallback; }

}  // namespace

int WriteDecoderHeader(LPCSTR path, CTarget target) {
  if (!path) return 0;
  DecoderSave save = {target};
  return SaveFileSafely(path, WriteSavedDecoder, &save, nullptr);
}

int WriteDecoderHeaderToHandle(HANDLE file, LPCSTR, CTarget target) { return WriteDecoderTo(file, target); }

int WritePlayerHeaderToHandle(HANDLE file, LPCSTR, CTarget target, LPCSTR decoderPath) {
  return WriteShippedTo(file, target, kPlayerText, "#include \"quendrel_decoder.h\"",
                        IncludedName(decoderPath, "quendrel_decoder.h"));
}

int WriteAvrPwmHeaderToHandle(HANDLE file, LPCSTR, CTarget target, LPCSTR playerPath) {
  return WriteShippedTo(file, target, kAvrPwmText, "#include \"quendrel_player.h\"",
                        IncludedName(playerPath, "quendrel_player.h"));
}
