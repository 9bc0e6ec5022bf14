// The file information window: the format fields of the original or of the
// mix in two columns (with the file's loop), the mix's markers under them, and two buttons,
// "Original" and "Mix", that choose the record shown.
#ifndef QUENDREL_VIEWS_INFO_WINDOW_H
#define QUENDREL_VIEWS_INFO_WINDOW_H

#include <windows.h>

#include "sound_data.h"

constexpr int INFO_SHOW_ORIGINAL = 0;
constexpr int INFO_SHOW_MIX = 1;
constexpr int INFO_BUTTON_COUNT = 2;
constexpr int INFO_TEXT_CAPACITY = 256;
constexpr int INFO_COLUMN2_X = 300;  // at 96 dpi
constexpr int INFO_MAX_LINES = 6;

// One of the two buttons at the window's right edge.
struct InfoButton {
  int Id;                           // control id, 20000 or 20001
  int X, Y;                         // client position at creation and at a dpi change
  HWND Window;                      // the "BUTTON" window
  char Caption[INFO_TEXT_CAPACITY]; // "Original" or "Mix"
};

// The lines printed, column by column; an empty text is an empty line.
struct InfoLines {
  int Count[2];                                         // lines in column 1, column 2
  char Text[2][INFO_MAX_LINES][INFO_TEXT_CAPACITY];     // [column][line]
};

// Window-wide state: there is one file information window.
// SYSTEM_FONT at the window's dpi for the buttons where it is not the
// screen's, made and deleted by the window; null where the stock font serves.
extern HFONT InfoButtonFont;
extern int InfoSelection;                        // INFO_SHOW_ORIGINAL or INFO_SHOW_MIX
extern InfoButton InfoButtons[INFO_BUTTON_COUNT];

// Registers TextClassName: arrow cursor, BackgroundBrush, no extra bytes.
// The class atom, 0 on failure.
ATOM RegisterTextWindowClass(HINSTANCE instance);
LRESULT CALLBACK TextWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The lines for the record shown; the marker line always reports the mix,
// and appears only while the mix has sample memory; the file's loop, when
// it has one, ends the second column.
void FormatInfoLines(const SoundData *shown, const SoundData *mix, InfoLines *lines);
// Draws the lines into dc from the top left of client, in font (if any),
// with a transparent background; the second column stands at INFO_COLUMN2_X
// scaled to dpi.
void DrawInfoLines(HDC dc, const RECT *client, HFONT font, const InfoLines *lines, int dpi);
// What the window paints: the selected record's lines, when the original is
// valid; nothing otherwise.
void PaintInfoWindow(HDC dc, const RECT *client);

#endif
