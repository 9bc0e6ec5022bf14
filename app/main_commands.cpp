#include "main_commands.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "about_dialog.h"
#include "c_source_writer.h"
#include "cust_spinner.h"
#include "export_options_dialog.h"
#include "file_dialogs.h"
#include "file_names.h"
#include "graph_view.h"
#include "mixer.h"
#include "mixer_panel.h"
#include "open_status.h"
#include "playback.h"
#include "program_state.h"
#include "resource.h"
#include "safe_save.h"
#include "target_export_dialog.h"
#include "wav_reader.h"
#include "wav_writer.h"

FileChooser SaveWavChooser = ChooseSaveWavFile;
FileChooser SaveCChooser = ChooseSaveCFile;

namespace {

constexpr int TOOLS_MENU_POSITION = 1;
constexpr int STATUS_TEXT_CAPACITY = 256;

void ShowError(HWND window, const char *text) { MessageBoxA(window, text, "Error", MB_OK); }

void Repaint(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

// The program has one thread: while a command reads, mixes or writes, the
// window takes no input, so the system's wait cursor says so. It is taken
// down before any message box, whose question is not part of the wait.
HCURSOR ShowWaitCursor() { return SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT)); }

void RestoreCursor(HCURSOR previous) {
  // No cursor before (nothing had set one yet) is given the arrow, not hidden.
  SetCursor(previous != nullptr ? previous : LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
}

// A read that failed (another program's lock on the file, a device error)
// leaves a zeroed image of no length, as an empty file does; the file's size
// tells them apart, and the reader's own text tells of the failed read.
bool IsEmptyFile(const char *path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExUtf8(path, &data)) return false;
  return data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
}

// The headline ("Could not open the file", "Could not write the file"), and
// beneath it the file and the system's reason (left out where the system
// gave none). The box is the wide one: the name shows in every script.
void ShowFileError(HWND window, const char *headline, const char *path, const char *reason) {
  std::string text = std::string(headline) + "\n" + path;
  if (reason[0]) text += std::string("\n") + reason;
  MessageBoxW(window, WideText(text.c_str()).c_str(), L"Error", MB_OK);
}

void ShowWriteError(HWND window, const char *path, const char *reason) {
  ShowFileError(window, TEXT_CANNOT_WRITE, path, reason);
}

}  // namespace

void SetUpMixerPanel(HWND window, int channels, int bitsPerSample) {
  for (int i = 0; i < MIX_STRIP_COUNT; i++) EnableWindow(MixerFaders[i], i < channels);
  for (int j = 0; j < MIX_STRIP_COUNT; j++) {
    int used = j < channels;
    SendMessageA(MixerInSpinners[j], CSPM_SETVALUE, used ? j : 0, 0);
    EnableWindow(MixerInSpinners[j], used);
    SendMessageA(MixerOutSpinners[j], CSPM_SETVALUE, 0, 0);
    EnableWindow(MixerOutSpinners[j], used);
  }
  for (int j = 0; j < MIX_STRIP_COUNT; j++) {
    SendMessageA(MixerInSpinners[j], CSPM_SETMIN, 0, 0);
    SendMessageA(MixerInSpinners[j], CSPM_SETMAX, channels - 1, 0);
  }
  SendMessageA(MixerChannelSpinner, CSPM_SETMIN, 1, 0);
  SendMessageA(MixerChannelSpinner, CSPM_SETMAX, channels > 1 ? 2 : 1, 0);
  SendMessageA(MixerChannelSpinner, CSPM_SETVALUE, 1, 0);

  HMENU tools = GetSubMenu(GetMenu(window), TOOLS_MENU_POSITION);
  EnableMenuItem(tools, IDM_MIX_MONO, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(tools, IDM_MIX_STEREO, MF_BYCOMMAND | (channels > 1 ? MF_ENABLED : MF_GRAYED));

  if (bitsPerSample == 8) {
    EnableWindow(Mixer8BitButton, TRUE);
    SendMessageA(Mixer8BitButton, BM_SETCHECK, BST_CHECKED, 0);
    EnableWindow(Mixer16BitButton, FALSE);
    SendMessageA(Mixer16BitButton, BM_SETCHECK, BST_UNCHECKED, 0);
  } else {
    EnableWindow(Mixer8BitButton, TRUE);
    EnableWindow(Mixer16BitButton, TRUE);
  }
}

int OpenSoundFile(HWND window, const char *path) {
  HCURSOR cursor = ShowWaitCursor();
  // The file is read into a record of its own: the sound on show, its mix,
  // the title and the panel stay as they are until the file is accepted.
  DWORD length = 0;
  BYTE *image = LoadFileImage(nullptr, path, &length);
  if (image == nullptr) {
    char reason[ERROR_TEXT_CAPACITY];
    LastErrorReason(reason);
    RestoreCursor(cursor);
    ShowFileError(window, TEXT_CANNOT_OPEN, path, reason);
    return -1;
  }
  SoundData opened;
  memset(&opened, 0, sizeof(opened));
  opened.FileImage = image;
  int result = ParseWave(&opened, length);
  // The reader takes any sample width and channel count up to 8, but a sound
  // with no channels or samples narrower than a byte has no frames to mix,
  // draw or play: say so now, not at the first Mix.
  char status[STATUS_TEXT_CAPACITY];
  int failed = length == 0 && !IsEmptyFile(path)
                   ? ReadStatusText(status, result, opened.wFormatTag)
                   : OpenStatusText(status, result, &opened, length);
  if (result == WAVREAD_OK && !IsSoundValid(&opened)) result = WAVREAD_UNSUPPORTED;
  if (result != WAVREAD_OK) {
    FreeSoundData(&opened);
    RestoreCursor(cursor);
    if (failed) MessageBoxA(window, status, "Status", MB_OK);
    return result;
  }
  FreeSoundData(&OriginalSound);
  FreeSoundData(&MixSound);
  OriginalSound = opened;
  ShowFileTitle(window, path);
  SetUpMixerPanel(window, OriginalSound.nChannels, OriginalSound.wBitsPerSample);
  ShowWholeSound();
  Repaint(window);
  RestoreCursor(cursor);
  // A file cut short opens with the frames that are there; the user is told
  // once the sound is on show.
  if (TruncationText(status, &OriginalSound)) MessageBoxA(window, status, "Status", MB_OK);
  return result;
}

void OnOpenCommand(HWND window) {
  if (!ChooseOpenWavFile(window, OpenPath, PATH_CAPACITY)) return;
  OpenSoundFile(window, OpenPath);
}

int OpenNamedFile(HWND window, const char *path) {
  // OpenPath keeps the name when it fits. A longer one is opened as it is:
  // the file calls refuse it as File > Open would have, with its message.
  if (path != OpenPath && strlen(path) < (size_t)PATH_CAPACITY) {
    lstrcpynA(OpenPath, path, PATH_CAPACITY);
    path = OpenPath;
  }
  return OpenSoundFile(window, path);
}

void OnMixCommand(HWND window, int channels) {
  if (!IsSoundValid(&OriginalSound)) {
    ShowError(window, TEXT_NOT_READ);
    return;
  }
  // The mixer decodes 8, 16 and 24 bits; any other width would mix to a
  // constant. Open shows such a file's fields, but it is not mixed.
  char text[STATUS_TEXT_CAPACITY];
  if (!MixableWidthText(text, sizeof text, &OriginalSound)) {
    ShowError(window, text);
    return;
  }
  int bits = GetMixBits();
  MixStrip strips[MIX_STRIP_COUNT];
  memset(strips, 0, sizeof(strips));
  GetMixStrips(strips);
  HCURSOR cursor = ShowWaitCursor();
  int mixed = MixChannels(window, &MixSound, &OriginalSound, channels, bits, strips);
  // The export for a target mixes the original again at 16 bits with what
  // made this mix, whatever the panel shows by then.
  MixSoundRecipe.Channels = channels;
  MixSoundRecipe.Bits = bits;
  memcpy(MixSoundRecipe.Strips, strips, sizeof strips);
  UpdateGraphScrollBar(MixGraphWindow);
  InvalidateRect(MixGraphWindow, nullptr, TRUE);
  InvalidateRect(InfoWindow, nullptr, TRUE);
  UpdateWindow(InfoWindow);
  RestoreCursor(cursor);
  if (!mixed) {
    // The panel offers only widths and channel counts the mixer makes: what
    // fails is the mix's block.
    MixMemoryText(text, sizeof text, MixBlockBytes(&OriginalSound, channels, bits));
    ShowError(window, text);
  }
}

void OnPlayOriginalCommand(HWND window) {
  if (!IsSoundValid(&OriginalSound)) {
    ShowError(window, TEXT_NOT_READ);
    return;
  }
  PlaySoundData(window, &OriginalSound);
}

void OnPlayMixCommand(HWND window) {
  if (!IsSoundValid(&MixSound)) {
    ShowError(window, TEXT_NOT_MIXED);
    return;
  }
  PlaySoundData(window, &MixSound);
}

void OnZoomMarkedCommand(HWND window) {
  if (!ZoomToMarkedSection()) ShowError(window, TEXT_NOT_MIXED);
}

void OnSaveWavCommand(HWND window) {
  if (!IsSoundValid(&MixSound)) {
    ShowError(window, TEXT_NOT_MIXED);
    return;
  }
  if (!SaveWavChooser(window, SavePath, PATH_CAPACITY)) return;
  HCURSOR cursor = ShowWaitCursor();
  char reason[ERROR_TEXT_CAPACITY];
  int written = WriteWaveFile(SavePath, &MixSound, reason);
  RestoreCursor(cursor);
  if (!written) ShowWriteError(window, SavePath, reason);
}

void OnExportCommand(HWND window) {
  if (!IsSoundValid(&MixSound)) {
    ShowError(window, TEXT_NOT_MIXED);
    return;
  }
  ExportOptions options;
  options.Sound = &MixSound;
  options.Interleaved = 1;
  options.Signed = 0;
  if (DialogBoxParamA(AppInstance, MAKEINTRESOURCEA(IDD_EXPORT_OPTIONS), window,
                      ExportOptionsDlgProc, (LPARAM)&options) != IDOK)
    return;
  if (!SaveCChooser(window, SavePath, PATH_CAPACITY)) return;
  HCURSOR cursor = ShowWaitCursor();
  char reason[ERROR_TEXT_CAPACITY];
  int written = WriteCSource(SavePath, &MixSound, &options, reason);
  RestoreCursor(cursor);
  if (!written) ShowWriteError(window, SavePath, reason);
}

void OnExportTargetCommand(HWND window) {
  if (!IsSoundValid(&MixSound)) {
    ShowError(window, TEXT_NOT_MIXED);
    return;
  }
  // Every dialog opens on the same defaults: the program stores no settings.
  TargetExportRequest request;
  InitTargetExportRequest(&request, &MixSound);
  request.Original = &OriginalSound;
  request.Recipe = &MixSoundRecipe;
  if (DialogBoxParamA(AppInstance, MAKEINTRESOURCEA(IDD_TARGET_EXPORT), window, TargetExportDlgProc,
                      (LPARAM)&request) != IDOK)
    return;
  if (!SaveCChooser(window, SavePath, PATH_CAPACITY)) return;
  char headerPath[PATH_CAPACITY + 16], decoderPath[PATH_CAPACITY + 16];
  TargetFilePaths(SavePath, headerPath, decoderPath, sizeof headerPath);
  // A C file named NAME.h would be its own header: one of the two would be
  // lost, so neither is written.
  if (request.WriteHeader && lstrcmpiW(WideText(headerPath).c_str(), WideText(SavePath).c_str()) == 0) {
    ShowWriteError(window, SavePath, TEXT_TARGET_HEADER_IS_C_FILE);
    return;
  }
  HCURSOR cursor = ShowWaitCursor();
  size_t first = 0, last = 0;
  const SoundData *source = nullptr;
  EncodedSound encoded;
  char error[ERROR_TEXT_CAPACITY];
  if (!TargetChainSection(&request, &source, &first, &last, error)) {
    RestoreCursor(cursor);
    ShowError(window, error);
    return;
  }
  int converted = ConvertSectionForTarget(source, first, last, &request.Settings, &encoded, error);
  FreeTargetWideMix(&request);
  if (!converted) {
    RestoreCursor(cursor);
    char text[STATUS_TEXT_CAPACITY + ERROR_TEXT_CAPACITY];
    snprintf(text, sizeof text, "%s\n%s", TEXT_TARGET_CANNOT_CONVERT, error);
    text[sizeof text - 1] = '\0';
    ShowError(window, text);
    return;
  }
  TargetCOptions options;
  memset(&options, 0, sizeof options);
  options.Target = request.Target;
  options.Name = request.Name;
  options.DecoderPath = request.WriteDecoder ? decoderPath : nullptr;
  // OK counted the loop of the options it exports.
  if (request.SizeKnown && IsLoop(request.OutputLoop)) {
    options.LoopStart = request.OutputLoop.Start;
    options.LoopEnd = request.OutputLoop.End;
  }
  char reason[ERROR_TEXT_CAPACITY];
  int fault = SaveTargetFiles(SavePath, request.WriteHeader ? headerPath : nullptr, options.DecoderPath, &encoded,
                              &options, reason);
  FreeEncodedSound(&encoded);
  RestoreCursor(cursor);
  if (fault == TARGET_FILE_HEADER) ShowWriteError(window, headerPath, reason);
  else if (fault == TARGET_FILE_DECODER) ShowWriteError(window, decoderPath, reason);
  else if (fault != TARGET_FILES_SAVED) ShowWriteError(window, SavePath, reason);
}

int RunMainCommand(HWND window, int id) {
  switch (id) {
    case IDM_OPEN: OnOpenCommand(window); return 1;
    case IDM_MIX_MONO: OnMixCommand(window, 1); return 1;
    case IDM_MIX_STEREO: OnMixCommand(window, 2); return 1;
    case IDM_MIX_PANEL: OnMixCommand(window, GetMixChannels()); return 1;
    case IDM_PLAY_ORIGINAL: OnPlayOriginalCommand(window); return 1;
    case IDM_PLAY_MIX: OnPlayMixCommand(window); return 1;
    case IDM_SAVE_WAV: OnSaveWavCommand(window); return 1;
    case IDM_EXPORT_C: OnExportCommand(window); return 1;
    case IDM_EXPORT_TARGET: OnExportTargetCommand(window); return 1;
    case IDM_ZOOM_MARKED: OnZoomMarkedCommand(window); return 1;
    case IDM_WHOLE_SOUND: ShowWholeSound(); return 1;
    case IDM_ABOUT:
      DialogBoxParamA(AppInstance, MAKEINTRESOURCEA(IDD_ABOUTBOX), window, AboutDlgProc, 0);
      return 1;
    case IDM_EXIT: DestroyWindow(window); return 1;
  }
  return 0;
}
