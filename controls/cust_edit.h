// The self-drawn single-line text field, class "CustEditCtrl": at most 255
// characters with a caret, selection by mouse or Shift and the arrows, word
// moves with Ctrl and the arrows, insert and overwrite mode, copy, cut and
// paste, an optional digits-only mode and a hover look. Keys are taken only
// after a click inside it has made the caret, until the focus goes. The
// edited text lives in the control's record, apart from the window text; the
// control sends nothing to its parent.
#ifndef QUENDREL_CONTROLS_CUST_EDIT_H
#define QUENDREL_CONTROLS_CUST_EDIT_H

#include <windows.h>

#include "shared_drawing.h"

#define CUST_EDIT_CLASS_NAME "CustEditCtrl"

// wParam nonzero: only the digits 0 to 9 may be typed or pasted; 0: any
// printable ASCII character. lParam ignored. Nothing is repainted; returns 0.
constexpr UINT CEM_SETDIGITSONLY = 16024;
// wParam and lParam ignored. Returns the digits-only flag as last set.
constexpr UINT CEM_GETDIGITSONLY = 16025;

// Every 100 ms while hot: a tick that finds the pointer elsewhere ends the
// hot look and stops the timer.
constexpr UINT_PTR IDT_EDIT_HOVER = 184;

// Room of the text buffer: 255 characters and the terminator.
constexpr int CUST_EDIT_TEXT_CAPACITY = 256;

// One per edit, in extra word 0. Character indices run from 0 to the text
// length; the selection is min(SelAnchor, SelEnd) up to max(...), excluded.
struct CustEditData {
  CustCtrlColors Colors;        // text and back colours of disabled, normal, hot are used
  COLORREF BevelColor[3];       // button highlight, face and shadow, read at creation
  HPEN BevelPen[3];             // one pen of each BevelColor, owned
  HFONT Font;                   // text, measuring and caret height; not owned; DEFAULT_GUI_FONT at first
  HWND Window;                  // the edit itself
  char Text[CUST_EDIT_TEXT_CAPACITY];  // the edited text, NUL-terminated
  int SelAnchor;                // where the selection was started
  int CursX;                    // the caret stands before this character
  int SelEnd;                   // the moving end of the selection
  int CursOffset;               // first character shown at the text area's left edge
  int Hot;                      // nonzero: the pointer is over the control
  UINT_PTR HoverTimer;          // id of the running hover timer, 0 when none runs
  int CaretOn;                  // nonzero: the caret exists and keys are taken
  int InsertMode;               // 1: typing inserts; 0: it overwrites the character after the caret
  int Selecting;                // nonzero: a mouse selection is under way, the mouse captured
  int DigitsOnly;               // nonzero: only digits are accepted
};

// Registers the class: style 0, arrow cursor, no background brush, 4 window
// extra bytes. The class atom, 0 on failure.
ATOM RegisterCustEditCtrl(HINSTANCE instance);
LRESULT CALLBACK CustEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The character index whose boundary lies nearest the client x, among those
// shown from CursOffset on; a tie goes to the left one.
int GetCharIndFromPos(const CustEditData *data, int x);

// Paints the background, bevel and text (the selection inverted) into dc.
void PaintCustEdit(const CustEditData *data, HDC dc, const RECT *client);

#endif
