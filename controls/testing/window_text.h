// Tests only: a window's text as GetWindowTextA gives it (a title, a
// button's caption, the number a fader or spinner shows), up to 255 bytes.
#ifndef QUENDREL_CONTROLS_TESTING_WINDOW_TEXT_H
#define QUENDREL_CONTROLS_TESTING_WINDOW_TEXT_H

#include <windows.h>

#include <string>

std::string WindowText(HWND window);

#endif
