#include "gui_test_support.h"

#include <stdio.h>
#include <string.h>

#include "main_window.h"
#include "program_state.h"
#include "start_up.h"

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
