// --rate and --fit.
#include "output_rate.h"

#include "cli_errors.h"
#include "clip_warnings.h"
#include "console_text.h"
#include "core_options.h"
#include "fit_rate.h"
#include "resampler.h"
#include "target_export.h"

int ChooseRate(const CliOptions *options, const ConvertedSound *converted, unsigned *rate, FILE *err) {
  *rate = options->Rate ? options->Rate : converted->Rate;
  char text[ERROR_TEXT_CAPACITY];
  size_t bytes = 0;
  if (options->FitGiven) {
    const EncodeOptions encoding = EncodeOptionsOf(options);
    const FitLayout layout = TargetFitLayout(&encoding, converted->Channels);
    if (!FitRate(converted->Frames, converted->Rate, &layout, options->FitBytes, rate, &bytes)) {
      if (converted->Rate < RESAMPLER_MIN_RATE || converted->Rate > RESAMPLER_MAX_RATE)  // its own rate alone
        snprintf(text, sizeof text,
                 "--fit: the data takes %lu bytes at the sound's own rate, %u Hz, more than %lu, and that rate "
                 "cannot be converted (only rates from %u to %u Hz can)",
                 (unsigned long)bytes, *rate, options->FitBytes, RESAMPLER_MIN_RATE, RESAMPLER_MAX_RATE);
      else
        snprintf(text, sizeof text,
                 "--fit: the data does not fit in %lu bytes at any rate; the smallest it takes is %lu bytes, at %u "
                 "Hz",
                 options->FitBytes, (unsigned long)bytes, *rate);
      FileError(err, options->InputPath, text);
      return 0;
    }
  }
  if (*rate != converted->Rate && (converted->Rate < RESAMPLER_MIN_RATE || converted->Rate > RESAMPLER_MAX_RATE)) {
    snprintf(text, sizeof text, "%s: the sound's rate, %u Hz, cannot be converted (only rates from %u to %u Hz can)",
             options->FitGiven ? "--fit" : "--rate", converted->Rate, RESAMPLER_MIN_RATE, RESAMPLER_MAX_RATE);
    FileError(err, options->InputPath, text);
    return 0;
  }
  if (!options->FitGiven && *rate > converted->Rate) WarnUpsampled(err, options->InputPath, *rate, converted->Rate);
  if (options->FitGiven)
    PrintText(err, "%s: --fit: %u Hz%s, %lu bytes of data in %lu\n", CLI_PROGRAM_NAME, *rate,
            *rate == converted->Rate ? " (the sound's own rate)" : "", (unsigned long)bytes, options->FitBytes);
  return 1;
}
