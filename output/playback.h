// Playing the marked section of a sound on the default wave output device.
#ifndef QUENDREL_OUTPUT_PLAYBACK_H
#define QUENDREL_OUTPUT_PLAYBACK_H

#include <windows.h>

#include "sound_data.h"

// Longest wait for one playback, in milliseconds.
#define PLAYBACK_TIME_LIMIT 10000

// Plays MarkerStart to MarkerEnd of a valid sound and returns when it has
// finished or after PLAYBACK_TIME_LIMIT: 1. When the device does not open,
// shows "Unable to open WAVE_MAPPER device" (owned by window) and returns 0.
int PlaySoundData(HWND window, const SoundData *sound);

#endif
