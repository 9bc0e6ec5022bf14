// Sample-rate conversion of a converted section with soxr, at its
// high-quality setting: linear phase, a passband flat to within 0.01 dB up to
// 91% of the lower rate's Nyquist frequency, and its stopband from that
// Nyquist frequency on. The same input gives the same samples on every run
// and in every native build, on any number of threads (the channels of a
// sound are converted side by side, each as it is among the others); the
// Windows build's soxr, compiled for 32-bit x86, may round a few samples
// the other way (by one, in the last bit).
#ifndef QUENDREL_CONVERT_RESAMPLER_H
#define QUENDREL_CONVERT_RESAMPLER_H

#include <stddef.h>

#include "converted_sound.h"
#include "error_text.h"
#include "sample_source.h"

// The rates the resampler converts from and to, in frames per second.
constexpr unsigned RESAMPLER_MIN_RATE = 1000;
constexpr unsigned RESAMPLER_MAX_RATE = 192000;

// Converts in to rate frames per second into out (overwritten, not freed;
// out->Samples a new malloc block, also for no frames). The same rate as
// in's gives a copy, whatever the rate; otherwise both rates are within
// RESAMPLER_MIN_RATE to RESAMPLER_MAX_RATE. 1 on success; 0 with a message
// in error (ERROR_TEXT_CAPACITY characters) when a rate is out of range, the
// record is not a sound or the memory cannot be had, and then out is
// untouched.
int ResampleSound(const ConvertedSound *in, unsigned rate, ConvertedSound *out, char *error);

// ResampleSound with every converted value times gain before it is rounded
// to 16 bits (a gain of 1 gives ResampleSound's samples), and in *clipped
// (when not null) how many values rounded beyond the 16-bit range and were
// held at its ends: the overs that the filter makes between the samples of
// a loud sound. A copy (the same rate) is not scaled and clips nothing.
int ResampleSoundScaled(const ConvertedSound *in, unsigned rate, double gain, ConvertedSound *out,
                        size_t *clipped, char *error);

// Receives the converted frames in order, a piece at a time: frames frames
// of interleaved samples, which it may not keep.
typedef void (*ResampledPieceSink)(const int16_t *samples, size_t frames, void *context);

// 1 when in can be converted to rate: the checks ResampleSoundScaled makes
// before any work, with the same messages in error.
int CanResampleSound(const ConvertedSound *in, unsigned rate, char *error);

// ResampleSoundScaled's samples handed to sink in pieces of pieceFrames
// frames (the last holds the rest; none for no frames) rather than kept
// whole, so that a sound of any length costs a piece of memory: the same
// values, the same *clipped. in's rate must differ from rate. Same returns
// and messages as ResampleSound; on failure sink may have had some pieces.
int ResampleSoundInPieces(const ConvertedSound *in, unsigned rate, double gain, size_t pieceFrames,
                          ResampledPieceSink sink, void *context, size_t *clipped, char *error);

// CanResampleSound's checks for a source.
int CanResampleSource(const SampleSource *in, unsigned rate, char *error);

// ResampleSoundInPieces over a source, read a step of input at a time
// (each frame once, in order), so that the input costs no more memory than
// the output: the same values for the same frames. in's rate must differ
// from rate. A source that cannot be read fails the conversion.
int ResampleSourceInPieces(const SampleSource *in, unsigned rate, double gain, size_t pieceFrames,
                           ResampledPieceSink sink, void *context, size_t *clipped, char *error);

// The highest value (0 or above) and the lowest (0 or below) that the
// conversion of in to rate gives before it is rounded, full scale 1.0: the
// peak that counts for a gain after the rate. Nothing is kept, so a sound of
// any length costs no memory; the conversion runs as ResampleSound runs it,
// so that ResampleSoundScaled gives the same values afterwards. Same returns
// and messages as ResampleSound.
int ResampledExtremes(const ConvertedSound *in, unsigned rate, float *highest, float *lowest, char *error);

// ResampledExtremes over a source whose rate differs from rate, read as
// ResampleSourceInPieces reads it.
int ResampledSourceExtremes(const SampleSource *in, unsigned rate, float *highest, float *lowest, char *error);

// The frames ResampleSound gives for frames frames from fromRate to toRate:
// frames x toRate / fromRate rounded to the nearest whole frame (halves up),
// as soxr gives them; a single frame taken down by more than half gives
// none. Saturates at SIZE_MAX.
size_t ResampledFrames(size_t frames, unsigned fromRate, unsigned toRate);

// The same conversion on interleaved float samples (full scale 1.0) before
// they are rounded to 16 bits: ResampleSound gives exactly these, times
// 32768, rounded to the nearest integer (ties to even) and held to the
// 16-bit range. out holds ResampledFrames(frames, ...) x channels samples.
// Same returns and messages as ResampleSound.
int ResampleFloatSamples(const float *in, size_t frames, int channels, unsigned fromRate,
                         unsigned toRate, float *out, char *error);

#endif
