#include "mixer_panel.h"

#include "program_state.h"
#include "view_class.h"

HWND MixerFaders[MIX_STRIP_COUNT];
HWND MixerInSpinners[MIX_STRIP_COUNT];
HWND MixerOutSpinners[MIX_STRIP_COUNT];
HWND MixerChannelSpinner;
HWND Mixer8BitButton;
HWND Mixer16BitButton;

#define FADER_FULL 100

LRESULT CALLBACK MixerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterMixerWindowClass(HINSTANCE instance) {
  return RegisterViewClass(instance, MixerWndProc, 0, MixerClassName);
}

int GetMixBits(void) {
  // Until the panel has its bit buttons, the mix is made with 8 bits.
  if (!Mixer8BitButton) return 8;
  return SendMessageA(Mixer8BitButton, BM_GETCHECK, 0, 0) == BST_CHECKED ? 8 : 16;
}

void GetMixStrips(MixStrip strips[MIX_STRIP_COUNT]) {
  // What the panel shows right after a file is opened: every fader full,
  // strip i reading channel i (0 beyond the file's channels) into channel 0.
  int i;
  for (i = 0; i < MIX_STRIP_COUNT; i++) {
    strips[i].FaderPos = FADER_FULL;
    strips[i].InChannel = i < OriginalSound.nChannels ? i : 0;
    strips[i].OutChannel = 0;
  }
}
