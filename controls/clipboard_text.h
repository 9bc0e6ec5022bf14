// Plain-text (CF_TEXT) clipboard access for the custom edit and the
// spinner's value editing.
#ifndef QUENDREL_CONTROLS_CLIPBOARD_TEXT_H
#define QUENDREL_CONTROLS_CLIPBOARD_TEXT_H

#include <windows.h>

// Puts the first length characters of text on the clipboard. 1 done, 0 failed.
int CopyTextToClipboard(HWND window, const char *text, int length);
// Copies the clipboard text with its NUL into buffer when it is shorter than
// capacity; longer text is refused whole and the buffer left alone.
// 1 pasted, 0 nothing pasted.
int PasteTextFromClipboard(HWND window, char *buffer, int capacity);

#endif
