#include "gui_test_support.h"

#include <stdio.h>
#include <string.h>

#include "main_window.h"
#include "program_state.h"
#include "start_up.h"

#define SCRIPT_TICK_MS 20
#define SCRIPT_DEADLINE_TICKS 500  // ten seconds for a dialog to come

HWND TestMainWindow() {
  if (MainWindow != NULL) return MainWindow;
  HINSTANCE instance = GetModuleHandleA(NULL);
  if (!StartProgram(instance)) return NULL;
  if (!CreateMainWindow(instance, SW_SHOW)) return NULL;
  return MainWindow;
}

std::string TestPath(const char *name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

std::string WriteTestFile(const char *name, const std::string &bytes) {
  std::string path = TestPath(name);
  FILE *f = fopen(path.c_str(), "wb");
  if (f != NULL) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return path;
}

static void Put16(std::string &s, int v) {
  s += (char)(v & 0xFF);
  s += (char)((v >> 8) & 0xFF);
}

static void Put32(std::string &s, unsigned v) {
  Put16(s, (int)(v & 0xFFFF));
  Put16(s, (int)(v >> 16));
}

std::string WriteTestWav(const char *name, int channels, int bits, int frames) {
  int bytesPerSample = bits / 8;
  int blockAlign = channels * bytesPerSample;
  unsigned dataSize = (unsigned)(frames * blockAlign);
  std::string s = "RIFF";
  Put32(s, 36 + dataSize);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, channels);
  Put32(s, 8000);
  Put32(s, 8000u * blockAlign);
  Put16(s, blockAlign);
  Put16(s, bits);
  s += "data";
  Put32(s, dataSize);
  for (int frame = 0; frame < frames; frame++) {
    for (int channel = 0; channel < channels; channel++) {
      int value = (frame * 37 + channel * 11) % 200 - 100;
      if (bits == 8)
        s += (char)(value + 128);
      else
        Put16(s, value * 100);
    }
  }
  return WriteTestFile(name, s);
}

void PressOk(HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); }
void PressCancel(HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }
void ClickControl(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::string ControlText(HWND dialog, int id) {
  char text[1024] = "";
  GetDlgItemTextA(dialog, id, text, sizeof(text));
  return text;
}

// The one script that runs (the timer procedure cannot take a context).
static const std::vector<DialogStep> *ActiveSteps;
static ScriptRun *ActiveRun;
static int ScriptTicks;

static void CALLBACK ScriptTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (ActiveSteps == NULL) return;
  ScriptTicks++;
  if ((size_t)ActiveRun->StepsDone < ActiveSteps->size()) {
    const DialogStep &step = (*ActiveSteps)[ActiveRun->StepsDone];
    HWND dialog = FindWindowA("#32770", step.Title);
    if (dialog != NULL && IsWindowVisible(dialog)) {
      // A message box's text is its static control 0xFFFF.
      ActiveRun->Texts.push_back(ControlText(dialog, 0xFFFF));
      ActiveRun->StepsDone++;
      ScriptTicks = 0;
      step.Act(dialog);
      return;
    }
  }
  if (ScriptTicks > SCRIPT_DEADLINE_TICKS) {
    // Something unexpected is open, or an expected dialog never came.
    ActiveRun->TimedOut = 1;
    HWND stray = FindWindowA("#32770", NULL);
    if (stray != NULL && GetWindowThreadProcessId(stray, NULL) == GetCurrentThreadId())
      PostMessageA(stray, WM_COMMAND, IDCANCEL, 0);
    ScriptTicks = 0;
  }
}

ScriptRun RunWithDialogs(void (*run)(void *), void *context, const std::vector<DialogStep> &steps) {
  ScriptRun result;
  ActiveSteps = &steps;
  ActiveRun = &result;
  ScriptTicks = 0;
  UINT_PTR timer = SetTimer(NULL, 0, SCRIPT_TICK_MS, ScriptTimerProc);
  run(context);
  KillTimer(NULL, timer);
  ActiveSteps = NULL;
  ActiveRun = NULL;
  return result;
}

struct CommandContext {
  HWND Window;
  int Id;
};

static void SendCommand(void *context) {
  CommandContext *c = (CommandContext *)context;
  SendMessageA(c->Window, WM_COMMAND, c->Id, 0);
}

ScriptRun RunCommandWithDialogs(HWND window, int id, const std::vector<DialogStep> &steps) {
  CommandContext context = {window, id};
  return RunWithDialogs(SendCommand, &context, steps);
}
