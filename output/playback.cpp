#include "playback.h"

#include <mmsystem.h>
#include <string.h>

#include "program_state.h"

// Runs on the wave driver's thread: only tells the waiting thread.
static void CALLBACK WaveOutCallback(HWAVEOUT device, UINT message, DWORD_PTR instance,
                                     DWORD_PTR param1, DWORD_PTR param2) {
  (void)device;
  (void)instance;
  (void)param1;
  (void)param2;
  if (message == WOM_DONE) SetEvent(PlayDoneEvent);
}

int PlaySoundData(HWND window, const SoundData *sound) {
  WAVEFORMATEX format;
  memset(&format, 0, sizeof(format));
  format.wFormatTag = sound->wFormatTag;
  format.nChannels = sound->nChannels;
  format.nSamplesPerSec = sound->nSamplesPerSec;
  format.nAvgBytesPerSec = sound->nSamplesPerSec * sound->nBlockAlign;
  format.nBlockAlign = sound->nBlockAlign;
  format.wBitsPerSample = sound->wBitsPerSample;
  format.cbSize = 0;

  WAVEHDR header;
  memset(&header, 0, sizeof(header));
  int first = SampleOffset(sound, 0, sound->MarkerStart);
  int last = SampleOffset(sound, 0, sound->MarkerEnd);
  header.lpData = (LPSTR)(sound->SampleData + first);
  header.dwBufferLength = (DWORD)(last - first + BytesPerSample(sound) * sound->nChannels);

  ResetEvent(PlayDoneEvent);
  HWAVEOUT device;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, (DWORD_PTR)WaveOutCallback, 0,
                  CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    MessageBoxA(window, "Unable to open WAVE_MAPPER device", "Error", MB_OK);
    return 0;
  }
  waveOutPrepareHeader(device, &header, sizeof(WAVEHDR));
  waveOutWrite(device, &header, sizeof(WAVEHDR));
  WaitForSingleObject(PlayDoneEvent, PLAYBACK_TIME_LIMIT);
  waveOutReset(device);
  // A prepared header must be unprepared before the device closes, or the
  // close is refused and the device stays open.
  waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR));
  waveOutClose(device);
  return 1;
}
