// The Quality of an export for a target measured again and again as its
// options change (the window's Export for a Target): what the figure
// depends on, and a measure that keeps what a change leaves alone. The
// section converted to the rate and level is kept while only the encoding
// changes (codec, bits, dither, block, effort), and every figure measured is
// kept for its options, so that a change of what the figure does not
// depend on (the name, the budget, the sign of PCM) or a return to options
// measured before costs nothing. Each figure is MeasureSectionQuality's.
#ifndef QUENDREL_OUTPUT_TARGET_QUALITY_H
#define QUENDREL_OUTPUT_TARGET_QUALITY_H

#include <stddef.h>

#include <atomic>

#include "target_export.h"

// What the figure of frames First to Last of Mix depends on: the settings
// with what their codec does not read left at 0 (PCM's sign, which decodes
// alike, among them).
typedef struct TargetQualityKey {
  const SoundData *Mix;  // the sound the chain takes (TargetChainSection's)
  size_t First, Last;    // its section
  int TrimGiven;
  double TrimDb;         // 0 without a trim
  unsigned Rate;         // 0 keeps the mix's
  int Normalize;
  SoundCodec Codec;
  int Bits;              // PCM's 8 or 16
  int Dither;            // 8-bit PCM's
  int Block;             // IMA ADPCM's, 0 for its default
  int Effort;            // IMA ADPCM's
} TargetQualityKey;

TargetQualityKey QualityKeyOf(const SoundData *mix, size_t first, size_t last, const TargetSettings *settings);
int SameQualityKey(const TargetQualityKey *a, const TargetQualityKey *b);
// 1 when a and b take the same section through the same trim, rate and
// level: their encodings alone may differ.
int SameQualityConversion(const TargetQualityKey *a, const TargetQualityKey *b);

// The figures kept, the most recent last in use.
constexpr int TARGET_QUALITY_FIGURES = 32;
// The largest converted section kept between two measures: about six
// minutes of 44.1 kHz stereo. A longer one is converted again at each
// change of the encoding, as it would not otherwise leave room for Preview
// and OK in a 32-bit program.
constexpr size_t TARGET_QUALITY_KEPT_BYTES = (size_t)64 << 20;

typedef struct TargetQualityFigure {
  TargetQualityKey Key;
  double Snr;
} TargetQualityFigure;

// The figures measured, for their options.
typedef struct TargetQualityFigures {
  TargetQualityFigure Figures[TARGET_QUALITY_FIGURES];
  int Count;  // figures held
  int Next;   // the slot the next figure takes once all are held
} TargetQualityFigures;

// 1 with the figure in *snr when one was kept for key.
int KnownTargetQuality(const TargetQualityFigures *figures, const TargetQualityKey *key, double *snr);
// Keeps snr for key, in place of the oldest once the table is full.
void KeepTargetQuality(TargetQualityFigures *figures, const TargetQualityKey *key, double snr);

// The converted section of the last measure.
typedef struct TargetQualityCache {
  int ConvertedKept;           // 1 when Converted holds the section for ConvertedFor's conversion
  TargetQualityKey ConvertedFor;
  ConvertedSound Converted;    // the section trimmed, at the rate and level (a malloc block)
} TargetQualityCache;

// An empty cache, and its release (the converted section freed).
void InitTargetQualityCache(TargetQualityCache *cache);
void FreeTargetQualityCache(TargetQualityCache *cache);

// The figure for key, whose settings are settings: MeasureSectionQuality's
// of its section, the converted section taken from the cache when it holds
// that conversion, and kept there (up to TARGET_QUALITY_KEPT_BYTES). stop
// as MeasureEncoding reads it: once it is nonzero the measure ends soon
// with 0 (the converted section kept for the next), within a stretch of
// stretchFrames frames of the encoding (0: MeasureEncoding's own, the
// fastest). 1 on success; 0 with the reason in error (ERROR_TEXT_CAPACITY
// characters).
int MeasureTargetQuality(TargetQualityCache *cache, const TargetQualityKey *key, const TargetSettings *settings,
                         const std::atomic<int> *stop, double *snr, char *error, size_t stretchFrames = 0);

#endif
