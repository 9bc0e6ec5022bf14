// In-place editing of the spinner's number: a caret, a selection made with
// the mouse or with Shift and the arrow keys, digits typed in insert or
// overwrite mode, Backspace and Delete, and copy, cut and paste. The spinner
// keeps only its value, so every edit is checked against the range at once:
// a digit that would leave the range is refused, and an edit that leaves no
// number sets the minimum while the field shows nothing until the next digit.
#ifndef QUENDREL_CONTROLS_SPIN_EDIT_H
#define QUENDREL_CONTROLS_SPIN_EDIT_H

#include <windows.h>

#include "cust_spinner.h"

// Starts or continues editing with the caret at the character boundary
// nearest to x (client pixels); a tie goes to the earlier boundary.
void SpinPlaceCaret(CustSpinnerData *data, int x);
// Ends editing: the caret goes, the selection stays, an emptied field shows
// its value again.
void SpinEndEdit(CustSpinnerData *data);
// The text the field shows into text (capacity characters with the NUL):
// the value with "%d", or nothing while an edit has emptied the field. Its
// length.
int SpinShownText(const CustSpinnerData *data, char *text, int capacity);
// Handles a WM_KEYDOWN key while editing. 1 when it is one of the editing
// keys, 0 when it is not (the message then goes to the default procedure).
int SpinEditKey(CustSpinnerData *data, HWND window, int key);
// Handles a WM_CHAR character while editing. 1 for a digit, also when it is
// refused; 0 for any other character.
int SpinEditChar(CustSpinnerData *data, HWND window, int ch);

#endif
