// The self-drawn number spinner of the mixer panel, class "CustSpinnerCtrl":
// an integer between a minimum and a maximum, shown in a text field on the
// left, with an up and a down arrow stacked on the right. A click on an arrow
// steps the value by one within the range and holding it repeats the step; a
// click in the field edits the number in place (spin_edit.h). With the focus
// and not editing, the Up and Down keys step the value as the arrows do; the
// focus is shown as a dotted frame round the field. The spinner notifies
// nobody; its owner reads the value with CSPM_GETVALUE. In high contrast it
// draws in the system's colours (system_contrast.h) and takes them again at
// WM_SYSCOLORCHANGE.
#ifndef QUENDREL_CONTROLS_CUST_SPINNER_H
#define QUENDREL_CONTROLS_CUST_SPINNER_H

#include <windows.h>

#include "dpi_scale.h"
#include "shared_drawing.h"

constexpr char kCustSpinnerClassName[] = "CustSpinnerCtrl";

// wParam and lParam ignored. Returns the value.
constexpr UINT CSPM_GETVALUE = 20024;
// wParam the new value as a signed 32-bit number, stored as it is (not
// clamped to the range) without repainting; lParam ignored. Returns 0.
constexpr UINT CSPM_SETVALUE = 20025;
// wParam and lParam ignored. Returns the minimum.
constexpr UINT CSPM_GETMIN = 20026;
// wParam the new minimum; the value is left as it is, nothing is repainted;
// lParam ignored. Returns 0.
constexpr UINT CSPM_SETMIN = 20027;
// wParam and lParam ignored. Returns the maximum.
constexpr UINT CSPM_GETMAX = 20028;
// wParam the new maximum; the value is left as it is, nothing is repainted;
// lParam ignored. Returns 0.
constexpr UINT CSPM_SETMAX = 20029;

// Window timer, 500 ms, while an arrow is held: each tick steps the value
// again for the arrow under the pointer.
constexpr UINT_PTR IDT_SPIN_REPEAT = 123;
// Window timer, 100 ms, from the first move over the spinner until a tick
// finds the pointer gone, which clears the hot look.
constexpr UINT_PTR IDT_SPIN_HOVER = 124;

// Width of the arrow column on the right, at 96 dpi (scaled to the
// spinner's dpi).
constexpr int kSpinArrowWidth = 25;

// One per spinner, in extra word 0; made at WM_NCCREATE, freed at WM_NCDESTROY.
typedef struct CustSpinnerData {
  CustCtrlColors Colors;  // the shared colour set, indexed by CUST_STATE_...
  HFONT Font;             // font of the number and of all measuring, not owned
  HWND Window;            // the spinner itself
  int Dpi;                // the spinner's dpi, read at creation and at a dpi change
  int Value;              // current value, 1 at creation
  int Min;                // smallest value, 0 at creation
  int Max;                // largest value, 1 at creation
  int SelAnchor;          // character index where the selection started
  int CaretIndex;         // character index of the caret
  int SelEnd;             // character index of the selection's moving end
  int HotUp;              // nonzero: the pointer is over the up arrow
  int HotDown;            // nonzero: the pointer is over the down arrow
  int HotText;            // nonzero: the pointer is over the text field
  int UpPressed;          // nonzero: the up arrow is held
  int DownPressed;        // nonzero: the down arrow is held
  UINT_PTR RepeatTimer;   // IDT_SPIN_REPEAT while it runs, else 0
  UINT_PTR HoverTimer;    // IDT_SPIN_HOVER while it runs, else 0
  int CaretOn;            // nonzero: editing; the caret exists and keys are taken
  int InsertMode;         // 1: typed digits are inserted; 0: they overwrite
  int Selecting;          // nonzero: a drag in the field is selecting, mouse captured
  int Emptied;            // nonzero: an edit left no number; the field shows nothing
                          // and Value is Min until the next digit or the end of editing
  int FocusShown;         // nonzero: has the focus and shows it
} CustSpinnerData;

// Registers kCustSpinnerClassName: style 0, arrow cursor, no background
// brush, 4 window extra bytes. The class atom, 0 on failure.
ATOM RegisterCustSpinnerCtrl(HINSTANCE instance);
// A visible child spinner at (x, y) of the parent's client area, value 1 in
// the range 0 to 1. On failure tells the user in an "Error" box and returns
// null.
HWND CreateCustSpinnerCtrl(HINSTANCE instance, HWND parent, int id, int x, int y, int width,
                           int height);
LRESULT CALLBACK CustSpinnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The spinner's three areas in the given client rectangle; together they
// cover it without overlap. The arrows' column is kSpinArrowWidth scaled to
// dpi.
RECT SpinTextRect(const RECT *client, int dpi = kDesignDpi);
RECT SpinUpRect(const RECT *client, int dpi = kDesignDpi);
RECT SpinDownRect(const RECT *client, int dpi = kDesignDpi);
// Paints the whole spinner into dc, laid out in client, in the disabled look
// when disabled is nonzero, with the focus frame when FocusShown is set.
void PaintCustSpinner(const CustSpinnerData *data, HDC dc, const RECT *client, int disabled);

#endif
