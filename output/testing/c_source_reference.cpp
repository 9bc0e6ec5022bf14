/*
 * Prints the marked section of a sound as C source text. ReferenceWriteCSource writes the banner,
 * then chooses one array holding the channels in turn or one array per channel, and WriteArray
 * prints the elements. Both gather the result of each fprintf in a flag and carry on after a
 * failure, so the return value is known only at the end.
 */
#include "c_source_reference.h"

namespace {

int WriteArray(FILE *file, const SoundData *sound, int channel, int everyChannel, int bits,
               int isSigned) {
  const int channels = sound->nChannels;
  // Both markers are inclusive, so markers 10 and 12 give 3 frames, or 6 elements when stereo is
  // interleaved. A count of 0 would print nothing, not even the closing brace, so the caller
  // handles empty sections itself.
  const long count = (sound->MarkerEnd - sound->MarkerStart + 1) * (everyChannel ? channels : 1);
  int ok = 1;
  long lineFirst = 0;
  int onLine = 0;
  for (long i = 0; i < count; ++i) {
    // With two channels interleaved, element 5 is frame 2 after the start marker, channel 1.
    int frame = sound->MarkerStart + (int)(everyChannel ? i / channels : i);
    int ch = everyChannel ? (int)(i % channels) : channel;
    int value = ExportValue(GetSample(sound, ch, frame), bits, isSigned);
    ok &= fprintf(file, i + 1 < count ? "%3d, " : "%3d};", value) > 0;
    // A row ends after 8 values or at the last one. Its trailing comment gives element indices
    // from 0, not frame numbers: 10 elements give 0-7 and 8-9.
    if (++onLine == 8 || i + 1 == count) {
      ok &= fprintf(file, "// %ld-%ld\r\n", lineFirst, i) > 0;
      lineFirst = i + 1;
      onLine = 0;
    }
  }
  return ok;
}

}  // namespace

int ReferenceWriteCSource(FILE *file, const char *fileName, const char *dateText,
                          const SoundData *sound, const ExportOptions *options) {
  // The banner's channel count and the sample width come from this record, while markers, samples
  // and array layout come from sound.
  const SoundData *described = options->Sound ? options->Sound : sound;
  const int frames = sound->MarkerEnd - sound->MarkerStart + 1;
  const int channels = sound->nChannels;
  const int bits = described->wBitsPerSample;
  int ok = fprintf(file,
                   "/**********************************************************************\r\n"
                   "* Written by Quendrel\r\n"
                   "* Date:\t\t\t\t%s\r\n"
                   "* FileName:\t\t\t%s\r\n"
                   "* Interleaved:\t\t%s\r\n"
                   "* Signed:\t\t\t%s\r\n"
                   "* No. of channels:\t%d\r\n"
                   "* No. of samples:\t%d\r\n"
                   "* Bits/Sample:\t\t%d\r\n"
                   "**********************************************************************/\r\n"
                   "\r\n",
                   dateText, fileName, options->Interleaved ? "Yes" : "No",
                   options->Signed ? "Yes" : "No", described->nChannels, frames, bits) > 0;
  // Mono gets a single array whatever the Interleaved option says.
  const int separate = channels >= 2 && !options->Interleaved;
  if (frames == 0) {
    ok &= fprintf(file, "#define NUM_ELEMENTS 0\r\n\r\n") > 0;
    // Standard C has no zero-length arrays, so an empty section still declares one element while
    // NUM_ELEMENTS stays 0.
    if (!separate) return ok & (fprintf(file, "BYTE data[1] = {0};// no samples\r\n") > 0);
    for (int k = 0; k < channels; ++k)
      ok &= fprintf(file, "BYTE data%d[1] = {0};// no samples\r\n\r\n", k) > 0;
    return ok;
  }
  if (!separate) {
    ok &= fprintf(file, "#define NUM_ELEMENTS %d\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n",
                  frames * channels) > 0;
    // With everyChannel set, the channel argument 0 is ignored.
    return ok & WriteArray(file, sound, 0, 1, bits, options->Signed != 0);
  }
  ok &= fprintf(file, "#define NUM_ELEMENTS %d\r\n\r\n", frames) > 0;
  for (int k = 0; k < channels; ++k) {
    ok &= fprintf(file, "BYTE data%d[NUM_ELEMENTS] = {\r\n", k) > 0;
    ok &= WriteArray(file, sound, k, 0, bits, options->Signed != 0);
    ok &= fprintf(file, "\r\n") > 0;
  }
  return ok;
}
