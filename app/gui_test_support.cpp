/*
 * Drives the real main window for the window tests. The window is made on first demand and shared
 * through the global MainWindow, so changes one test makes to it stay for the next. Input files
 * are built in memory, written to the temporary directory and opened by path. Key presses are
 * posted to the focused window and then drained through the program's own message step.
 */
#include "gui_test_support.h"

#include <stdio.h>
#include <string.h>

#include "main_commands.h"
#include "main_window.h"
#include "program_state.h"
#include "resource.h"
#include "start_up.h"
#include "wav_reader.h"
#include "wav_test_files.h"

HWND TestMainWindow() {
  if (MainWindow != nullptr) return MainWindow;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!StartProgram(instance)) return nullptr;
  if (!CreateMainWindow(instance, SW_SHOW)) return nullptr;
  return MainWindow;
}

std::string TestPath(const char *name) {
  char dir[MAX_PATH];
  // The returned directory ends in a backslash, so the name is appended directly.
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

std::string WriteTestFile(const char *name, const std::string &bytes) {
  std::string path = TestPath(name);
  FILE *f = fopen(path.c_str(), "wb");
  if (f != nullptr) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return path;
}

std::string WriteTestWav(const char *name, int channels, int bits, int frames) {
  Bytes samples;
  for (int frame = 0; frame < frames; frame++) {
    for (int channel = 0; channel < channels; channel++) {
      // Stays within -100 to 99. Frame 3 of channel 1 gives 122 - 100 = 22, stored as 150 in 8
      // bits, which are unsigned around 128, or as 2200 in 16 bits.
      int value = (frame * 37 + channel * 11) % 200 - 100;
      if (bits == 8)
        samples.push_back((BYTE)(value + 128));
      else
        AppendU16(&samples, (unsigned)(value * 100));
    }
  }
  Bytes file = RiffFile(Concat({Chunk("fmt ", FormatBody(WAVE_FORMAT_PCM_TAG, channels, 8000, bits)),
                                Chunk("data", samples)}));
  return WriteTestFile(name, std::string(file.begin(), file.end()));
}

namespace {

// Borrows the caller's path, so it is valid only during the OpenFileWithDialogs call.
struct OpenContext {
  HWND Window;
  const std::string *Path;
};

void OpenWithoutDialog(void *context) {
  const OpenContext *open = (const OpenContext *)context;
  OpenSoundFile(open->Window, open->Path->c_str());
}

}  // namespace

ScriptRun OpenFileWithDialogs(HWND window, const std::string &path,
                              const std::vector<DialogStep> &steps) {
  OpenContext open = {window, &path};
  return RunWithDialogs(OpenWithoutDialog, &open, steps);
}

void PumpThroughProgramLoop(void *) {
  HACCEL accelerators =
      LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_QUENDREL));
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    TranslateAndDispatch(&message, accelerators);
}

void PressKey(WPARAM key, int modifiers) {
  BYTE keys[256], saved[256];
  GetKeyboardState(keys);
  memcpy(saved, keys, sizeof keys);
  if (modifiers & kCtrl) keys[VK_CONTROL] |= 0x80;
  if (modifiers & kShift) keys[VK_SHIFT] |= 0x80;
  SetKeyboardState(keys);
  HWND focus = GetFocus();
  PostMessageA(focus, WM_KEYDOWN, key, 1);
  PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
  // Posted keys carry no modifiers; the loop must run before the saved state returns, or Ctrl and
  // Shift would be lost.
  PumpThroughProgramLoop(nullptr);
  SetKeyboardState(saved);
}

std::string FixedChoice;

int ChooseFixedChoice(HWND, char *destination, int capacity) {
  // Cuts a longer path to capacity - 1 bytes and still ends it with a zero.
  lstrcpynA(destination, FixedChoice.c_str(), capacity);
  return 1;
}

