// The program-wide state: declared here once, defined in program_state.cpp,
// owned by the main window. The views read it through this header only.
#ifndef QUENDREL_STATE_PROGRAM_STATE_H
#define QUENDREL_STATE_PROGRAM_STATE_H

#include <windows.h>

#include "mixer.h"
#include "sound_data.h"

constexpr int TITLE_CAPACITY = 100;
// Bytes of a path in UTF-8, its terminator included: room for the longest
// path of the wide file calls (32767 characters) in most scripts.
constexpr int PATH_CAPACITY = 32768;
constexpr int CHANNEL_PEN_COUNT = 8;

extern HINSTANCE AppInstance;                 // module instance of the program
extern HWND MainWindow;                       // the main window; Mix commands go here
extern char FrameClassName[TITLE_CAPACITY];   // string 32780
extern char TextClassName[TITLE_CAPACITY];    // string 32781
extern char GraphClassName[TITLE_CAPACITY];   // string 32782
extern char MixerClassName[TITLE_CAPACITY];   // string 32783
extern char MainClassName[TITLE_CAPACITY];    // string 32779
// The application title (string 103) is AppTitle of the WAV reader.

extern SoundData OriginalSound;               // the file opened, owns its file image
extern SoundData MixSound;                    // the mix, owns its sample block
extern MixRecipe MixSoundRecipe;              // what the mix was made with, taken when it was made

extern HBRUSH BackgroundBrush;                // RGB(128, 128, 128): background of frames and views
extern COLORREF ChannelColors[CHANNEL_PEN_COUNT];  // colour of channel i's waveform
extern HPEN ChannelPens[CHANNEL_PEN_COUNT];   // one-pixel solid pen of ChannelColors[i]
extern HFONT UiFont;                          // 10-point "MS Sans Serif" of the views
extern HANDLE PlayDoneEvent;                  // manual-reset event the playback waits on
extern int GraphDragState;                    // 0 none, 1 start marker, 2 end marker
extern LONG GraphViewFirst;                   // first frame both graphs show
extern LONG GraphViewFrames;                  // frames both graphs show; 0: the whole sound

extern char OpenPath[PATH_CAPACITY];          // last file chosen for Open
extern char SavePath[PATH_CAPACITY];          // last file chosen for either save command

extern HWND FrameWindows[4];                  // the frames of the four panes, top to bottom
extern HWND InfoWindow;                       // file information window (pane 0)
extern HWND OriginalGraphWindow;              // waveform of the original (pane 1)
extern HWND MixGraphWindow;                   // waveform of the mix (pane 2)
extern HWND MixerPanelWindow;                 // mixer panel (pane 3)

// Loads the application title and the class names from the string table.
void LoadProgramStrings(HINSTANCE instance);

#endif
