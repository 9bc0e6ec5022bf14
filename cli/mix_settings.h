// The mix and the section the command line asks for, checked against the
// file that was read: the mixer panel's settings right after opening the
// file, changed only as far as the panel's controls would allow.
#ifndef QUENDREL_CLI_MIX_SETTINGS_H
#define QUENDREL_CLI_MIX_SETTINGS_H

#include "cli_options.h"
#include "mixer.h"
#include "sound_data.h"

typedef struct MixSettings {
  int Channels;                      // 1 or 2
  int Bits;                          // 8 or 16
  MixStrip Strips[MIX_STRIP_COUNT];  // as GetMixStrips would read them
  double InputGain;                  // the gain the input was widened with: 1, or below for floats with overs
                                     // under --normalize (trimming's level follows it)
} MixSettings;

// What a freshly started window's panel holds after opening the original:
// mono, 8 bits, every fader at 100, strip i < n reading channel i into mix
// channel 0, the strips from n on at channel 0 and 0.
void PanelDefaults(const SoundData *original, MixSettings *settings);

// The defaults with the options applied. 0, with the reason in the error
// text (ERROR_TEXT_CAPACITY characters), when an option asks for something
// the panel would not let the user set for this file.
int ChooseMixSettings(const SoundData *original, const CliOptions *options, MixSettings *settings,
                      char *error);

// The marked section, as the markers would be: the whole sound unless
// --first or --last say otherwise. 0 and the reason when they do not fit.
int ChooseSection(const SoundData *original, const CliOptions *options, int *first, int *last,
                  char *error);

#endif
