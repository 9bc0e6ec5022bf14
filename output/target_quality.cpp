/*
 * Measures the SNR of an export's encoding without repeating what a change of options leaves
 * alone. QualityKeyOf reduces the settings to a key whose unused fields are 0, so that keys can be
 * compared field by field. MeasureTargetQuality takes the converted section from the cache, or
 * converts it, then measures the encoding. It neither reads nor fills the table of figures:
 * looking there first and keeping the result are the caller's part. Nothing here takes a lock, so
 * threads that share a cache or a table must do so themselves.
 */
#include "target_quality.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "codec_comparison.h"

namespace {

void DropConverted(TargetQualityCache *cache) {
  free(cache->Converted.Samples);
  memset(&cache->Converted, 0, sizeof cache->Converted);
  cache->ConvertedKept = 0;
}

}  // namespace

TargetQualityKey QualityKeyOf(const SoundData *mix, size_t first, size_t last, const TargetSettings *settings) {
  TargetQualityKey key;
  memset(&key, 0, sizeof key);
  key.Mix = mix;
  key.First = first;
  key.Last = last;
  key.TrimGiven = settings->TrimGiven ? 1 : 0;
  key.TrimDb = settings->TrimGiven ? settings->TrimDb : 0;
  key.Rate = settings->Rate;
  key.Normalize = settings->Normalize ? 1 : 0;
  const EncodeOptions &encoding = settings->Encoding;
  key.Codec = encoding.Codec;
  if (encoding.Codec == SOUND_CODEC_PCM) {
    key.Bits = encoding.Bits;
    // Dither at 16 bits leaves the key as it was, so switching it there asks for no new measure.
    key.Dither = encoding.Bits == 8 && encoding.Dither ? 1 : 0;
  }
  if (encoding.Codec == SOUND_CODEC_IMA_ADPCM) {
    key.Block = encoding.Block ? encoding.Block : IMA_ADPCM_DEFAULT_BLOCK;
    key.Effort = encoding.Effort;
  }
  return key;
}

int SameQualityConversion(const TargetQualityKey *a, const TargetQualityKey *b) {
  return a->Mix == b->Mix && a->First == b->First && a->Last == b->Last && a->TrimGiven == b->TrimGiven &&
         a->TrimDb == b->TrimDb && a->Rate == b->Rate && a->Normalize == b->Normalize;
}

int SameQualityKey(const TargetQualityKey *a, const TargetQualityKey *b) {
  return SameQualityConversion(a, b) && a->Codec == b->Codec && a->Bits == b->Bits && a->Dither == b->Dither &&
         a->Block == b->Block && a->Effort == b->Effort;
}

void InitTargetQualityCache(TargetQualityCache *cache) { memset(cache, 0, sizeof *cache); }

void FreeTargetQualityCache(TargetQualityCache *cache) {
  DropConverted(cache);
  memset(cache, 0, sizeof *cache);
}

int KnownTargetQuality(const TargetQualityFigures *figures, const TargetQualityKey *key, double *snr) {
  for (int i = 0; i < figures->Count; ++i)
    if (SameQualityKey(&figures->Figures[i].Key, key)) {
      *snr = figures->Figures[i].Snr;
      return 1;
    }
  return 0;
}

void KeepTargetQuality(TargetQualityFigures *figures, const TargetQualityKey *key, double snr) {
  int slot = figures->Count;
  if (figures->Count < TARGET_QUALITY_FIGURES) ++figures->Count;
  else slot = figures->Next++ % TARGET_QUALITY_FIGURES;
  figures->Figures[slot].Key = *key;
  figures->Figures[slot].Snr = snr;
}

int MeasureTargetQuality(TargetQualityCache *cache, const TargetQualityKey *key, const TargetSettings *settings,
                         const std::atomic<int> *stop, double *snr, char *error, size_t stretchFrames) {
  if (stop && stop->load()) {
    snprintf(error, ERROR_TEXT_CAPACITY, "the measure was stopped");
    return 0;
  }
  // Freed before the new conversion is made, so that two converted sections are not held at once.
  if (cache->ConvertedKept && !SameQualityConversion(&cache->ConvertedFor, key)) DropConverted(cache);
  if (!cache->ConvertedKept) {
    if (!ConvertSectionBeforeEncoding(key->Mix, key->First, key->Last, settings, &cache->Converted, error)) return 0;
    cache->ConvertedKept = 1;
    // The whole key is stored, but only its conversion part is compared later; its codec fields
    // may be those of an earlier measure.
    cache->ConvertedFor = *key;
  }
  CodecComparisonRow row;
  const int ok = MeasureEncoding(&cache->Converted, &settings->Encoding, &row, error, stop, stretchFrames);
  const size_t bytes = cache->Converted.Frames * (size_t)cache->Converted.Channels * sizeof(int16_t);
  // Comes before the return on failure, so that a stopped measure keeps to the limit too.
  if (bytes > TARGET_QUALITY_KEPT_BYTES) DropConverted(cache);
  if (!ok) return 0;
  *snr = row.SnrDb;
  return 1;
}
