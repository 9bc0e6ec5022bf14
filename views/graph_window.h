// The waveform graph of one SoundData record. For now it stores the record
// and the marker mode and paints only its grey background.
#ifndef QUENDREL_VIEWS_GRAPH_WINDOW_H
#define QUENDREL_VIEWS_GRAPH_WINDOW_H

#include <windows.h>

#include "sound_data.h"

// wParam ignored, lParam the SoundData * to draw (not owned). Stores the
// pointer without repainting; returns 0.
#define GWM_SETSOUND 11024
// wParam nonzero: the markers are drawn and the mouse moves them; 0: off.
// lParam ignored. Stores the flag without repainting; returns 0.
#define GWM_SETMARKERMODE 11025

// One per graph window, in extra word 0.
typedef struct GraphWindowData {
  HWND Window;        // the graph itself
  int MarkersOn;      // nonzero: markers shown and movable; 0 until set
  SoundData *Sound;   // the record drawn; null until set
} GraphWindowData;

// Registers GraphClassName: arrow cursor, BackgroundBrush, 4 extra bytes.
// The class atom, 0 on failure.
ATOM RegisterGraphWindowClass(HINSTANCE instance);
LRESULT CALLBACK GraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
