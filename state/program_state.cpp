/*
 * Gives the program-wide variables their single definition and fills the title and window class
 * names from the string table. As globals without initialisers they start as zero, null or empty
 * text.
 */
#include "program_state.h"

#include "resource.h"
#include "wav_reader.h"

HINSTANCE AppInstance;
HWND MainWindow;
char FrameClassName[TITLE_CAPACITY];
char TextClassName[TITLE_CAPACITY];
char GraphClassName[TITLE_CAPACITY];
char MixerClassName[TITLE_CAPACITY];
char MainClassName[TITLE_CAPACITY];

SoundData OriginalSound;
SoundData MixSound;
MixRecipe MixSoundRecipe;

HBRUSH BackgroundBrush;
COLORREF ChannelColors[CHANNEL_PEN_COUNT];
HPEN ChannelPens[CHANNEL_PEN_COUNT];
HFONT UiFont;
HANDLE PlayDoneEvent;
int GraphDragState;
LONG GraphViewFirst;
// The initial 0 means the whole sound, so the graphs start unzoomed.
LONG GraphViewFrames;

char OpenPath[PATH_CAPACITY];
char SavePath[PATH_CAPACITY];

HWND FrameWindows[4];
HWND InfoWindow;
HWND OriginalGraphWindow;
HWND MixGraphWindow;
HWND MixerPanelWindow;

// Must run before the class names are used to register or create windows. LoadStringA cuts a
// longer string to 99 characters plus the terminator.
void LoadProgramStrings(HINSTANCE instance) {
  LoadStringA(instance, IDS_APP_TITLE, AppTitle, TITLE_CAPACITY);
  LoadStringA(instance, IDS_MAIN_CLASS, MainClassName, TITLE_CAPACITY);
  LoadStringA(instance, IDS_FRAME_CLASS, FrameClassName, TITLE_CAPACITY);
  LoadStringA(instance, IDS_TEXT_CLASS, TextClassName, TITLE_CAPACITY);
  LoadStringA(instance, IDS_GRAPH_CLASS, GraphClassName, TITLE_CAPACITY);
  LoadStringA(instance, IDS_MIXER_CLASS, MixerClassName, TITLE_CAPACITY);
}
