// The About dialog (resource 103): banner, name, notice and version, and a
// static text turned into a link to the home page. Tab reaches the link,
// which then shows a focus frame, and Enter on it opens the page as a click
// does.
#ifndef QUENDREL_ABOUT_ABOUT_DIALOG_H
#define QUENDREL_ABOUT_ABOUT_DIALOG_H

#include <windows.h>

constexpr char ABOUT_NOTICE[] = "Copyright (C) 2026 The Quendrel developers";
constexpr char ABOUT_VERSION_FORMAT[] = "Version %2d.%2d.%2d.%2d";
constexpr int LINK_STATE_NORMAL = 0;
constexpr int LINK_STATE_HOT = 1;
// High words of the WM_COMMAND the link posts to its dialog.
constexpr UINT LINK_NOTIFY_PRESS = WM_LBUTTONDOWN;
constexpr UINT LINK_NOTIFY_RELEASE = WM_LBUTTONUP;

// In the link control's GWL_USERDATA while it is a link.
struct HyperlinkData {
  WNDPROC PreviousProc;   // the static control's procedure before
  HFONT NormalFont;       // the control's font; not owned
  HFONT UnderlinedFont;   // NormalFont underlined; owned
};

// In the dialog's GWL_USERDATA while it is subclassed.
struct HyperlinkDialogData {
  WNDPROC PreviousProc;   // the dialog's procedure before
};

// State of the link; one About dialog exists at a time.
extern LONG LinkState;             // LINK_STATE_NORMAL or LINK_STATE_HOT
extern COLORREF LinkColors[2];     // text colour by link state

// Opens the home page; ShellExecuteA unless replaced (tests replace it).
typedef void (*OpenHomePageProc)(HWND owner, const char *address);
extern OpenHomePageProc OpenHomePage;

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills edit editId with the name, the notice and the version, each line
// ended by "\r\n", and makes it read-only.
void SetAboutText(HWND dialog, int editId);
// Subclasses the static control (and, once, its dialog) into a link. 1.
int MakeHyperlink(HWND control);

#endif
