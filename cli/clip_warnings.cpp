/*
 * Builds the one-line warnings about clipping and upsampling. Both public functions format their
 * sentence into a local buffer and hand it to Warn, which adds the program name and path and
 * prints through PrintText, so a UTF-8 path shows properly on a Windows console too. Nothing is
 * returned, so a warning cannot change the caller's result.
 */
#include "clip_warnings.h"

#include "cli_options.h"
#include "console_text.h"

namespace {

void Warn(FILE *err, const char *path, const char *text) {
  PrintText(err, "%s: %s: Warning: %s\n", CLI_PROGRAM_NAME, path, text);
}

}  // namespace

void WarnClipped(FILE *err, const char *path, ClipStep step, size_t count) {
  if (count == 0) return;
  const char *what = "";
  const char *why = "";
  // There is no default: a step added to ClipStep without a case here would leave both texts
  // empty.
  switch (step) {
    case CLIP_FLOAT_INPUT:
      what = "the input's floats";
      why = "they lie beyond full scale; --normalize keeps them";
      break;
    case CLIP_MIX:
      what = "the mix";
      why = "its channels sum beyond full scale; lower them with --fader";
      break;
    case CLIP_RATE:
      what = "the rate conversion";
      why = "the sound is too loud for the peaks between its samples; --normalize keeps them";
      break;
    case CLIP_DITHER:
      what = "the dither";
      why = "its noise takes the loudest samples beyond 8 bits";
      break;
  }
  char text[256];
  // A count of 1 gives "clipped 1 sample", 3 gives "clipped 3 samples".
  snprintf(text, sizeof text, "%s clipped %lu sample%s (%s)", what, (unsigned long)count, count == 1 ? "" : "s",
           why);
  Warn(err, path, text);
}

void WarnUpsampled(FILE *err, const char *path, unsigned rate, unsigned ownRate) {
  char text[256];
  snprintf(text, sizeof text,
           "--rate %u is above the sound's own rate, %u Hz: it is upsampled, which makes it larger and adds "
           "nothing to it",
           rate, ownRate);
  Warn(err, path, text);
}
