// --rate and --fit.
#include "output_rate.h"

#include "cli_errors.h"
#include "clip_warnings.h"
#include "code_size_table.h"
#include "console_text.h"
#include "core_options.h"
#include "fit_rate.h"
#include "resampler.h"
#include "target_export.h"

// The stored sample width comes from the encoding the options give, not from the input file, so
// the size looked up is that of the code for the samples as they are written. ChooseRate takes the
// result off the --fit budget.
unsigned long CountedCodeBytes(const CliOptions *options, int withPlayer) {
  const EncodeOptions encoding = EncodeOptionsOf(options);
  return TargetCodeBytes(options->Target, options->Codec, StoredSampleBits(&encoding), withPlayer);
}

// A Rate of 0 stands for no --rate and leaves the mix's own rate. With --fit that starting value
// is handed to FitRate, which puts its own choice in its place.
int ChooseRate(const CliOptions *options, const ConvertedSound *converted, unsigned *rate, FILE *err) {
  *rate = options->Rate ? options->Rate : converted->Rate;
  char text[ERROR_TEXT_CAPACITY];
  size_t bytes = 0;
  // With --count-code the decoder's code takes its share of the budget first.
  const unsigned long code = options->CountCode ? CountedCodeBytes(options, options->PlayerPath != nullptr) : 0;
  // Equality is refused too, since it would leave 0 bytes for the data. This check also keeps the
  // unsigned subtraction below from wrapping: 2048 bytes with 500 of code leave 1548, but 400 with
  // 500 would give a huge budget.
  if (options->FitGiven && code >= options->FitBytes) {
    snprintf(text, sizeof text,
             "--fit: the budget of %lu bytes leaves no room for the data: the %s's code takes %lu bytes on %s "
             "(--count-code)",
             options->FitBytes, options->PlayerPath ? "decoder and player" : "decoder", code,
             options->Target == CLI_TARGET_AVR ? "avr" : "arm");
    FileError(err, options->InputPath, text);
    return 0;
  }
  // Without --fit this value means nothing and is not read.
  const unsigned long budget = options->FitBytes - code;
  if (options->FitGiven) {
    const EncodeOptions encoding = EncodeOptionsOf(options);
    const FitLayout layout = TargetFitLayout(&encoding, converted->Channels);
    // The messages below rely on rate and bytes being filled on failure as well: they name the
    // smallest attempt.
    if (!FitRate(converted->Frames, converted->Rate, &layout, budget, rate, &bytes)) {
      if (converted->Rate < RESAMPLER_MIN_RATE || converted->Rate > RESAMPLER_MAX_RATE)  // its own rate alone
        snprintf(text, sizeof text,
                 "--fit: the data takes %lu bytes at the sound's own rate, %u Hz, more than %lu, and that rate "
                 "cannot be converted (only rates from %u to %u Hz can)",
                 (unsigned long)bytes, *rate, budget, RESAMPLER_MIN_RATE, RESAMPLER_MAX_RATE);
      else
        snprintf(text, sizeof text,
                 "--fit: the data does not fit in %lu bytes at any rate; the smallest it takes is %lu bytes, at %u "
                 "Hz",
                 budget, (unsigned long)bytes, *rate);
      FileError(err, options->InputPath, text);
      return 0;
    }
  }
  // An unchanged rate needs no resampling, so a sound outside the resampler's range still passes
  // when it keeps its own rate.
  if (*rate != converted->Rate && (converted->Rate < RESAMPLER_MIN_RATE || converted->Rate > RESAMPLER_MAX_RATE)) {
    snprintf(text, sizeof text, "%s: the sound's rate, %u Hz, cannot be converted (only rates from %u to %u Hz can)",
             options->FitGiven ? "--fit" : "--rate", converted->Rate, RESAMPLER_MIN_RATE, RESAMPLER_MAX_RATE);
    FileError(err, options->InputPath, text);
    return 0;
  }
  // Without --fit, only an explicit --rate can exceed the sound's rate: 16000 for an 8000 Hz sound
  // warns.
  if (!options->FitGiven && *rate > converted->Rate) WarnUpsampled(err, options->InputPath, *rate, converted->Rate);
  // A code size of 0, counted or not asked for, takes the shorter message.
  if (options->FitGiven && code)
    PrintText(err, "%s: --fit: %u Hz%s, %lu bytes of data and %lu of code in %lu\n", CLI_PROGRAM_NAME, *rate,
              *rate == converted->Rate ? " (the sound's own rate)" : "", (unsigned long)bytes, code,
              options->FitBytes);
  else if (options->FitGiven)
    PrintText(err, "%s: --fit: %u Hz%s, %lu bytes of data in %lu\n", CLI_PROGRAM_NAME, *rate,
            *rate == converted->Rate ? " (the sound's own rate)" : "", (unsigned long)bytes, options->FitBytes);
  return 1;
}
