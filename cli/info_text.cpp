// The info command's lines.
#include "info_text.h"

#include "wav_reader.h"

void PrintSoundInfo(FILE *out, const SoundData *sound) {
  // Unsigned fields are printed unsigned: the window's "%d" would show a
  // data size of 2 GiB or more as a negative number.
  fprintf(out, "Data size %lu\n", (unsigned long)sound->DataSize);
  if (sound->wFormatTag == WAVE_FORMAT_EXTENSIBLE_TAG && sound->ExtIsPcm == 1) {
    fprintf(out, "Extended PCM format\n");
  } else if (sound->wFormatTag == WAVE_FORMAT_EXTENSIBLE_TAG) {
    // The reader refuses these files; the sub-format's first field is the
    // format code that the sub-format stands for.
    fprintf(out, "Unsupported extended format %lu\n", (unsigned long)sound->SubFormat.Data1);
  } else {
    char name[256];
    FormatTagName(name, sound->wFormatTag);
    fprintf(out, "Format %u (%s)\n", (unsigned)sound->wFormatTag, name);
  }
  fprintf(out, "Num channels %u\n", (unsigned)sound->nChannels);
  fprintf(out, "Samples per sec %lu\n", (unsigned long)sound->nSamplesPerSec);
  fprintf(out, "Ave bytes per sec %lu\n", (unsigned long)sound->nAvgBytesPerSec);
  fprintf(out, "Block align %u\n", (unsigned)sound->nBlockAlign);
  if (sound->wFormatTag == WAVE_FORMAT_EXTENSIBLE_TAG)
    fprintf(out, "Bits per sample %u, container size %u\n", (unsigned)sound->ValidBits,
            (unsigned)sound->wBitsPerSample);
  else
    fprintf(out, "Bits per sample %u\n", (unsigned)sound->wBitsPerSample);
  fprintf(out, "Data offset %ld\n", (long)sound->DataOffset);
  fprintf(out, "No. Samples %ld\n", (long)sound->NumSamples);
  if (sound->LoopFound)
    fprintf(out, "Loop: %lu to %lu%s\n", (unsigned long)sound->LoopFirst, (unsigned long)sound->LoopLast,
            HasLoopWithinSound(sound) ? "" : " (past the last frame: not used)");
}
