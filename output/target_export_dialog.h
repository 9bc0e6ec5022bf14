// The dialog of "Export for a Target" (resource IDD_TARGET_EXPORT): the
// options of one export of the mix's marked section for a target, a readout
// of what the data will take, Fit and Preview. It edits the
// TargetExportRequest passed as its creation parameter; on OK the request
// holds the choice (checked: a name that is a C identifier, a rate from 1000
// to 192000, a trim level of 0 dBFS or below, a budget of digits); on Cancel
// the caller drops it.
//
// It opens centred over its owner with the focus on the target, and Tab goes
// through its controls in reading order; each option has its access key.
// The readout (IDC_TARGET_READOUT) is counted again from frame counts on each
// change of an option (CountTargetData; the trim's frames counted once for
// each level), with the loop (ExportLoop) or what dropped it; beside it the
// Quality (IDC_TARGET_QUALITY), the SNR of the choice as info --compare
// gives it, measured by converting and encoding the section on a thread of
// the dialog's own (target_quality_worker.h) at each change that touches it,
// the latest change winning; the figure comes back by TDM_QUALITYMEASURED.
// Fit sets the rate to the highest that fits the budget
// (FitRate), or says the smallest size there is. Preview converts and
// encodes the section as OK would, decodes it with the core's decoder and
// plays that at the target's rate through the program's playback (its
// device, time limit and messages): a sound that loops plays up to its
// loop's end, then the loop again and again until the time limit; a second press, or Escape, stops it, and
// the play is stopped when the dialog ends. OK over a budget that the data
// exceeds says by how much and asks before the dialog ends.
#ifndef QUENDREL_OUTPUT_TARGET_EXPORT_DIALOG_H
#define QUENDREL_OUTPUT_TARGET_EXPORT_DIALOG_H

#include <windows.h>

#include "playback.h"
#include "target_export.h"
#include "target_quality_worker.h"

// The rates the rate box lists.
constexpr unsigned TARGET_LISTED_RATES[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
// The level the trim box starts on.
#define TARGET_DEFAULT_TRIM_TEXT "-60"
// Milliseconds between two looks at a preview that plays.
constexpr UINT TARGET_PREVIEW_POLL = 50;
// The dialog's timer of the preview.
constexpr UINT_PTR TARGET_PREVIEW_TIMER = 1;
// The dialog's timer of the Quality's live limit: a figure that is not there
// TARGET_QUALITY_LIVE_LIMIT milliseconds after the change that asked for it
// (a long section's, whose measure costs more than that) shows as
// "Quality: counting..." until it is; the figure before it stays until
// then. A minute of stereo is measured within the limit on a machine of
// many processors.
constexpr UINT_PTR TARGET_QUALITY_TIMER = 2;
constexpr UINT TARGET_QUALITY_LIVE_LIMIT = 200;

// wParam the generation of a measure of the Quality that has ended (the
// dialog's worker posts it), lParam 0. Shows its figure when it is the one
// that the options shown wait for, and ignores it otherwise; returns 0.
constexpr UINT TDM_QUALITYMEASURED = WM_APP + 1;

// "The name must be ...": what the dialog says of a name it refuses.
constexpr char TEXT_TARGET_NAME_RULE[] =
    "The name must be a C identifier: letters, digits and '_', not a digit first, not a C keyword, at most 63 "
    "characters";
constexpr char TEXT_TARGET_RATE_RULE[] = "The rate must be a whole number of hertz from 1000 to 192000";
constexpr char TEXT_TARGET_TRIM_RULE[] =
    "The trim's level must be in dBFS, 0 or below (such as -60, or -40.5 also written -40,5)";
constexpr char TEXT_TARGET_BUDGET_RULE[] = "The budget must be a whole number of bytes or KiB, 1 or more";
constexpr char TEXT_TARGET_CANNOT_CONVERT[] = "Could not convert the sound";
constexpr char TEXT_TARGET_HEADER_IS_C_FILE[] = "The header would be the C file itself: name the C file .c";
// The box that OK shows when the data takes more than the budget: Yes
// exports it all the same, No returns to the dialog.
constexpr char TEXT_TARGET_OVER_BUDGET_CAPTION[] = "Over the Budget";
constexpr char TEXT_TARGET_OVER_BUDGET_QUESTION[] = "Export it all the same?";

typedef struct TargetExportRequest {
  const SoundData *Mix;              // the mix (8 or 16 bits, 1 or 2 channels); its markers give the section
  TargetSettings Settings;           // trim, normalise, rate (0: the mix's) and the encoding
  CTarget Target;                    // generic, avr or arm
  char Name[TARGET_NAME_LONGEST + 1];  // the sound's name
  int WriteHeader;                   // 1: the header beside the C file
  int WriteDecoder;                  // 1: the decoder header beside the C file
  LoopMode Loop;                     // none, the file's loop (the mix's, where it lies) or the whole section
  unsigned long long Budget;         // bytes of data the sound may take; 0: no budget
  // Kept up to date while the dialog is open:
  int SizeKnown;                     // 1 when Size is counted for the options shown
  TargetSize Size;                   // what the data takes for them
  int TrimCounted;                   // 1 when TrimFrames holds the frames kept at TrimDbCounted
  double TrimDbCounted;              // the level they were counted at
  size_t TrimFirst;                  // the first of them, in the section
  size_t TrimFrames;                 // frames the trim keeps
  int QualityKnown;                  // 1 when Quality is measured for the options shown
  double Quality;                    // the SNR in dB of their encoding (MeasureSectionQuality)
  TargetQualityKey QualityFor;       // what Quality was measured for, or is waited for
  unsigned QualityAsked;             // the measure's generation the options shown wait for; 0: none
  TargetQualityWorker *QualityWorker; // the dialog's worker; null (measured at each change) without a thread
  SoundLoop OutputLoop;              // the loop in the frames written, when SizeKnown; none when empty
  char LoopText[SOUND_LOOP_TEXT_CAPACITY]; // what dropped or cut the loop, "" when nothing did
  SoundPlay Play;                    // the preview that plays (Device null when none)
  SoundData PreviewSound;            // the decoded preview, its samples a malloc block
  // An 8-bit mix has lost what the chain keeps: the section is mixed again
  // from the original at 16 bits, with what made the mix, once needed.
  const SoundData *Original;         // the original of the mix; null: the chain takes the mix
  const MixRecipe *Recipe;           // what the mix was made with
  SoundData WideMix;                 // the section mixed again (SampleData null until needed)
} TargetExportRequest;

// The request a new dialog opens on, for mix: the generic target, the name
// "sound", the mix's own rate and bits, unsigned PCM, no trim, normalise or
// dither, no header or decoder file, no budget; the file's loop when it has
// one (as quendrel-cli's target keeps it), else none.
void InitTargetExportRequest(TargetExportRequest *request, const SoundData *mix);

// The sound the chain takes and the section's frames in it: the mix and its
// markers when the mix is 16 bits or no original is given; else the marked
// frames of the original mixed again at 16 bits with the recipe
// (MixSectionAt16), made once into WideMix, frames 0 on. 0 with the text of
// a mix that failed for memory in error (ERROR_TEXT_CAPACITY
// characters).
int TargetChainSection(TargetExportRequest *request, const SoundData **sound, size_t *first, size_t *last,
                       char *error);
// Releases WideMix.
void FreeTargetWideMix(TargetExportRequest *request);

// The record of the dialog that is open (it is modal: one at a time).
extern TargetExportRequest *TargetDialogRequest;

INT_PTR CALLBACK TargetExportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The paths of the files named after the C file at cPath: its extension
// (after the last dot of its file name) replaced by ".h", and by
// "_decoder.h". Each holds capacity characters.
void TargetFilePaths(const char *cPath, char *headerPath, char *decoderPath, int capacity);

// The section's first and last frames: the mix's markers.
void TargetSection(const SoundData *mix, size_t *first, size_t *last);

// The preview of a decoded sound of frames frames of channels channels that
// loops over [loop.Start, loop.End): its frames up to the loop's end, then
// the loop repeated until at least limitFrames frames (or the loop's end,
// when that is later) are there, into a new malloc block (the caller frees
// it); *previewFrames is its length. Null when the memory cannot be had.
int16_t *LoopedPreview(const int16_t *samples, size_t frames, int channels, SoundLoop loop, size_t limitFrames,
                       size_t *previewFrames);

#endif
