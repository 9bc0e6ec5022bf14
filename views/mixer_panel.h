// The mixer panel: eight channel strips, the channel count, the bit choice
// and the Mix button. For now the class is registered and its controls are
// not yet made: every handle below is null.
#ifndef QUENDREL_VIEWS_MIXER_PANEL_H
#define QUENDREL_VIEWS_MIXER_PANEL_H

#include <windows.h>

#include "mixer.h"

extern HWND MixerFaders[MIX_STRIP_COUNT];        // strip faders, ids 45000..45007
extern HWND MixerInSpinners[MIX_STRIP_COUNT];    // input-channel spinners, ids 45100..45107
extern HWND MixerOutSpinners[MIX_STRIP_COUNT];   // output-channel spinners, ids 45200..45207
extern HWND MixerChannelSpinner;                 // channels of the mix, id 45250
extern HWND Mixer8BitButton;                     // "8 bit", id 45500
extern HWND Mixer16BitButton;                    // "16 bit", id 45501

// Registers MixerClassName: arrow cursor, BackgroundBrush, no extra bytes.
// The class atom, 0 on failure.
ATOM RegisterMixerWindowClass(HINSTANCE instance);
LRESULT CALLBACK MixerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// 8 when "8 bit" is checked, else 16.
int GetMixBits(void);
// The eight strips' fader positions and channels, disabled strips too.
void GetMixStrips(MixStrip strips[MIX_STRIP_COUNT]);

#endif
