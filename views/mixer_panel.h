// The mixer panel: eight channel strips (input-channel spinner, fader,
// output-channel spinner), the number of channels of the mix, the choice of
// 8 or 16 bits and the Mix button. Exactly one panel exists. It makes its
// controls once, at WM_CREATE, and never moves them; the main window reaches
// them through the handles below, sets them up after every Open and reads
// them with GetMixBits and GetMixStrips for every mix. A screen reader
// hears each strip's controls by strip ("Fader 3", "Input channel of strip
// 3") and the bit buttons as radio buttons.
#ifndef QUENDREL_VIEWS_MIXER_PANEL_H
#define QUENDREL_VIEWS_MIXER_PANEL_H

#include <windows.h>

#include "mixer.h"

constexpr int kMixerLabelCount = 4;

// The panel's controls, null until the panel has made them and again once it
// is destroyed.
extern HWND MixerLabels[kMixerLabelCount];       // "Input chan:", "Fader", "Output chan:",
                                                 // "No. of channels in mix", ids 45200..45203
extern HWND MixerFaders[MIX_STRIP_COUNT];        // strip faders, ids 45000..45007, 0..100
extern HWND MixerInSpinners[MIX_STRIP_COUNT];    // input-channel spinners, ids 45100..45107
extern HWND MixerOutSpinners[MIX_STRIP_COUNT];   // output-channel spinners, ids 45200..45207
extern HWND MixerChannelSpinner;                 // channels of the mix (1 or 2), id 45250
extern HWND Mixer8BitButton;                     // "8 bit" radio button, id 45500
extern HWND Mixer16BitButton;                    // "16 bit" radio button, id 45501
extern HWND MixerMixButton;                      // "Mix", id 45200
// The stock fonts at the panel's dpi where it is not the screen's (a monitor
// of another dpi), made by the panel and deleted by it; null where the stock
// fonts themselves serve. MixerControlFont is DEFAULT_GUI_FONT's, of the
// faders and spinners; MixerButtonFont SYSTEM_FONT's, of the buttons.
extern HFONT MixerControlFont;
extern HFONT MixerButtonFont;
// The size of "M" in UiFont, measured at WM_CREATE; its height sets the
// rows of the right-hand controls.
extern SIZE MixerLetterSize;

// Registers MixerClassName: arrow cursor, BackgroundBrush, no extra bytes.
// The class atom, 0 on failure.
ATOM RegisterMixerWindowClass(HINSTANCE instance);
// WM_COMMAND from the Mix button sends MainWindow "Mix to Stereo" when the
// channel-count spinner shows 2, else "Mix to Mono", and waits for it.
// WM_CTLCOLORSTATIC gives the labels and radio buttons a transparent
// background, so their text stands on the grey panel; in high contrast the
// text takes the system's text colour.
LRESULT CALLBACK MixerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The keyboard's way through the panel, for the message loop to call with
// each message before it is translated. Tab and Shift+Tab move the focus
// through the controls in reading order, strip by strip (input spinner,
// fader, output spinner), then the channel-count spinner, the bit buttons
// (one stop, on the checked one), Mix and, once there is a mix, the mix's
// graph (MixGraphWindow), round again after the last, over disabled
// controls; Tab with the focus on the main window itself enters the panel at
// its first control (Shift+Tab at the last stop). The arrows move between
// the bit buttons and check the one they reach; Enter on Mix mixes.
// Returns nonzero when it took the message, which then goes no further.
int MixerPanelKey(const MSG *message);
// The panel's control (or the mix's graph) that had the focus when the main
// window was last deactivated, null when the focus was elsewhere.
extern HWND MixerLastFocus;
// For the main window's WM_ACTIVATE (wParam as it comes): on deactivation
// notes the panel's control with the focus; on activation gives it the focus
// back, so that the keyboard is where it was after Alt+Tab or a closed box.
// Nonzero when it gave the focus back (the default handling, which would
// put the focus on the main window, is then skipped).
int MixerPanelActivate(WPARAM wParam);

// The channels of the mix the panel is set for: 2 when the channel-count
// spinner shows 2, else 1.
int GetMixChannels();
// 8 when "8 bit" is checked, else 16.
int GetMixBits();
// The eight strips' fader positions and channels, disabled strips too.
void GetMixStrips(MixStrip strips[MIX_STRIP_COUNT]);

#endif
