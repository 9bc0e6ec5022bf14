/*
 * Mixes a section into a WAV file through one reused block of 1 MiB. BeginStreamedWave fills the
 * record and allocates the block, WriteStreamedWave writes the header and then mixes and writes by
 * turns, and EndStreamedWave frees the block. The record only borrows the section and the strips,
 * so both must outlive the writing.
 */
#include "streamed_wave.h"

#include <string.h>

#include "wav_writer.h"

namespace {

// Bytes of mix per stretch: large enough for the write to cost little per
// byte, small enough to stay in the processor's cache.
const LONG kStretchBytes = 1 << 20;

int WriteAll(HANDLE file, const BYTE *bytes, DWORD count) {
  DWORD written = 0;
  return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

}  // namespace

int BeginStreamedWave(StreamedWave *wave, const SoundData *section, int channels, int bits,
                      const MixStrip strips[MIX_STRIP_COUNT]) {
  // This clears Clipped too, so a caller that wants the count sets it after this call.
  memset(wave, 0, sizeof *wave);
  if (!MixHeaderOf(&wave->Header, section, channels, bits)) return 0;
  const LONG frameBytes = (LONG)(bits / 8 * channels);
  // Whole frames only: 24-bit stereo has frames of 6 bytes, so a stretch is 174762 frames and the
  // block's last 4 bytes stay unused.
  wave->StretchFrames = kStretchBytes / frameBytes;
  wave->Block = (BYTE *)GlobalAlloc(GMEM_FIXED, (SIZE_T)kStretchBytes);
  if (!wave->Block) return 0;
  wave->Section = section;
  wave->Channels = channels;
  wave->Bits = bits;
  wave->Strips = strips;
  wave->Header.SampleData = wave->Block;
  return IsSoundValid(&wave->Header);
}

void EndStreamedWave(StreamedWave *wave) {
  if (wave->Block) GlobalFree(wave->Block);
  wave->Block = nullptr;
}

int WriteStreamedWave(HANDLE file, const StreamedWave *wave) {
  if (!WriteWaveHeaderToHandle(file, &wave->Header)) return 0;
  const SoundData *section = wave->Section;
  const size_t inFrameBytes = (size_t)BytesPerSample(section) * section->nChannels;
  for (LONG first = 0; first < section->NumSamples; first += wave->StretchFrames) {
    SoundData stretch = *section;
    stretch.FileImage = nullptr;
    stretch.SampleData = section->SampleData + (size_t)first * inFrameBytes;
    stretch.NumSamples = section->NumSamples - first < wave->StretchFrames ? section->NumSamples - first
                                                                           : wave->StretchFrames;
    stretch.DataSize = (DWORD)((size_t)stretch.NumSamples * inFrameBytes);
    // The copied markers count in the section's frames, so they are reset to span this stretch.
    stretch.MarkerStart = 0;
    stretch.MarkerEnd = stretch.NumSamples - 1;
    size_t clipped = 0;
    if (!MixChannelsInto(wave->Block, &stretch, wave->Channels, wave->Bits, wave->Strips, &clipped)) return 0;
    if (wave->Clipped) *wave->Clipped += clipped;
    if (!WriteAll(file, wave->Block, (DWORD)stretch.NumSamples * (DWORD)(wave->Bits / 8 * wave->Channels)))
      return 0;
  }
  const BYTE pad = 0;
  // RIFF chunks are padded to an even length: 3 data bytes get one zero byte after them.
  return !(wave->Header.DataSize & 1u) || WriteAll(file, &pad, 1);
}

int WriteStreamedWaveSaved(HANDLE file, LPCSTR, void *wave) {
  return WriteStreamedWave(file, (const StreamedWave *)wave);
}
