// The panel's defaults and the checks of the mix and section options.
#include "mix_settings.h"

#include <stdio.h>

namespace {

int Fail(char *error, const char *text) {
  snprintf(error, ERROR_TEXT_CAPACITY, "%s", text);
  return 0;
}

}  // namespace

void PanelDefaults(const SoundData *original, MixSettings *settings) {
  int n = original->nChannels;
  // The panel starts with "8 bit" checked; a file wider than 8 bits leaves
  // that check as it was, so a fresh window always mixes to 8 bits.
  settings->Channels = 1;
  settings->Bits = 8;
  settings->InputGain = 1.0;
  for (int i = 0; i < MIX_STRIP_COUNT; ++i) {
    settings->Strips[i].FaderPos = 100;
    settings->Strips[i].InChannel = i < n ? i : 0;
    settings->Strips[i].OutChannel = 0;
  }
}

int ChooseMixSettings(const SoundData *original, const CliOptions *options, MixSettings *settings,
                      char *error) {
  char message[ERROR_TEXT_CAPACITY];
  int n = original->nChannels;
  PanelDefaults(original, settings);

  if (options->Channels == 2 && n < 2) {
    snprintf(message, sizeof message, "--stereo needs a file of two or more channels; this one has %d", n);
    return Fail(error, message);
  }
  if (options->Channels) settings->Channels = options->Channels;

  // The mixer sizes the mix from the original's data, and the panel offers
  // 16 bits only for originals wider than 8 bits.
  if (options->Bits == 16 && original->wBitsPerSample == 8)
    return Fail(error, "--bits 16 needs a file of more than 8 bits per sample; this one has 8");
  if (options->Bits) settings->Bits = options->Bits;

  for (int i = 0; i < MIX_STRIP_COUNT; ++i) {
    if (!options->FaderGiven[i] && !options->RouteGiven[i]) continue;
    if (i >= n) {
      snprintf(message, sizeof message, "%s %d: strip %d is not in use for a file of %d channel%s",
               options->FaderGiven[i] ? "--fader" : "--route", i, i, n, n == 1 ? "" : "s");
      return Fail(error, message);
    }
    if (options->FaderGiven[i]) settings->Strips[i].FaderPos = options->FaderPos[i];
    if (!options->RouteGiven[i]) continue;
    if (options->RouteIn[i] >= n) {
      snprintf(message, sizeof message,
               "--route %d: input channel %d is not in the file (channels 0 to %d)", i,
               options->RouteIn[i], n - 1);
      return Fail(error, message);
    }
    if (options->RouteOut[i] >= settings->Channels) {
      snprintf(message, sizeof message, "--route %d: mix channel %d is not in a %s mix (%s)", i,
               options->RouteOut[i], settings->Channels == 1 ? "mono" : "stereo",
               settings->Channels == 1 ? "channel 0" : "channels 0 and 1");
      return Fail(error, message);
    }
    settings->Strips[i].InChannel = options->RouteIn[i];
    settings->Strips[i].OutChannel = options->RouteOut[i];
  }
  return 1;
}

int ChooseSection(const SoundData *original, const CliOptions *options, int *first, int *last,
                  char *error) {
  char message[ERROR_TEXT_CAPACITY];
  // After a read the markers span the whole sound: 0 and NumSamples - 1
  // (-1 for a sound without frames, whose section is empty).
  *first = original->MarkerStart;
  *last = original->MarkerEnd;
  if (!options->FirstGiven && !options->LastGiven) return 1;
  int frames = original->NumSamples;
  if (frames <= 0) return Fail(error, "--first and --last need a sound with frames; this one has none");
  if (options->FirstGiven) *first = options->First;
  if (options->LastGiven) *last = options->Last;
  if (*first >= frames || *last >= frames) {
    snprintf(message, sizeof message, "%s %d lies beyond the last frame, %d",
             options->LastGiven && *last >= frames ? "--last" : "--first",
             options->LastGiven && *last >= frames ? *last : *first, frames - 1);
    return Fail(error, message);
  }
  if (*first > *last) {
    snprintf(message, sizeof message, "the section from frame %d to frame %d is empty (--first after --last)",
             *first, *last);
    return Fail(error, message);
  }
  return 1;
}
