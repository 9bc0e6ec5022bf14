// The export of a marked section for a target, as quendrel-cli's c command
// and the window's "Export for a Target" both make it: the section of a mix
// taken through the conversion chain (trim, the target's rate, normalise),
// encoded, and written as the target's C file with its header
// and decoder header. Also what the export will take, counted from frame
// counts alone, for the window's readout and for info.
#ifndef QUENDREL_OUTPUT_TARGET_EXPORT_H
#define QUENDREL_OUTPUT_TARGET_EXPORT_H

#include <stddef.h>

#include "c_names.h"
#include "conversion_chain.h"
#include "encoded_sound.h"
#include "error_text.h"
#include "fit_rate.h"
#include "mixer.h"
#include "safe_save.h"
#include "sample_source.h"
#include "save_chain.h"
#include "sound_data.h"
#include "sound_encoder.h"
#include "sound_loop.h"
#include "target_c_writer.h"

// The settings of one export.
typedef struct TargetSettings {
  int TrimGiven;           // 1: drop the silence at both ends of the section
  double TrimDb;           // its level in dBFS, 0 or below
  int Normalize;           // 1: the peak to full scale, once at the output rate
  unsigned Rate;           // the output's frames per second; 0 keeps the mix's rate
  EncodeOptions Encoding;  // codec, PCM's bits and sign, dither, IMA ADPCM's block
} TargetSettings;

// What the data of an export takes.
typedef struct TargetSize {
  size_t Frames;   // frames after the trim and the rate
  size_t Bytes;    // bytes of encoded data
  double Seconds;  // Frames at the output's rate
} TargetSize;

// The frames of frames first to last (inclusive) of an 8- or 16-bit mix that
// trimming at db dBFS keeps, as the chain trims them: [first + *keepFirst,
// first + *keepFirst + *keepFrames). An 8-bit sample v counts as the 16-bit
// (v - 128) * 256 it is widened to. Reads only up to the first loud frame
// from either end.
void SectionTrimmedRange(const SoundData *mix, size_t first, size_t last, double db, size_t *keepFirst,
                         size_t *keepFrames);

// The loop of an export of frames first to last (inclusive) of the mix,
// numbered as the mix's own, where its file's loop lies: mode's loop (the
// file's, the whole section or none) through the trim, which kept
// keepFrames frames from keepFirst of the section (all of them without a
// trim), and the rate, from the mix's to toRate (0: the mix's). LOOP_KEPT,
// or the fate of what dropped or cut it with its text
// (SOUND_LOOP_TEXT_CAPACITY characters), as quendrel-cli warns of it.
LoopFate ExportLoop(LoopMode mode, const SoundData *mix, size_t first, size_t last, size_t keepFirst,
                    size_t keepFrames, unsigned toRate, SoundLoop *loop, char *text);

// The layout FitRate and FitDataBytes count for an encoding of channels.
FitLayout TargetFitLayout(const EncodeOptions *encoding, int channels);

// What frames frames at fromRate take at rate (0: fromRate) once encoded.
TargetSize CountTargetData(size_t frames, unsigned fromRate, unsigned rate, int channels,
                           const EncodeOptions *encoding);

// The bits a sample of the encoding stores: PCM's 8 or 16, mu-law's 8,
// IMA ADPCM's 4, QOA's 3 (a code; a slice of 20 takes 64 bits).
int StoredSampleBits(const EncodeOptions *encoding);

// The samples that steps after the trim held at full scale.
typedef struct TargetClips {
  size_t Rate;    // the rate conversion's: overs its filter made between a loud sound's samples
  size_t Dither;  // the dither's, narrowing a loud sound to 8 bits
} TargetClips;

// The last steps: the trimmed section (at its own rate) converted to rate
// when it differs and, with normalize, taken to full scale after that
// (ConvertRateAndLevel), then encoded into encoded. The converted samples
// are freed either way. clips (when not null) gets what the steps clipped.
// 0 with the reason in error (ERROR_TEXT_CAPACITY characters) when
// a step fails.
int EncodeForTarget(ConvertedSound *converted, unsigned rate, int normalize, const EncodeOptions *encoding,
                    EncodedSound *encoded, TargetClips *clips, char *error);

// EncodeForTarget from a source of the trimmed section, read a piece at a
// time (ConvertSourceAndEncode): the same bytes and clips.
int EncodeSourceForTarget(const SampleSource *source, unsigned rate, int normalize, const EncodeOptions *encoding,
                          EncodedSound *encoded, TargetClips *clips, char *error);

// The whole conversion of frames first to last (inclusive) of an 8- or
// 16-bit mix of one or two channels: an 8-bit mix is widened to the 16 bits
// the chain takes ((v - 128) * 256, which its 8-bit encoding gives back
// exactly), then TrimSection and EncodeForTarget. 0 with the reason
// in error when a step fails (the chain's, the resampler's and the
// encoder's texts).
int ConvertSectionForTarget(const SoundData *mix, size_t first, size_t last, const TargetSettings *settings,
                            EncodedSound *encoded, char *error);

// That conversion up to the encoder: the section trimmed, converted to the
// rate and taken to full scale, as the encoder is given it (its samples a
// malloc block, the caller's to free). 0 with the reason in error, nothing
// held.
int ConvertSectionBeforeEncoding(const SoundData *mix, size_t first, size_t last, const TargetSettings *settings,
                                 ConvertedSound *converted, char *error);

// The signal-to-noise ratio in dB of that conversion's encoding, decoded,
// against its converted 16-bit sound (after the trim, the rate and the
// gain), as quendrel-cli info --compare measures its row: +infinity when
// they are equal, -infinity for noise over silence. 0 with the reason in
// error when a step fails.
int MeasureSectionQuality(const SoundData *mix, size_t first, size_t last, const TargetSettings *settings,
                          double *snr, char *error);

// Frames first to last (inclusive) of the original mixed with recipe at 16
// bits, as quendrel-cli mixes a section for the chain whatever width it
// writes: the mix the chain takes, where the window's own mix is 8 bits and
// so already rounded. Its frames are numbered from 0 (FreeSoundData releases
// its block). 0 when the block cannot be had, with the bytes it asked for in
// *bytes.
int MixSectionAt16(const SoundData *original, size_t first, size_t last, const MixRecipe *recipe, SoundData *wide,
                   long long *bytes);

// Which file of SaveTargetFiles could not be saved.
enum TargetFileFault {
  TARGET_FILES_SAVED = 0,
  TARGET_FILE_C = 1,        // the C file
  TARGET_FILE_HEADER = 2,   // the header
  TARGET_FILE_DECODER = 3   // the decoder header
};

// Saves the target's C file at cPath, and the header at headerPath and the
// decoder header at decoderPath when they are not null, as one chain of
// safe saves (SaveFileChain): all are written and flushed before any takes
// its place, so that a file that cannot be written leaves every file as it
// was. Returns TARGET_FILES_SAVED, or the file that failed with the
// system's reason in reason (ERROR_TEXT_CAPACITY characters).
int SaveTargetFiles(const char *cPath, const char *headerPath, const char *decoderPath, const EncodedSound *encoded,
                    const TargetCOptions *options, char *reason);

// What the writers of the target's files read, kept by the caller until
// its chain is saved.
typedef struct TargetFiles {
  const EncodedSound *Encoded;
  const TargetCOptions *Options;
} TargetFiles;

// The most files TargetSaveChain gives.
constexpr int TARGET_CHAIN_FILES = 3;

// The target's files as the first links of a chain of saves, for a caller
// that saves more files with them (quendrel-cli's dependency file): the C
// file at cPath, the header and the decoder header, each whose path is not
// null, in this order into files. Returns how many.
int TargetSaveChain(const TargetFiles *target, const char *cPath, const char *headerPath, const char *decoderPath,
                    SaveChainFile *files);

// The longest name a sound takes: what every C99 compiler tells apart.
constexpr size_t TARGET_NAME_LONGEST = C_NAME_LONGEST;

// 1 when text can name a sound of a target's C file: a C identifier of at
// most TARGET_NAME_LONGEST characters that meets none of the names of
// c_names.h (CheckSoundCName, which also says why).
int IsTargetCName(const char *text);

// A level of the trim in dBFS: an optional minus sign, digits and an
// optional decimal part of at most 6 digits each, 0 or below: 1, with the
// level; 0 for any other text.
int ParseTrimLevel(const char *text, double *level);

#endif
