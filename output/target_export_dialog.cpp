/*
 * Runs the dialog that sets up an export of the marked section, shows live what it will take and
 * how good it will sound, and plays a preview. Nearly every change of a control goes through
 * Update, which reads the controls back into the shared TargetExportRequest, counts the size from
 * frame counts and then asks for the quality figure. That figure is measured on a worker thread,
 * which answers with a posted message carrying a generation number, so an answer to older options
 * can be told apart and dropped. The trim count and a 16-bit mix of the section are kept in the
 * request once made, as they are costly. No file is written here: OK closes the dialog with the
 * choices left in the request.
 */
#include "target_export_dialog.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "export_options_dialog.h"
#include "ima_adpcm.h"
#include "resource.h"
#include "wav_reader.h"

// The request of the open dialog, set by InitDialog and read by the dialog procedure at each
// message. Being a single global, it serves one dialog at a time.
TargetExportRequest *TargetDialogRequest;

namespace {

// The size every buffer given to FieldText must have, since that function takes no capacity of its
// own.
constexpr int FIELD_CAPACITY = 80;
constexpr int READOUT_CAPACITY = 256;

// The position in the box is cast straight to CTarget, so the order here must be that of the
// enum's values. CodecNames is tied to SoundCodec in the same way.
const char *const TargetNames[] = {"generic", "avr", "arm"};
const char *const CodecNames[] = {"pcm", "ulaw", "ima-adpcm", "qoa"};
// The loop box's entries, in the order of LoopModes.
const char *const LoopNames[] = {"none", "the file's loop", "the whole section"};
const LoopMode LoopModes[] = {LOOP_NONE, LOOP_FROM_FILE, LOOP_SECTION};

// The focus is set after the message box has closed, so that it ends on the field to correct.
void ShowRule(HWND dialog, const char *text, int focus) {
  MessageBoxA(dialog, text, "Error", MB_OK);
  SetFocus(GetDlgItem(dialog, focus));
}

void FieldText(HWND dialog, int id, char *text) {
  GetDlgItemTextA(dialog, id, text, FIELD_CAPACITY);
  text[FIELD_CAPACITY - 1] = '\0';
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// A whole number of digits alone, at most 10 of them.
int ParseWhole(const char *text, unsigned long long *value) {
  // Ten digits make at most 9999999999, which cannot overflow the 64-bit sum but does not fit in
  // 32 bits, so callers must check the range before they narrow it. An empty text is refused too.
  if (!*text || strlen(text) > 10) return 0;
  unsigned long long n = 0;
  for (const char *p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    n = n * 10 + (unsigned)(*p - '0');
  }
  *value = n;
  return 1;
}

// The rate in the rate box: while a listed rate is chosen the box's text
// is not yet the choice, so the list's is read then. The sound's own rate
// is taken whatever it is: a sound below 1000 Hz, which cannot be
// converted, is exported at it (and Fit chooses it).
int ReadRate(HWND dialog, unsigned ownRate, unsigned *rate) {
  char text[FIELD_CAPACITY];
  FieldText(dialog, IDC_TARGET_RATE, text);
  unsigned long long value = 0;
  if (!ParseWhole(text, &value)) return 0;
  // The range is checked on the 64-bit value before the cast: 4294975296 would otherwise be cut to
  // 8000 and pass.
  if (value != ownRate && (value < FIT_LOWEST_RATE || value > FIT_HIGHEST_RATE)) return 0;
  *rate = (unsigned)value;
  return 1;
}

// A box with nothing selected counts as its first entry, so the result can be cast to an enum or
// used as an index without a test for CB_ERR.
int SelectedIndex(HWND dialog, int id) {
  LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? 0 : (int)index;
}

// The options the controls show, into the request. Fields that do not parse
// say which: 0 and the control's id in *bad.
int ReadOptions(HWND dialog, TargetExportRequest *request, int *bad) {
  *bad = 0;
  request->Target = (CTarget)SelectedIndex(dialog, IDC_TARGET_TARGET);
  // The name is taken as typed, without a check; CheckedOptions checks it when OK is pressed.
  GetDlgItemTextA(dialog, IDC_TARGET_NAME, request->Name, sizeof request->Name);
  EncodeOptions &encoding = request->Settings.Encoding;
  encoding.Codec = (SoundCodec)SelectedIndex(dialog, IDC_TARGET_CODEC);
  encoding.Bits = Checked(dialog, IDC_TARGET_BITS16) ? 16 : 8;
  // The sign and dither boxes keep their ticks while they are disabled, so the codec and the width
  // decide here whether a tick counts. Otherwise a tick left from 8-bit PCM would go along with
  // QOA.
  encoding.Signed = encoding.Codec == SOUND_CODEC_PCM && Checked(dialog, IDC_TARGET_SIGNED);
  encoding.Dither = encoding.Codec == SOUND_CODEC_PCM && encoding.Bits == 8 && Checked(dialog, IDC_TARGET_DITHER);
  // The dialog has no controls for the block and the effort, so both are fixed at each reading,
  // whatever the request held.
  encoding.Block = IMA_ADPCM_DEFAULT_BLOCK;
  encoding.Effort = IMA_ADPCM_EFFORT_BEST;
  request->Settings.TrimGiven = Checked(dialog, IDC_TARGET_TRIM);
  request->Settings.Normalize = Checked(dialog, IDC_TARGET_NORMALISE);
  request->WriteHeader = Checked(dialog, IDC_TARGET_HEADER);
  request->WriteDecoder = Checked(dialog, IDC_TARGET_DECODER);
  // The remainder keeps the index within the table's three entries.
  request->Loop = LoopModes[SelectedIndex(dialog, IDC_TARGET_LOOP) % 3];
  char text[FIELD_CAPACITY];
  // The level is parsed only while the trim is ticked, so a bad text in the disabled field cannot
  // block the export.
  if (request->Settings.TrimGiven) {
    FieldText(dialog, IDC_TARGET_TRIM_DB, text);
    // A decimal comma, as many locales write it, is taken for the point.
    for (char *c = text; *c; c++)
      if (*c == ',') *c = '.';
    if (!ParseTrimLevel(text, &request->Settings.TrimDb)) *bad = IDC_TARGET_TRIM_DB;
  }
  unsigned rate = 0;
  // The first fault found is the one reported, in the order trim level, rate, budget. A rate that
  // does not parse leaves rate at 0, so Settings.Rate becomes 0 as well.
  if (!ReadRate(dialog, request->Mix->nSamplesPerSec, &rate)) *bad = *bad ? *bad : IDC_TARGET_RATE;
  // The mix's own rate is stored as 0, which is how the settings say that no conversion is wanted.
  request->Settings.Rate = rate == request->Mix->nSamplesPerSec ? 0 : rate;
  FieldText(dialog, IDC_TARGET_BUDGET, text);
  unsigned long long budget = 0;
  // An empty field means no budget, which is stored as 0; that is why a typed 0 is refused rather
  // than taken.
  if (text[0] && (!ParseWhole(text, &budget) || budget == 0)) *bad = *bad ? *bad : IDC_TARGET_BUDGET;
  // With KiB chosen, 32 becomes 32768 bytes. Ten digits times 1024 still fit in 64 bits.
  request->Budget = Checked(dialog, IDC_TARGET_KIB) ? budget * 1024 : budget;
  return *bad == 0;
}

// The frames the options keep of the section, before the rate: the trim's
// count is taken once for each level, on the samples the chain trims. 1, or
// 0 when the trim keeps nothing, or -1 with the reason in error when those
// samples could not be had.
int KeptFrames(TargetExportRequest *request, size_t *frames, char *error, size_t *keepFirst = nullptr) {
  size_t first = 0, last = 0;
  // An empty section comes back with last at the largest size_t and has to be tested for: with
  // first at 5, last - first + 1 would wrap to a huge count instead of 0.
  TargetSection(request->Mix, &first, &last);
  *frames = last == (size_t)-1 || last < first ? 0 : last - first + 1;
  if (keepFirst) *keepFirst = 0;
  if (!request->Settings.TrimGiven) return 1;
  // Only the level is compared, so the kept count holds just as long as the mix, its markers and
  // the recipe stay as they were when it was taken.
  if (!request->TrimCounted || request->TrimDbCounted != request->Settings.TrimDb) {
    const SoundData *sound = nullptr;
    if (!TargetChainSection(request, &sound, &first, &last, error)) return -1;
    // The range is found in the chain's own numbering, which may start at 0 for a 16-bit mix.
    // TrimFirst is counted from the start of the section, so it means the same in either
    // numbering.
    SectionTrimmedRange(sound, first, last, request->Settings.TrimDb, &request->TrimFirst, &request->TrimFrames);
    request->TrimCounted = 1;
    request->TrimDbCounted = request->Settings.TrimDb;
  }
  *frames = request->TrimFrames;
  if (keepFirst) *keepFirst = request->TrimFirst;
  return *frames > 0;
}

unsigned OutputRate(const TargetExportRequest *request) {
  return request->Settings.Rate ? request->Settings.Rate : request->Mix->nSamplesPerSec;
}

// Tab stops at a radio group once, on its checked button.
void KeepRadioTabStops(HWND dialog) {
  // Each row is one group of two buttons. A new radio group in the dialog needs a row here to get
  // its single tab stop.
  const int groups[][2] = {{IDC_TARGET_BITS8, IDC_TARGET_BITS16},
                           {IDC_TARGET_SIGNED, IDC_TARGET_UNSIGNED},
                           {IDC_TARGET_BYTES, IDC_TARGET_KIB}};
  for (const auto &group : groups)
    for (int id : group) {
      HWND button = GetDlgItem(dialog, id);
      LONG style = GetWindowLongA(button, GWL_STYLE);
      LONG wanted = Checked(dialog, id) ? style | WS_TABSTOP : style & ~WS_TABSTOP;
      if (wanted != style) SetWindowLongA(button, GWL_STYLE, wanted);
    }
}

// The Quality shown: a figure, or none ("") when it failed or the options
// have none.
void ShowQuality(HWND dialog, TargetExportRequest *request, int ok, double snr) {
  // Showing a result also ends the wait for it: with the timer gone and QualityAsked at 0, a
  // message still on its way from the worker is ignored by OnQualityMeasured.
  KillTimer(dialog, TARGET_QUALITY_TIMER);
  request->QualityAsked = 0;
  request->QualityKnown = ok;
  request->Quality = ok ? snr : 0;
  char text[READOUT_CAPACITY] = "";
  // An infinite ratio has no useful figure: plus infinity means the decoded sound equals the
  // converted one, minus infinity that there is noise where the sound is silent.
  if (ok && isinf(snr)) snprintf(text, sizeof text, "Quality: %s", snr > 0 ? "exact" : "noise on silence");
  else if (ok) snprintf(text, sizeof text, "Quality: %.1f dB", snr);
  SetDlgItemTextA(dialog, IDC_TARGET_QUALITY, text);
}

// Used when there is nothing to measure. With the key and both flags cleared, the next
// UpdateQuality cannot mistake the old options for answered ones.
void NoQuality(HWND dialog, TargetExportRequest *request) {
  if (request->QualityWorker) CancelTargetQuality(request->QualityWorker);
  memset(&request->QualityFor, 0, sizeof request->QualityFor);
  ShowQuality(dialog, request, 0, 0);
}

// Called on the worker's thread.
void QualityMeasured(void *context, unsigned generation) {
  // Posting returns at once and leaves the request and the controls to the dialog's own thread.
  // Only the generation travels; OnQualityMeasured fetches the figure itself.
  PostMessageA((HWND)context, TDM_QUALITYMEASURED, (WPARAM)generation, 0);
}

// The Quality for the options read: known already, or asked of the worker,
// the figure shown before staying up to the live limit.
void UpdateQuality(HWND dialog, TargetExportRequest *request) {
  char error[ERROR_TEXT_CAPACITY];
  const SoundData *sound = nullptr;
  size_t first = 0, last = 0;
  // Without a known size the options are wrong or the trim keeps nothing, so the 16-bit mix is not
  // made for them.
  if (!request->SizeKnown || !TargetChainSection(request, &sound, &first, &last, error)) {
    NoQuality(dialog, request);
    return;
  }
  const TargetQualityKey key = QualityKeyOf(sound, first, last, &request->Settings);
  // An Update that leaves the section and the settings alone, such as one for a typed budget,
  // neither restarts the measurement nor clears the figure. A measurement that failed has neither
  // flag set, so it is tried again at the next Update.
  if (SameQualityKey(&request->QualityFor, &key) && (request->QualityKnown || request->QualityAsked)) return;
  request->QualityFor = key;
  double snr = 0;
  // If no worker could be started, the figure is measured here, and the dialog waits for it.
  if (!request->QualityWorker) {
    const int ok = MeasureSectionQuality(sound, first, last, &request->Settings, &snr, error);
    ShowQuality(dialog, request, ok, snr);
    return;
  }
  unsigned generation = 0;
  // A nonzero return means the worker already had the figure for this key, and it is shown without
  // a wait. Otherwise generation names the measurement to wait for.
  if (AskTargetQuality(request->QualityWorker, &key, &request->Settings, &snr, &generation)) {
    ShowQuality(dialog, request, 1, snr);
    return;
  }
  // The old figure's text stays on screen though it no longer counts as known. If the timer fires
  // before the new one arrives, OnQualityTimer replaces it.
  request->QualityKnown = 0;
  if (generation == request->QualityAsked) return;
  request->QualityAsked = generation;
  SetTimer(dialog, TARGET_QUALITY_TIMER, TARGET_QUALITY_LIVE_LIMIT, nullptr);
}

void OnQualityMeasured(HWND dialog, TargetExportRequest *request, unsigned generation) {
  // A generation other than the one last asked belongs to options that have since changed, and its
  // figure would be shown beside the wrong settings.
  if (!request->QualityWorker || generation == 0 || generation != request->QualityAsked) return;
  double snr = 0;
  char error[ERROR_TEXT_CAPACITY];
  const int result = TargetQualityResult(request->QualityWorker, generation, &snr, error);
  // A negative result means there is nothing to show for this generation, so the wait goes on. 0
  // is a failed measurement, which clears the figure.
  if (result >= 0) ShowQuality(dialog, request, result, snr);
}

void OnQualityTimer(HWND dialog, TargetExportRequest *request) {
  // A window timer repeats until it is killed, and this one is wanted once for each question.
  KillTimer(dialog, TARGET_QUALITY_TIMER);
  if (request->QualityAsked && !request->QualityKnown)
    SetDlgItemTextA(dialog, IDC_TARGET_QUALITY, "Quality: counting...");
}

// The readout and the controls that depend on others.
void Update(HWND dialog, TargetExportRequest *request) {
  KeepRadioTabStops(dialog);
  int bad = 0;
  // The return value is not needed: bad names the field at fault. A bad budget does not stop the
  // count below, as it was read as 0 and only the budget's line is left out.
  ReadOptions(dialog, request, &bad);
  const bool pcm = request->Settings.Encoding.Codec == SOUND_CODEC_PCM;
  for (int id : {IDC_TARGET_BITS8, IDC_TARGET_BITS16, IDC_TARGET_SIGNED, IDC_TARGET_UNSIGNED})
    EnableWindow(GetDlgItem(dialog, id), pcm);
  EnableWindow(GetDlgItem(dialog, IDC_TARGET_DITHER), pcm && request->Settings.Encoding.Bits == 8);
  EnableWindow(GetDlgItem(dialog, IDC_TARGET_TRIM_DB), request->Settings.TrimGiven);
  char files[READOUT_CAPACITY];
  snprintf(files, sizeof files, "Files written: FILE.c%s%s (FILE.c is named after OK)",
           request->WriteHeader ? ", FILE.h" : "",
           request->WriteDecoder ? ", FILE_decoder.h" : "");
  SetDlgItemTextA(dialog, IDC_TARGET_FILES, files);

  char text[READOUT_CAPACITY];
  char error[ERROR_TEXT_CAPACITY];
  size_t frames = 0, keepFirst = 0;
  // Size, loop and loop text are cleared before the branches, so that a branch ending in a message
  // leaves nothing of the earlier options for the preview, the budget question or the quality to
  // use.
  request->SizeKnown = 0;
  request->OutputLoop = SoundLoop{0, 0};
  request->LoopText[0] = '\0';
  int kept = 0;
  // The rate and the trim level are judged before KeptFrames runs, because it scans the samples
  // with that level.
  if (bad == IDC_TARGET_RATE) {
    snprintf(text, sizeof text, "%s", TEXT_TARGET_RATE_RULE);
  } else if (bad == IDC_TARGET_TRIM_DB) {
    snprintf(text, sizeof text, "%s", TEXT_TARGET_TRIM_RULE);
  } else if ((kept = KeptFrames(request, &frames, error, &keepFirst)) < 0) {
    snprintf(text, sizeof text, "%s", error);
  } else if (!kept) {
    snprintf(text, sizeof text, "Every frame of the section is below %g dBFS: trimming the silence leaves nothing",
             request->Settings.TrimDb);
  } else {
    request->Size = CountTargetData(frames, request->Mix->nSamplesPerSec, OutputRate(request),
                                    request->Mix->nChannels, &request->Settings.Encoding);
    request->SizeKnown = 1;
    const TargetSize &size = request->Size;
    char budget[128] = "";
    // The subtraction is unsigned, so it is made only in the branch where the data is the larger:
    // 5000 bytes against a budget of 4096 gives 904 over.
    if (request->Budget && size.Bytes <= request->Budget)
      snprintf(budget, sizeof budget, "\nWithin the budget of %llu bytes", request->Budget);
    else if (request->Budget)
      snprintf(budget, sizeof budget, "\n%llu bytes over the budget of %llu bytes",
               (unsigned long long)size.Bytes - request->Budget, request->Budget);
    size_t first = 0, last = 0;
    TargetSection(request->Mix, &first, &last);
    // The section is given in the mix's own numbering, where the file's loop lies, and not in that
    // of the 16-bit mix, which starts at 0. keepFirst is relative to the section and fits both.
    ExportLoop(request->Loop, request->Mix, first, last, keepFirst, frames, OutputRate(request), &request->OutputLoop,
               request->LoopText);
    char loop[SOUND_LOOP_TEXT_CAPACITY + 16] = "";
    // End is one past the loop's last frame, so a loop with Start 100 and End 500 reads as frames
    // 100 to 499. When there is a text about the loop, it is shown in place of the frames.
    if (IsLoop(request->OutputLoop) && !request->LoopText[0])
      snprintf(loop, sizeof loop, "\nLoops frames %lu to %lu", (unsigned long)request->OutputLoop.Start,
               (unsigned long)request->OutputLoop.End - 1);
    else if (request->LoopText[0])
      snprintf(loop, sizeof loop, "\nLoop: %s", request->LoopText);
    snprintf(text, sizeof text, "%lu bytes (%.1f KiB), %lu frames, %.3f seconds at %u Hz%s%s",
             (unsigned long)size.Bytes, size.Bytes / 1024.0, (unsigned long)size.Frames, size.Seconds,
             OutputRate(request), budget, loop);
  }
  text[sizeof text - 1] = '\0';
  SetDlgItemTextA(dialog, IDC_TARGET_READOUT, text);
  // This comes last because it relies on the SizeKnown and the settings established above.
  UpdateQuality(dialog, request);
}

void InitDialog(HWND dialog, TargetExportRequest *request) {
  TargetDialogRequest = request;
  // Before the first change asks it for a figure.
  request->QualityWorker = StartTargetQualityWorker(QualityMeasured, dialog);
  // First: the fields set below notify the dialog, which reads every
  // control back into the request.
  for (int i = 0; i < 3; ++i) {
    SendDlgItemMessageA(dialog, IDC_TARGET_LOOP, CB_ADDSTRING, 0, (LPARAM)LoopNames[i]);
    if (LoopModes[i] == request->Loop) SendDlgItemMessageA(dialog, IDC_TARGET_LOOP, CB_SETCURSEL, i, 0);
  }
  const SoundData *mix = request->Mix;
  size_t first = 0, last = 0;
  TargetSection(mix, &first, &last);
  char text[READOUT_CAPACITY];
  snprintf(text, sizeof text, "Marked section: frames %lu to %lu of the %s %d-bit mix at %lu Hz", (unsigned long)first,
           (unsigned long)last, mix->nChannels > 1 ? "stereo" : "mono", (int)mix->wBitsPerSample,
           (unsigned long)mix->nSamplesPerSec);
  SetDlgItemTextA(dialog, IDC_TARGET_SOURCE, text);
  for (const char *name : TargetNames) SendDlgItemMessageA(dialog, IDC_TARGET_TARGET, CB_ADDSTRING, 0, (LPARAM)name);
  SendDlgItemMessageA(dialog, IDC_TARGET_TARGET, CB_SETCURSEL, request->Target, 0);
  // The limit holds typing to the longest name that CheckSoundCName can accept.
  SendDlgItemMessageA(dialog, IDC_TARGET_NAME, EM_LIMITTEXT, TARGET_NAME_LONGEST, 0);
  SetDlgItemTextA(dialog, IDC_TARGET_NAME, request->Name);
  for (unsigned rate : TARGET_LISTED_RATES) {
    snprintf(text, sizeof text, "%u", rate);
    SendDlgItemMessageA(dialog, IDC_TARGET_RATE, CB_ADDSTRING, 0, (LPARAM)text);
  }
  SendDlgItemMessageA(dialog, IDC_TARGET_RATE, CB_LIMITTEXT, 6, 0);
  snprintf(text, sizeof text, "%lu", (unsigned long)OutputRate(request));
  SetDlgItemTextA(dialog, IDC_TARGET_RATE, text);
  for (const char *name : CodecNames) SendDlgItemMessageA(dialog, IDC_TARGET_CODEC, CB_ADDSTRING, 0, (LPARAM)name);
  const EncodeOptions &encoding = request->Settings.Encoding;
  SendDlgItemMessageA(dialog, IDC_TARGET_CODEC, CB_SETCURSEL, encoding.Codec, 0);
  CheckDlgButton(dialog, encoding.Bits == 16 ? IDC_TARGET_BITS16 : IDC_TARGET_BITS8, BST_CHECKED);
  CheckDlgButton(dialog, encoding.Signed ? IDC_TARGET_SIGNED : IDC_TARGET_UNSIGNED, BST_CHECKED);
  CheckDlgButton(dialog, IDC_TARGET_DITHER, encoding.Dither ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_TARGET_TRIM, request->Settings.TrimGiven ? BST_CHECKED : BST_UNCHECKED);
  // The field starts with the default text whatever TrimDb holds; ReadOptions parses the level
  // from here once the trim is ticked.
  SetDlgItemTextA(dialog, IDC_TARGET_TRIM_DB, TARGET_DEFAULT_TRIM_TEXT);
  CheckDlgButton(dialog, IDC_TARGET_NORMALISE, request->Settings.Normalize ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_TARGET_HEADER, request->WriteHeader ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_TARGET_DECODER, request->WriteDecoder ? BST_CHECKED : BST_UNCHECKED);
  // Ten characters are also the most that ParseWhole accepts. The field is left empty, so the
  // dialog opens without a budget.
  SendDlgItemMessageA(dialog, IDC_TARGET_BUDGET, EM_LIMITTEXT, 10, 0);
  CheckDlgButton(dialog, IDC_TARGET_BYTES, BST_CHECKED);
  Update(dialog, request);
}

// The play is stopped before its samples are freed, because it may still be reading them. Clearing
// PreviewSound makes a second call harmless, so this also serves a play that failed to start and
// the closing of the dialog.
void StopPreview(HWND dialog, TargetExportRequest *request) {
  KillTimer(dialog, TARGET_PREVIEW_TIMER);
  StopSoundPlay(&request->Play);
  free(request->PreviewSound.SampleData);
  memset(&request->PreviewSound, 0, sizeof request->PreviewSound);
  SetDlgItemTextA(dialog, IDC_TARGET_PREVIEW, "&Preview");
}

bool IsPreviewPlaying(const TargetExportRequest *request) { return request->Play.Device != nullptr; }

// The settings read and checked: 0 with the rule shown for the first field
// that is wrong.
int CheckedOptions(HWND dialog, TargetExportRequest *request, bool name) {
  // The preview and Fit pass name as false, since neither uses the sound's name; only OK needs a
  // valid one.
  int bad = 0;
  if (!ReadOptions(dialog, request, &bad)) {
    ShowRule(dialog,
             bad == IDC_TARGET_RATE ? TEXT_TARGET_RATE_RULE
             : bad == IDC_TARGET_TRIM_DB ? TEXT_TARGET_TRIM_RULE
                                         : TEXT_TARGET_BUDGET_RULE,
             bad);
    return 0;
  }
  char clash[ERROR_TEXT_CAPACITY];
  // The AVR target has its own set of names that a sound must not meet, so the same name can pass
  // for one target and fail for another.
  if (name && !CheckSoundCName(request->Name, request->Target == C_TARGET_AVR ? C_NAME_AVR_SOUND : C_NAME_SOUND,
                               clash)) {
    // A name that is an identifier is shown with what it meets.
    char text[ERROR_TEXT_CAPACITY + 16];
    snprintf(text, sizeof text, "The name %s", clash);
    ShowRule(dialog, IsCIdentifier(request->Name) ? text : TEXT_TARGET_NAME_RULE, IDC_TARGET_NAME);
    // The whole name is selected, so that typing replaces it.
    SendDlgItemMessageA(dialog, IDC_TARGET_NAME, EM_SETSEL, 0, -1);
    return 0;
  }
  return 1;
}

// The section as the target will play it, decoded to 16-bit samples at its
// rate, played.
void StartPreview(HWND dialog, TargetExportRequest *request) {
  if (!CheckedOptions(dialog, request, false)) return;
  Update(dialog, request);  // the loop of the options shown
  size_t first = 0, last = 0;
  HCURSOR cursor = SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
  EncodedSound encoded;
  // Cleared first, so that FreeEncodedSound below can be reached on the failing paths too.
  memset(&encoded, 0, sizeof encoded);
  char error[ERROR_TEXT_CAPACITY];
  const SoundData *source = nullptr;
  if (!TargetChainSection(request, &source, &first, &last, error)) {
    SetCursor(cursor != nullptr ? cursor : LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
    MessageBoxA(dialog, error, "Error", MB_OK);
    return;
  }
  int ok = ConvertSectionForTarget(source, first, last, &request->Settings, &encoded, error);
  int16_t *samples = nullptr;
  if (ok) {
    // The extra frame keeps the size above 0 for an empty sound, so that a null pointer can only
    // mean a lack of memory.
    samples = (int16_t *)malloc((encoded.Frames + 1) * encoded.Channels * sizeof(int16_t));
    if (!samples) snprintf(error, sizeof error, "not enough memory for the preview");
    ok = samples != nullptr;
  }
  SoundData &sound = request->PreviewSound;
  memset(&sound, 0, sizeof sound);
  size_t frames = 0;
  if (ok) {
    frames = DecodeEncodedSound(&encoded, 0, encoded.Frames, samples);
    // The time limit's frames and one more: the play ends at the limit,
    // as a play of a longer section does.
    const size_t limit = (size_t)((unsigned long long)encoded.Rate * PLAYBACK_TIME_LIMIT / 1000) + 1;
    if (request->SizeKnown && IsLoop(request->OutputLoop)) {
      size_t looped = 0;
      // LoopedPreview returns a new block, so the decoded one is freed whether or not that worked.
      // If it failed, samples is null and nothing is left to release.
      int16_t *preview = LoopedPreview(samples, frames, encoded.Channels, request->OutputLoop, limit, &looped);
      free(samples);
      samples = preview;
      frames = looped;
      if (!samples) {
        snprintf(error, sizeof error, "not enough memory for the preview");
        ok = 0;
      }
    }
  }
  // PreviewSound is filled in only on success and takes over the samples, which StopPreview later
  // frees. For stereo at 22050 Hz the block is 4 bytes and the rate 88200 bytes a second.
  if (ok) {
    sound.wFormatTag = WAVE_FORMAT_PCM_TAG;
    sound.nChannels = (WORD)encoded.Channels;
    sound.nSamplesPerSec = encoded.Rate;
    sound.wBitsPerSample = 16;
    sound.nBlockAlign = (WORD)(2 * encoded.Channels);
    sound.nAvgBytesPerSec = sound.nBlockAlign * encoded.Rate;
    sound.SampleData = (BYTE *)samples;
    sound.NumSamples = (LONG)frames;
    sound.DataSize = (DWORD)(frames * sound.nBlockAlign);
    sound.MarkerStart = 0;
    sound.MarkerEnd = sound.NumSamples - 1;
  }
  FreeEncodedSound(&encoded);
  SetCursor(cursor != nullptr ? cursor : LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
  if (!ok) {
    char text[64 + ERROR_TEXT_CAPACITY];
    snprintf(text, sizeof text, "%s\n%s", TEXT_TARGET_CANNOT_CONVERT, error);
    MessageBoxA(dialog, text, "Error", MB_OK);
    return;
  }
  // A start that reports success but leaves no device counts as a failure too, since
  // IsPreviewPlaying and the button depend on the device.
  if (!StartSoundPlay(dialog, &sound, &request->Play) || !IsPreviewPlaying(request)) {
    StopPreview(dialog, request);
    return;
  }
  SetDlgItemTextA(dialog, IDC_TARGET_PREVIEW, "Stop &Preview");
  // The end of the play is found by polling: WM_TIMER asks IsSoundPlayOver and then calls
  // StopPreview, which restores the button.
  SetTimer(dialog, TARGET_PREVIEW_TIMER, TARGET_PREVIEW_POLL, nullptr);
}

void OnFit(HWND dialog, TargetExportRequest *request) {
  if (!CheckedOptions(dialog, request, false)) return;
  // An empty budget passes CheckedOptions, because an export needs none, but Fit has nothing to
  // aim at without it.
  if (request->Budget == 0) {
    ShowRule(dialog, TEXT_TARGET_BUDGET_RULE, IDC_TARGET_BUDGET);
    return;
  }
  size_t frames = 0;
  char error[ERROR_TEXT_CAPACITY];
  if (KeptFrames(request, &frames, error) <= 0) return;  // the readout says why
  const FitLayout layout = TargetFitLayout(&request->Settings.Encoding, request->Mix->nChannels);
  unsigned rate = 0;
  size_t bytes = 0;
  // On failure rate and bytes hold the smallest size that was found and its rate, which the
  // message quotes.
  if (!FitRate(frames, request->Mix->nSamplesPerSec, &layout, request->Budget, &rate, &bytes)) {
    char text[READOUT_CAPACITY];
    snprintf(text, sizeof text,
             "The data does not fit in %llu bytes at any rate; the smallest it takes is %lu bytes, at %u Hz",
             request->Budget, (unsigned long)bytes, rate);
    MessageBoxA(dialog, text, "Fit", MB_OK);
    return;
  }
  char text[FIELD_CAPACITY];
  snprintf(text, sizeof text, "%u", rate);
  // The rate goes through the box, so that Update reads it back like a typed one and the request
  // and the screen agree.
  SetDlgItemTextA(dialog, IDC_TARGET_RATE, text);
  Update(dialog, request);
}

// 1 when the data of the options shown fits the budget (or none is given),
// or takes more and the user says to export it all the same.
int WithinBudgetOrConfirmed(HWND dialog, TargetExportRequest *request) {
  Update(dialog, request);  // the count of what OK exports
  // Without a budget or a counted size there is nothing to ask. Past this line the data is the
  // larger, so the unsigned difference in the message cannot wrap.
  if (!request->Budget || !request->SizeKnown || request->Size.Bytes <= request->Budget) return 1;
  char text[READOUT_CAPACITY];
  snprintf(text, sizeof text, "The data takes %llu bytes, %llu bytes over the budget of %llu bytes.\n\n%s",
           (unsigned long long)request->Size.Bytes, (unsigned long long)request->Size.Bytes - request->Budget,
           request->Budget, TEXT_TARGET_OVER_BUDGET_QUESTION);
  // No is the default: Enter pressed by habit returns to the dialog.
  return MessageBoxA(dialog, text, TEXT_TARGET_OVER_BUDGET_CAPTION, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
         IDYES;
}

void OnCommand(HWND dialog, TargetExportRequest *request, int id, int code) {
  switch (id) {
    case IDOK:
      // The preview stops before the checks, so it stays stopped even when a wrong field or a No
      // keeps the dialog open.
      if (IsPreviewPlaying(request)) StopPreview(dialog, request);
      if (CheckedOptions(dialog, request, true) && WithinBudgetOrConfirmed(dialog, request)) EndDialog(dialog, IDOK);
      return;
    case IDCANCEL:
      // Escape while the preview plays stops the preview alone.
      if (IsPreviewPlaying(request)) {
        StopPreview(dialog, request);
        return;
      }
      EndDialog(dialog, IDCANCEL);
      return;
    case IDC_TARGET_PREVIEW:
      if (IsPreviewPlaying(request)) StopPreview(dialog, request);
      else StartPreview(dialog, request);
      return;
    case IDC_TARGET_FIT: OnFit(dialog, request); return;
    case IDC_TARGET_RATE:
      if (code == CBN_SELCHANGE) {
        // The box's text follows the list only after this notice.
        char text[FIELD_CAPACITY];
        LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
        // CB_GETLBTEXT takes no buffer size, so the length is asked first; it leaves out the
        // closing null, hence less than and not equal.
        if (index != CB_ERR && SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, index, 0) < FIELD_CAPACITY) {
          SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, index, (LPARAM)text);
          SetDlgItemTextA(dialog, id, text);
        }
      }
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) Update(dialog, request);
      return;
    case IDC_TARGET_TARGET:
    case IDC_TARGET_CODEC:
    case IDC_TARGET_LOOP:
      // Combo boxes also report focus and dropping down; only a new selection changes the options.
      if (code == CBN_SELCHANGE) Update(dialog, request);
      return;
    case IDC_TARGET_TRIM_DB:
    case IDC_TARGET_BUDGET:
      if (code == EN_CHANGE) Update(dialog, request);
      return;
    case IDC_TARGET_BITS8:
    case IDC_TARGET_BITS16:
    case IDC_TARGET_SIGNED:
    case IDC_TARGET_UNSIGNED:
    case IDC_TARGET_DITHER:
    case IDC_TARGET_TRIM:
    case IDC_TARGET_NORMALISE:
    case IDC_TARGET_HEADER:
    case IDC_TARGET_DECODER:
    case IDC_TARGET_BYTES:
    case IDC_TARGET_KIB:
      if (code == BN_CLICKED) Update(dialog, request);
      return;
  }
}

}  // namespace

// Clamps the markers to the mix, with both ends inclusive: in a mix of 1000 frames, markers -1 and
// 1200 give 0 to 999. A section that is empty, as in a mix without frames, gives last as the
// largest size_t, which callers must test before they count.
void TargetSection(const SoundData *mix, size_t *first, size_t *last) {
  LONG start = mix->MarkerStart < 0 ? 0 : mix->MarkerStart;
  LONG end = mix->MarkerEnd < mix->NumSamples ? mix->MarkerEnd : mix->NumSamples - 1;
  *first = (size_t)start;
  *last = end < start ? (size_t)-1 : (size_t)end;
}

// Gives the samples the chain converts. An 8-bit mix is already rounded, so when the original and
// the recipe are at hand the section is mixed again at 16 bits; otherwise the mix itself is used.
// first and last number the frames of *sound, not always those of the mix: a section from 5000 to
// 5999 becomes 0 to 999.
int TargetChainSection(TargetExportRequest *request, const SoundData **sound, size_t *first, size_t *last,
                       char *error) {
  const SoundData *mix = request->Mix;
  TargetSection(mix, first, last);
  *sound = mix;
  // An empty section is the chain's to refuse.
  if (mix->wBitsPerSample == 16 || !request->Original || !request->Recipe || *last == (size_t)-1 || *last < *first)
    return 1;
  // The 16-bit mix is made once and then reused without comparing the section, so
  // FreeTargetWideMix must be called before a request is used for another section or recipe.
  if (!IsSoundValid(&request->WideMix)) {
    long long bytes = 0;
    if (!MixSectionAt16(request->Original, *first, *last, request->Recipe, &request->WideMix, &bytes)) {
      MixMemoryText(error, ERROR_TEXT_CAPACITY, bytes);
      return 0;
    }
  }
  *sound = &request->WideMix;
  *first = 0;
  *last = (size_t)request->WideMix.NumSamples - 1;
  return 1;
}

void FreeTargetWideMix(TargetExportRequest *request) {
  FreeSoundData(&request->WideMix);
  // The cleared block counts as not made, so the next TargetChainSection mixes it again.
  memset(&request->WideMix, 0, sizeof request->WideMix);
}

void InitTargetExportRequest(TargetExportRequest *request, const SoundData *mix) {
  // The zeros are meaningful defaults: Rate 0 keeps the mix's rate, Budget 0 sets none, and null
  // Original and Recipe make the chain take the mix as it is until the caller sets them.
  memset(request, 0, sizeof *request);
  request->Mix = mix;
  request->Target = C_TARGET_GENERIC;
  snprintf(request->Name, sizeof request->Name, "sound");
  request->Settings.Encoding.Codec = SOUND_CODEC_PCM;
  request->Settings.Encoding.Bits = mix->wBitsPerSample == 16 ? 16 : 8;
  request->Settings.Encoding.Block = IMA_ADPCM_DEFAULT_BLOCK;
  request->Loop = mix->LoopFound ? LOOP_FROM_FILE : LOOP_NONE;
}

int16_t *LoopedPreview(const int16_t *samples, size_t frames, int channels, SoundLoop loop, size_t limitFrames,
                       size_t *previewFrames) {
  // The loop may reach past the frames that were really decoded, and the copies below must not
  // read beyond them.
  if (loop.End > frames) loop.End = frames;
  size_t total = loop.End;
  const size_t length = loop.End > loop.Start ? loop.End - loop.Start : 0;
  // Whole rounds are added until the limit is reached, so the preview ends at the loop's end. With
  // a loop from 100 to 500 and a limit of 1000, the missing 500 frames round up to two rounds of
  // 400, and the total is 1300.
  if (length > 0 && total < limitFrames) total += (limitFrames - total + length - 1) / length * length;
  int16_t *preview = (int16_t *)malloc((total + 1) * channels * sizeof(int16_t));
  if (!preview) return nullptr;
  memcpy(preview, samples, loop.End * channels * sizeof(int16_t));
  // An empty loop adds no rounds, so total equals End and this loop is not entered; with a length
  // of 0 it could not end otherwise. Frames after the loop's end are left out, as the loop never
  // gets to them.
  for (size_t at = loop.End; at < total; at += length)
    memcpy(preview + at * channels, samples + loop.Start * channels, length * channels * sizeof(int16_t));
  *previewFrames = total;
  return preview;
}

void TargetFilePaths(const char *cPath, char *headerPath, char *decoderPath, int capacity) {
  const char *name = cPath;
  for (const char *p = cPath; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  // The dot is looked for in the file name alone, so one in a folder does not count: out/v1.2/beep
  // keeps its whole path as the stem. out/beep.c gives out/beep.h and out/beep_decoder.h.
  const char *dot = strrchr(name, '.');
  const int stem = (int)(dot ? dot - cPath : (int)strlen(cPath));
  snprintf(headerPath, capacity, "%.*s.h", stem, cPath);
  snprintf(decoderPath, capacity, "%.*s_decoder.h", stem, cPath);
}

INT_PTR CALLBACK TargetExportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Windows sends some messages before WM_INITDIALOG, when the first dialog has no request yet, so
  // the cases below test it for null.
  TargetExportRequest *request = TargetDialogRequest;
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog, (TargetExportRequest *)lParam);
      CentreOverOwner(dialog, GetWindow(dialog, GW_OWNER));
      return TRUE;
    case WM_TIMER:
      if (wParam == TARGET_PREVIEW_TIMER && request && IsSoundPlayOver(&request->Play)) StopPreview(dialog, request);
      if (wParam == TARGET_QUALITY_TIMER && request) OnQualityTimer(dialog, request);
      return TRUE;
    case TDM_QUALITYMEASURED:
      if (request) OnQualityMeasured(dialog, request, (unsigned)wParam);
      return TRUE;
    case WM_COMMAND:
      if (request) OnCommand(dialog, request, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      if (request) {
        KillTimer(dialog, TARGET_QUALITY_TIMER);
        // Before the section it measures is freed.
        StopTargetQualityWorker(request->QualityWorker);
        // With no worker and nothing asked, OnQualityMeasured returns at once if it is still
        // called.
        request->QualityWorker = nullptr;
        request->QualityAsked = 0;
        StopPreview(dialog, request);
        FreeTargetWideMix(request);
      }
      return FALSE;
  }
  return FALSE;
}
