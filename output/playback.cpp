#include "playback.h"

#include <mmsystem.h>
#include <stdio.h>
#include <string.h>

#include "program_state.h"
#include "wav_reader.h"

namespace {

// Runs on the wave driver's thread: only tells the waiting thread.
void CALLBACK WaveOutCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                              DWORD_PTR param2) {
  (void)device;
  (void)instance;
  (void)param1;
  (void)param2;
  if (message == WOM_DONE) SetEvent(PlayDoneEvent);
}

// "Unable to play the sound", and beneath it the system's text for result.
void ShowPlayError(HWND window, MMRESULT result) {
  char reason[MAXERRORLENGTH] = "";
  if (waveOutGetErrorTextA(result, reason, sizeof reason) != MMSYSERR_NOERROR || reason[0] == '\0')
    snprintf(reason, sizeof reason, "wave output error %u", (unsigned)result);
  reason[sizeof reason - 1] = '\0';
  char text[64 + MAXERRORLENGTH];
  snprintf(text, sizeof text, "Unable to play the sound\n%s", reason);
  text[sizeof text - 1] = '\0';
  MessageBoxA(window, text, "Error", MB_OK);
}

}  // namespace

WaveOutHeaderCall PlaybackPrepareHeader = waveOutPrepareHeader;
WaveOutHeaderCall PlaybackWrite = waveOutWrite;

void PlaybackFormat(const SoundData *sound, WAVEFORMATEXTENSIBLE *format) {
  memset(format, 0, sizeof *format);
  WAVEFORMATEX &plain = format->Format;
  plain.wFormatTag = sound->wFormatTag;
  plain.nChannels = sound->nChannels;
  plain.nSamplesPerSec = sound->nSamplesPerSec;
  plain.nAvgBytesPerSec = sound->nSamplesPerSec * sound->nBlockAlign;
  plain.nBlockAlign = sound->nBlockAlign;
  plain.wBitsPerSample = sound->wBitsPerSample;
  plain.cbSize = 0;
  if (sound->wFormatTag != WAVE_FORMAT_EXTENSIBLE_TAG) return;
  // No device takes the extensible tag without its extension. What plain
  // PCM can say, it says: one or two channels of 8 or 16 bits.
  bool plainWillDo = sound->nChannels <= 2 &&
                     (sound->wBitsPerSample == 8 || sound->wBitsPerSample == 16);
  if (plainWillDo) {
    plain.wFormatTag = WAVE_FORMAT_PCM_TAG;
    return;
  }
  plain.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
  format->Samples.wValidBitsPerSample = sound->ValidBits;
  format->dwChannelMask = sound->ChannelMask;
  format->SubFormat = sound->SubFormat;
}

int PlaybackSection(const SoundData *sound, DWORD *firstByte, DWORD *length) {
  *firstByte = 0;
  *length = 0;
  const long long frameBytes = (long long)BytesPerSample(sound) * sound->nChannels;
  if (sound->SampleData == nullptr || frameBytes == 0) return 0;
  // The device reads straight out of the block: a marker beyond it would
  // have it read memory that is not the sound's. The markers are kept in
  // order and in range by the graph, so this cuts only a record gone wrong,
  // and plays what of the section is really there.
  long long frames = (long long)sound->DataSize / frameBytes;
  if (sound->NumSamples < frames) frames = sound->NumSamples;
  long long first = sound->MarkerStart < 0 ? 0 : sound->MarkerStart;
  long long last = sound->MarkerEnd < frames - 1 ? sound->MarkerEnd : frames - 1;
  if (first > last) return 0;
  *firstByte = (DWORD)(first * frameBytes);
  *length = (DWORD)((last - first + 1) * frameBytes);
  return 1;
}

int StartSoundPlay(HWND window, const SoundData *sound, SoundPlay *play) {
  memset(play, 0, sizeof *play);
  WAVEFORMATEXTENSIBLE format;
  PlaybackFormat(sound, &format);

  DWORD first, length;
  if (!PlaybackSection(sound, &first, &length)) return 1;
  play->Header.lpData = (LPSTR)(sound->SampleData + first);
  play->Header.dwBufferLength = length;

  ResetEvent(PlayDoneEvent);
  HWAVEOUT device;
  if (waveOutOpen(&device, WAVE_MAPPER, &format.Format, (DWORD_PTR)WaveOutCallback, 0,
                  CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    MessageBoxA(window, "Unable to open WAVE_MAPPER device", "Error", MB_OK);
    return 0;
  }
  // A buffer the device does not take never completes: waiting for it
  // would freeze the window for the whole time limit, in silence.
  MMRESULT result = PlaybackPrepareHeader(device, &play->Header, sizeof(WAVEHDR));
  if (result == MMSYSERR_NOERROR) {
    result = PlaybackWrite(device, &play->Header, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR) {
      waveOutReset(device);
      waveOutUnprepareHeader(device, &play->Header, sizeof(WAVEHDR));
    }
  }
  if (result != MMSYSERR_NOERROR) {
    waveOutClose(device);
    ShowPlayError(window, result);
    return 0;
  }
  play->Device = device;
  play->Started = GetTickCount();
  return 1;
}

int IsSoundPlayOver(const SoundPlay *play) {
  if (play->Device == nullptr) return 1;
  return WaitForSingleObject(PlayDoneEvent, 0) == WAIT_OBJECT_0 ||
         GetTickCount() - play->Started >= PLAYBACK_TIME_LIMIT;
}

void StopSoundPlay(SoundPlay *play) {
  if (play->Device == nullptr) return;
  // Reset ends a sound still playing and hands the buffer back.
  waveOutReset(play->Device);
  // A prepared header must be unprepared before the device closes, or the
  // close is refused and the device stays open.
  waveOutUnprepareHeader(play->Device, &play->Header, sizeof(WAVEHDR));
  waveOutClose(play->Device);
  play->Device = nullptr;
}

int PlaySoundData(HWND window, const SoundData *sound) {
  SoundPlay play;
  if (!StartSoundPlay(window, sound, &play)) return 0;
  if (play.Device == nullptr) return 1;
  WaitForSingleObject(PlayDoneEvent, PLAYBACK_TIME_LIMIT);
  StopSoundPlay(&play);
  return 1;
}
