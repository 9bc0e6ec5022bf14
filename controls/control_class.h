// What the four self-drawn controls share: their window classes (class style
// 0, the arrow cursor, no background brush, as they paint every pixel
// themselves, and extra word 0 for the control's record), the life of that
// record, and the messages every one of them answers alike.
#ifndef QUENDREL_CONTROLS_CONTROL_CLASS_H
#define QUENDREL_CONTROLS_CONTROL_CLASS_H

#include <windows.h>

#include <stddef.h>

// Registers one control class. The class atom, 0 on failure.
ATOM RegisterControlClass(HINSTANCE instance, WNDPROC procedure, const char *className);

// A visible child control of the class with the text "100" at (x, y) of the
// parent's client area. On failure tells the user in an "Error" box, with no
// owner, and returns null.
HWND CreateControlWindow(HINSTANCE instance, const char *className, HWND parent, int id, int x,
                         int y, int width, int height);

// A zero-filled record of size bytes from the process heap, null when there
// is no memory; FreeControlRecord gives it back.
void *NewControlRecord(size_t size);
// Ends WM_NCCREATE: puts the record into extra word 0 and the creation's
// text into the window text, as the default procedure would have done.
// Returns TRUE, so that the window is created.
LRESULT AttachControlRecord(HWND window, const CREATESTRUCTA *create, void *record);
// Clears extra word 0, so that messages after WM_NCDESTROY find no record,
// frees the record and cuts off the accessible object (ReleaseAccessible).
void FreeControlRecord(HWND window, void *record);

// The control's record from extra word 0; null before WM_NCCREATE has stored
// it and after WM_NCDESTROY.
template <typename Data>
Data *ControlRecord(HWND window) {
  return (Data *)GetWindowLongPtrA(window, 0);
}

// Answers the messages all the controls answer alike, for a control whose
// font is *font: WM_ERASEBKGND with 1 (the paint covers everything),
// WM_MOUSEACTIVATE by taking the focus and answering MA_ACTIVATE, WM_SETFONT
// by storing wParam in *font without repainting and answering 0, WM_GETFONT
// with *font, as the standard controls answer it. Returns
// nonzero, with the answer in *answer, when the message was one of these.
int AnswerControlMessage(HWND window, UINT message, WPARAM wParam, HFONT *font, LRESULT *answer);

// Whether the control shows that it holds the keyboard focus: it holds it,
// and its window's keyboard cues do not hide focus (WM_QUERYUISTATE).
int FocusLookShown(HWND window);

// Repaints the whole control at once, without erasing: what a control does
// after each change of its state.
void RepaintControl(HWND window);

// The client point of a mouse message. Signed: while the mouse is captured,
// points left of or above the control come as negative numbers.
POINT MousePoint(LPARAM lParam);
// Whether a client point lies inside the control.
bool PointInClient(HWND window, POINT point);
// Where the pointer is now, in the control's client coordinates: what the
// hover and repeat timers look at.
POINT PointerPosition(HWND window);

#endif
