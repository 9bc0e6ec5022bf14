// The thread that measures the Quality of Export for a Target's options off
// the dialog's thread, so that no keystroke waits for it: it measures the
// latest options asked for (MeasureTargetQuality, its cache its own), a
// newer ask stops a measure that runs for older ones and takes the place of
// one that waits, and each figure measured is kept for its options. Once
// an ask's figure has been there 300 ms with nothing asked since, it
// measures the other codecs (IMA ADPCM, QOA, mu-law, 8- and 16-bit PCM) at
// the conversion it keeps, so that a change of the codec alone finds its
// figure known. The dialog hears of a figure through notify, called on the worker's thread
// (where the dialog posts itself a message), and reads it back with
// TargetQualityResult.
#ifndef QUENDREL_OUTPUT_TARGET_QUALITY_WORKER_H
#define QUENDREL_OUTPUT_TARGET_QUALITY_WORKER_H

#include "target_quality.h"

// Called on the worker's thread once the measure of generation (the last
// one an ask was given) has ended, with a figure or a failure; not called
// for a measure stopped by a newer ask, by CancelTargetQuality or by the
// worker's end, nor for one measured ahead that no ask took.
typedef void (*TargetQualityNotify)(void *context, unsigned generation);

typedef struct TargetQualityWorker TargetQualityWorker;

// Starts the thread; null when it cannot be had.
TargetQualityWorker *StartTargetQualityWorker(TargetQualityNotify notify, void *context);

// Stops a measure that runs, waits for the thread (a measure that runs
// ends at its next look at the stop: within one of the encoder's
// stretches, or once the resampler has done) and frees everything.
void StopTargetQualityWorker(TargetQualityWorker *worker);

// Asks for the figure of key, whose settings are settings (the section
// they name must stay as it is until the worker stops). 1 with the figure
// in *snr when it is known already, and then nothing runs; else 0, and the
// measure's generation (never 0) in *generation: the one that runs for the
// same key, or a new one, which stops any other.
int AskTargetQuality(TargetQualityWorker *worker, const TargetQualityKey *key, const TargetSettings *settings,
                     double *snr, unsigned *generation);

// Drops what waits and stops what runs: no figure is wanted.
void CancelTargetQuality(TargetQualityWorker *worker);

// The end of the measure of generation: 1 with its figure in *snr; 0 with
// the reason it failed in error (ERROR_TEXT_CAPACITY characters); -1 when
// generation is not the last measure to end.
int TargetQualityResult(TargetQualityWorker *worker, unsigned generation, double *snr, char *error);

// 1 with the figure in *snr when the figure of key is known (measured for
// an ask or ahead), without asking for it.
int TargetQualityKnown(TargetQualityWorker *worker, const TargetQualityKey *key, double *snr);

// For tests: while held (hold nonzero) no measure starts, nor one ahead, so
// that what a dialog shows meanwhile and which ask wins can be seen at
// leisure; the generation of the measure that runs, 0 when none does.
void HoldTargetQualityWorker(TargetQualityWorker *worker, int hold);
unsigned TargetQualityMeasuring(TargetQualityWorker *worker);

#endif
