// Tests only: the creation of a self-drawn control made to fail, for the
// tests of the message their creation routines show.
#ifndef QUENDREL_CONTROLS_TESTING_FAILED_CREATION_H
#define QUENDREL_CONTROLS_TESTING_FAILED_CREATION_H

#include <windows.h>

#include "dialog_script.h"

// A creation routine of a control: CreateCustSliderCtrl, CreateCustSpinnerCtrl.
typedef HWND (*CreateControlProc)(HINSTANCE instance, HWND parent, int id, int x, int y,
                                  int width, int height);

// Calls create with a parent window that has been destroyed, pressing OK on
// the "Error" box it shows. *created gets what create returned (it is set to
// a window beforehand, so that a call that never returns shows as not null).
ScriptRun CreateUnderDestroyedParent(CreateControlProc create, HWND *created);

#endif
