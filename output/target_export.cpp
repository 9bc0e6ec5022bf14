/*
 * Turns a section of a mix into sound data encoded for a target and saves it as a C source, a
 * header and a decoder. A section is named by its first and last frames, both included; a last of
 * (size_t)-1, or one before first, means an empty section. Conversion trims the section, changes
 * its rate and level, then encodes it, and the quality measurement takes the same path up to the
 * encoding. The encoded sound and its options then travel to the file writers as the context of a
 * save chain.
 */
#include "target_export.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "codec_comparison.h"
#include "decoder_header.h"
#include "rate_encoding.h"
#include "resampler.h"
#include "safe_save.h"

namespace {

// The 16-bit value of sample c of a frame of an 8- or 16-bit mix.
int WideSample(const SoundData *mix, size_t frame, int c) {
  const BYTE *bytes = mix->SampleData;
  // Bytes of an 8-bit mix are unsigned with silence at 128, so 128 gives 0, 0 gives -32768 and 255
  // gives 32512.
  if (mix->wBitsPerSample == 8) return ((int)bytes[frame * mix->nChannels + c] - 128) * 256;
  // The two bytes are joined low byte first, whatever the machine's own order, and the cast to
  // int16_t restores the sign.
  const size_t at = (frame * mix->nChannels + c) * 2;
  return (int16_t)(uint16_t)(bytes[at] | bytes[at + 1] << 8);
}

// The context must be the TargetFiles that TargetSaveChain put into the chain entry; the other two
// writers rely on the same.
int WriteCFile(HANDLE file, const char *path, void *context) {
  const TargetFiles *target = (const TargetFiles *)context;
  return WriteTargetCSourceToHandle(file, path, target->Encoded, target->Options);
}

int WriteHeaderFile(HANDLE file, const char *path, void *context) {
  const TargetFiles *target = (const TargetFiles *)context;
  return WriteTargetCHeaderToHandle(file, path, target->Encoded, target->Options);
}

int WriteDecoderFile(HANDLE file, const char *path, void *context) {
  const TargetFiles *target = (const TargetFiles *)context;
  return WriteDecoderHeaderToHandle(file, path, target->Options->Target);
}

}  // namespace

// Gives the part of a section left after trimming silence from both ends. keepFirst counts from
// the section's start, not the mix's: for a section at frame 1000 whose first 20 frames are silent
// it is 20.
void SectionTrimmedRange(const SoundData *mix, size_t first, size_t last, double db, size_t *keepFirst,
                         size_t *keepFrames) {
  // The test for (size_t)-1 must come before the subtraction: with first at 100 the difference
  // would otherwise be a huge frame count. Frames 100 to 199 give 100.
  const size_t frames = last == (size_t)-1 || last < first ? 0 : last - first + 1;
  const int channels = mix->nChannels;
  if (mix->wBitsPerSample == 16) {
    // The mix's bytes are its samples on a little-endian machine.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    TrimmedRange((const int16_t *)(const void *)mix->SampleData + first * channels, frames, channels, db, keepFirst,
                 keepFrames);
    return;
#endif
  }
  // As TrimmedRange: silent while every channel stays below the threshold.
  const double threshold = SilenceThreshold(db);
  // One channel at or above the threshold is enough to keep the frame, so a stereo sound is not
  // cut while either side still plays.
  auto silent = [&](size_t frame) {
    for (int c = 0; c < channels; ++c)
      if (fabs((double)WideSample(mix, first + frame, c)) >= threshold) return false;
    return true;
  };
  size_t begin = 0;
  while (begin < frames && silent(begin)) ++begin;
  // The backward search stops at begin, so a wholly silent section ends with begin equal to frames
  // and keepFrames 0, and no frame is tested below begin.
  size_t end = frames;
  while (end > begin && silent(end - 1)) --end;
  *keepFirst = begin;
  *keepFrames = end - begin;
}

// Mixes a section to 16 bits through the recipe's strips. On 1 the caller owns wide and must free
// it; on 0 it has been freed here. bytes is set in either case.
int MixSectionAt16(const SoundData *original, size_t first, size_t last, const MixRecipe *recipe, SoundData *wide,
                   long long *bytes) {
  // This copy is only a view: its samples still belong to original, so it must not be freed.
  SoundData section = *original;
  section.FileImage = nullptr;
  const size_t frames = last == (size_t)-1 || last < first ? 0 : last - first + 1;
  const size_t frameBytes = (size_t)BytesPerSample(original) * original->nChannels;
  // With 4 bytes a frame, a section from frame 100 starts 400 bytes in. An empty section leaves
  // the pointer alone, as first may then lie outside the data.
  if (frames > 0) section.SampleData = original->SampleData + first * frameBytes;
  section.NumSamples = (LONG)frames;
  section.DataSize = (DWORD)(frames * frameBytes);
  section.MarkerStart = 0;
  section.MarkerEnd = section.NumSamples - 1;
  memset(wide, 0, sizeof *wide);
  *bytes = MixBlockBytes(&section, recipe->Channels, 16);
  if (MixChannels(nullptr, wide, &section, recipe->Channels, 16, recipe->Strips) && IsSoundValid(wide)) return 1;
  FreeSoundData(wide);
  return 0;
}

FitLayout TargetFitLayout(const EncodeOptions *encoding, int channels) {
  FitLayout layout;
  layout.Codec = encoding->Codec;
  layout.Channels = channels;
  layout.Bits = encoding->Bits;
  // A block of 0 in the options stands for the default IMA ADPCM block size.
  layout.Block = encoding->Block ? encoding->Block : IMA_ADPCM_DEFAULT_BLOCK;
  return layout;
}

TargetSize CountTargetData(size_t frames, unsigned fromRate, unsigned rate, int channels,
                           const EncodeOptions *encoding) {
  // A rate of 0 means the sound keeps its own.
  if (rate == 0) rate = fromRate;
  const FitLayout layout = TargetFitLayout(encoding, channels);
  TargetSize size;
  size.Frames = rate == fromRate ? frames : ResampledFrames(frames, fromRate, rate);
  size.Bytes = FitDataBytes(frames, fromRate, rate, &layout);
  size.Seconds = rate ? (double)size.Frames / rate : 0.0;
  return size;
}

int StoredSampleBits(const EncodeOptions *encoding) {
  if (encoding->Codec == SOUND_CODEC_ULAW) return 8;
  if (encoding->Codec == SOUND_CODEC_IMA_ADPCM) return 4;
  if (encoding->Codec == SOUND_CODEC_QOA) return 3;
  return encoding->Bits;
}

// Carries a loop through the export in the order the sound itself goes: chosen in the section,
// fitted to the trimmed range, then moved to the target rate. A step that loses the loop ends the
// work, and its fate and text are the answer.
LoopFate ExportLoop(LoopMode mode, const SoundData *mix, size_t first, size_t last, size_t keepFirst,
                    size_t keepFrames, unsigned toRate, SoundLoop *loop, char *text) {
  const LoopChoice choice = {mode, 0, 0};
  LoopFate fate = SectionLoop(&choice, mix, first, last, loop, text);
  if (fate != LOOP_KEPT) return fate;
  fate = TrimmedLoop(loop, mode == LOOP_SECTION, keepFirst, keepFrames, text);
  if (fate != LOOP_KEPT && fate != LOOP_CUT) return fate;
  // The rate step writes to its own buffer, so that a loop cut by the trimming but kept by the
  // rate change still returns LOOP_CUT with the text explaining the cut.
  char rateText[SOUND_LOOP_TEXT_CAPACITY];
  const LoopFate rated = RatedLoop(loop, mix->nSamplesPerSec, toRate, rateText);
  if (rated == LOOP_KEPT) return fate;
  snprintf(text, SOUND_LOOP_TEXT_CAPACITY, "%s", rateText);
  return rated;
}

// Takes over the converted samples: they are freed whether or not the encoding succeeds, and the
// pointer is cleared so the caller cannot free them twice. clips may be null.
int EncodeForTarget(ConvertedSound *converted, unsigned rate, int normalize, const EncodeOptions *encoding,
                    EncodedSound *encoded, TargetClips *clips, char *error) {
  memset(encoded, 0, sizeof *encoded);
  TargetClips counted = {0, 0};
  int ok = ConvertRateAndEncode(converted, rate, normalize, encoding, encoded, &counted.Rate, &counted.Dither, error);
  if (clips) *clips = counted;
  free(converted->Samples);
  converted->Samples = nullptr;
  return ok;
}

int EncodeSourceForTarget(const SampleSource *source, unsigned rate, int normalize, const EncodeOptions *encoding,
                          EncodedSound *encoded, TargetClips *clips, char *error) {
  TargetClips counted = {0, 0};
  const int ok =
      ConvertSourceAndEncode(source, rate, normalize, encoding, encoded, &counted.Rate, &counted.Dither, error);
  if (clips) *clips = counted;
  return ok;
}

namespace {

// The section of an 8- or 16-bit mix as the 16-bit source the chain takes
// (an 8-bit mix widened as it is read), trimmed, at the mix's rate, and the
// rate it is to be converted to. 0 with the reason in error (the chain's
// texts).
int TrimmedSourceForTarget(const SoundData *mix, size_t first, size_t last, const TargetSettings *settings,
                           SampleSource *source, unsigned *rate, char *error) {
  error[0] = '\0';
  if ((mix->wBitsPerSample != 8 && mix->wBitsPerSample != 16) || mix->nChannels < 1 || mix->nChannels > 2 ||
      !mix->SampleData) {
    snprintf(error, ERROR_TEXT_CAPACITY, "the conversion needs a 16-bit mix of one or two channels");
    return 0;
  }
  const size_t mixFrames = mix->NumSamples > 0 ? (size_t)mix->NumSamples : 0;
  const size_t frames = last == (size_t)-1 || last < first ? 0 : last - first + 1;
  // Checking last alone is enough, since a section with frames has first no greater than last.
  if (frames > 0 && last >= mixFrames) {
    snprintf(error, ERROR_TEXT_CAPACITY, "the section runs past the end of the mix");
    return 0;
  }
  *source = SourceOfMix(mix, frames > 0 ? first : 0, frames);
  ChainOptions chain;
  chain.TrimGiven = settings->TrimGiven;
  chain.TrimDb = settings->TrimDb;
  chain.Normalize = settings->Normalize;
  chain.Rate = settings->Rate;
  size_t keepFirst = 0, keepFrames = 0;
  if (!TrimSource(source, &chain, &keepFirst, &keepFrames, error)) return 0;
  *rate = settings->Rate ? settings->Rate : source->Rate;
  // The resampler's limits matter only when the rate changes; a sound that keeps an unusual rate
  // passes.
  if (*rate != source->Rate && (source->Rate < RESAMPLER_MIN_RATE || source->Rate > RESAMPLER_MAX_RATE)) {
    snprintf(error, ERROR_TEXT_CAPACITY,
             "the sound's rate, %u Hz, cannot be converted (only rates from %u to %u Hz can)", source->Rate,
             RESAMPLER_MIN_RATE, RESAMPLER_MAX_RATE);
    return 0;
  }
  return 1;
}

}  // namespace

int ConvertSectionForTarget(const SoundData *mix, size_t first, size_t last, const TargetSettings *settings,
                            EncodedSound *encoded, char *error) {
  memset(encoded, 0, sizeof *encoded);
  SampleSource source;
  unsigned rate = 0;
  if (!TrimmedSourceForTarget(mix, first, last, settings, &source, &rate, error)) return 0;
  return EncodeSourceForTarget(&source, rate, settings->Normalize, &settings->Encoding, encoded, nullptr, error);
}

// On 1 the caller must release converted->Samples with free.
int ConvertSectionBeforeEncoding(const SoundData *mix, size_t first, size_t last, const TargetSettings *settings,
                                 ConvertedSound *converted, char *error) {
  memset(converted, 0, sizeof *converted);
  SampleSource source;
  unsigned rate = 0;
  if (!TrimmedSourceForTarget(mix, first, last, settings, &source, &rate, error) ||
      !ReadWholeSource(&source, converted, error))
    return 0;
  if (ConvertRateAndLevel(converted, rate, settings->Normalize, nullptr, error)) return 1;
  free(converted->Samples);
  memset(converted, 0, sizeof *converted);
  return 0;
}

int MeasureSectionQuality(const SoundData *mix, size_t first, size_t last, const TargetSettings *settings,
                          double *snr, char *error) {
  ConvertedSound converted;
  if (!ConvertSectionBeforeEncoding(mix, first, last, settings, &converted, error)) return 0;
  CodecComparisonRow row;
  // snr is written only on success, so a failed measurement leaves the caller's value as it was.
  int ok = MeasureEncoding(&converted, &settings->Encoding, &row, error);
  free(converted.Samples);
  if (ok) *snr = row.SnrDb;
  return ok;
}

// Fills files in the order C source, header, decoder, skipping null paths, and returns how many
// were filled. The entries point at target, which must outlive the chain's use.
int TargetSaveChain(const TargetFiles *target, const char *cPath, const char *headerPath, const char *decoderPath,
                    SaveChainFile *files) {
  int count = 0;
  if (cPath) files[count++] = SaveChainFile{cPath, WriteCFile, (void *)target};
  if (headerPath) files[count++] = SaveChainFile{headerPath, WriteHeaderFile, (void *)target};
  if (decoderPath) files[count++] = SaveChainFile{decoderPath, WriteDecoderFile, (void *)target};
  return count;
}

int SaveTargetFiles(const char *cPath, const char *headerPath, const char *decoderPath, const EncodedSound *encoded,
                    const TargetCOptions *options, char *reason) {
  const TargetFiles target = {encoded, options};
  SaveChainFile files[TARGET_CHAIN_FILES];
  const int count = TargetSaveChain(&target, cPath, headerPath, decoderPath, files);
  const int failed = SaveFileChain(files, count, SAVE_CHAIN_REPLACE, reason);
  if (failed == count) return TARGET_FILES_SAVED;
  // The failed entry is recognised by its writer, not its index, because skipped paths shift the
  // entries: without a C path the header is entry 0.
  if (files[failed].Writer == WriteHeaderFile) return TARGET_FILE_HEADER;
  if (files[failed].Writer == WriteDecoderFile) return TARGET_FILE_DECODER;
  return TARGET_FILE_C;
}

// Reads a trim level of zero or below, such as "-48.5" or "0". The whole text must match, so "48",
// ".5", "-5." and "-3 dB" are refused, and level is set only on success.
int ParseTrimLevel(const char *text, double *level) {
  const char *p = text;
  int negative = *p == '-';
  if (negative) ++p;
  if (*p < '0' || *p > '9') return 0;
  double value = 0;
  int digits = 0;
  // At most six digits are taken on each side of the point, leading zeros included.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (++digits <= 6) value = value * 10 + (*p - '0');
    else return 0;
  if (*p == '.') {
    ++p;
    if (*p < '0' || *p > '9') return 0;
    double scale = 0.1;
    // Each digit weighs a tenth of the one before: in "-48.25" the 2 adds 0.2 and the 5 adds 0.05
    // to 48, and the sign is applied last.
    for (digits = 0; *p >= '0' && *p <= '9'; ++p, scale /= 10)
      if (++digits <= 6) value += (*p - '0') * scale;
      else return 0;
  }
  if (*p) return 0;
  if (!negative && value > 0) return 0;
  *level = negative ? -value : value;
  return 1;
}

int IsTargetCName(const char *text) {
  char message[ERROR_TEXT_CAPACITY];
  return CheckSoundCName(text, C_NAME_SOUND, message);
}
