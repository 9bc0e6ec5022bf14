// Playing the marked section of a sound on the default wave output device.
#ifndef QUENDREL_OUTPUT_PLAYBACK_H
#define QUENDREL_OUTPUT_PLAYBACK_H

#include <windows.h>
#include <mmreg.h>
#include <mmsystem.h>

#include "sound_data.h"

// Longest wait for one playback, in milliseconds.
constexpr DWORD PLAYBACK_TIME_LIMIT = 10000;

// The format the device is offered for a sound. A plain PCM sound, and an
// extensible one of one or two channels of 8 or 16 bits (every mix is one),
// go as plain PCM with cbSize 0; other extensible sounds as a whole
// WAVEFORMATEXTENSIBLE with cbSize 22 and the record's valid bits, channel
// mask and sub-format. The byte rate is worked out from the rate and the
// block align, not taken from the record.
void PlaybackFormat(const SoundData *sound, WAVEFORMATEXTENSIBLE *format);

// The bytes of the marked section that lie in the sample block: the frames
// MarkerStart to MarkerEnd, cut to the frames the block holds (NumSamples,
// and no more than DataSize bytes give). 0 when none of them does (markers
// in reverse order, a section wholly outside the sound, a sound without
// frames); else 1, with the offset of its first byte and its length.
int PlaybackSection(const SoundData *sound, DWORD *firstByte, DWORD *length);

// Plays the marked section of a valid sound (as PlaybackSection cuts it)
// and returns when it has finished or after PLAYBACK_TIME_LIMIT: 1. A
// section with no frame in the sound plays nothing and leaves the device
// alone: 1. When the device does not open, shows "Unable to open
// WAVE_MAPPER device" (owned by window) and returns 0. When it opens but
// does not take the buffer (preparing or writing it fails), the play ends
// there, the device is closed, "Unable to play the sound" and the system's
// reason beneath it are shown, and the result is 0.
int PlaySoundData(HWND window, const SoundData *sound);

// A play that goes on while its caller runs its message loop (the target
// export dialog's Preview): the same device, buffer, time limit and messages
// as PlaySoundData, stopped by the caller.
typedef struct SoundPlay {
  HWAVEOUT Device;  // the open device; null when nothing plays
  WAVEHDR Header;   // the one buffer, over the sound's samples
  DWORD Started;    // GetTickCount when the buffer was written
} SoundPlay;

// Starts playing the marked section of a valid sound as PlaySoundData does
// and returns at once: 1 (Device null when the section has no frame in the
// sound). On the failures of PlaySoundData, its messages, the device closed
// and 0. The sound's samples must stay until StopSoundPlay.
int StartSoundPlay(HWND window, const SoundData *sound, SoundPlay *play);
// 1 when the play has ended: the device is done with the buffer, or
// PLAYBACK_TIME_LIMIT has passed, or nothing plays.
int IsSoundPlayOver(const SoundPlay *play);
// Stops the play (a sound still playing ends there) and closes the device;
// nothing when nothing plays.
void StopSoundPlay(SoundPlay *play);

// The calls that hand the buffer to the device: waveOutPrepareHeader and
// waveOutWrite; tests put failing ones here.
typedef MMRESULT(WINAPI *WaveOutHeaderCall)(HWAVEOUT device, LPWAVEHDR header, UINT size);
extern WaveOutHeaderCall PlaybackPrepareHeader;
extern WaveOutHeaderCall PlaybackWrite;

#endif
