#include "open_status.h"

#include <stdio.h>

#include "riff_id.h"
#include "wav_reader.h"

int OpenStatusText(char *text, int code, const SoundData *sound, DWORD length) {
  const char *message = nullptr;
  if (code == WAVREAD_NOT_RIFF) {
    // The reader has one text for everything that does not start as a RIFF
    // file, which points the user at a header that is not there at all.
    message = length == 0 ? "Error: The file is empty" : "Error: Not a RIFF file";
    // The two forms of WAV file that are not RIFF files are named: the
    // 64-bit one (RF64, and BW64 of broadcasters) and the big-endian one.
    if (length >= 4 && SameRiffId(sound->RiffId, "RF64")) message = "Error: RF64 files are not supported";
    if (length >= 4 && SameRiffId(sound->RiffId, "BW64")) message = "Error: BW64 (RF64) files are not supported";
    if (length >= 4 && SameRiffId(sound->RiffId, "RIFX")) message = "Error: Big-endian RIFX files are not supported";
  } else if (code == WAVREAD_OK && IsSoundValid(sound) &&
             sound->DataSize / FrameBytes(sound) > 0x7FFFFFFFu) {
    // Frames are counted in a LONG: the reader stopped counting there, and
    // the frames beyond could be neither marked nor reached.
    message = "Error: More frames than supported";
  } else if (code == WAVREAD_OK && !IsSoundValid(sound)) {
    // Read without complaint, but there are no frames to mix, draw or play.
    if (sound->nChannels == 0) {
      message = "Error: The file has no channels";
    } else if (sound->wBitsPerSample == 0) {
      message = "Error: The file has no bits per sample";
    } else if (BytesPerSample(sound) == 0) {
      snprintf(text, READ_STATUS_TEXT_CAPACITY, "Error: Samples of %u bits are not supported",
               (unsigned)sound->wBitsPerSample);
      text[READ_STATUS_TEXT_CAPACITY - 1] = '\0';
      return 1;
    } else {
      code = WAVREAD_UNSUPPORTED;
    }
  }
  if (message == nullptr) return ReadStatusText(text, code, sound->wFormatTag);
  snprintf(text, READ_STATUS_TEXT_CAPACITY, "%s", message);
  text[READ_STATUS_TEXT_CAPACITY - 1] = '\0';
  return 1;
}

int TruncationText(char *text, const SoundData *sound) {
  text[0] = '\0';
  const long long frameBytes = FrameBytes(sound);
  // Writers that cannot seek back (a stream, a recorder cut off) leave 0 or
  // 0xFFFFFFFF as the size: "to the end of the file", not a claim.
  const DWORD stated = sound->StatedDataSize;
  if (frameBytes == 0 || stated == 0 || stated == 0xFFFFFFFFu) return 0;
  const long long statedFrames = stated / frameBytes;
  if (statedFrames <= sound->NumSamples) return 0;
  snprintf(text, READ_STATUS_TEXT_CAPACITY,
           "Warning: The file is cut short: %ld of the %lld frames its header states are there",
           (long)sound->NumSamples, statedFrames);
  text[READ_STATUS_TEXT_CAPACITY - 1] = '\0';
  return 1;
}
