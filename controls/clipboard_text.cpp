/*
 * Moves text between a caller's buffer and the clipboard. Once a call has opened the clipboard, it
 * closes it on every way out.
 */
#include "clipboard_text.h"

int CopyTextToClipboard(HWND window, const char *text, int length) {
  HGLOBAL block;
  char *copy;
  if (length < 0) return 0;
  if (!OpenClipboard(window)) return 0;
  block = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)length + 1);
  copy = block ? (char *)GlobalLock(block) : nullptr;
  if (!copy) {
    if (block) GlobalFree(block);
    CloseClipboard();
    return 0;
  }
  // The limit counts the NUL, so length + 1 copies at most length characters.
  lstrcpynA(copy, text, length + 1);
  GlobalUnlock(block);
  // Emptied only once the copy is ready, so running out of memory leaves the old contents in
  // place.
  EmptyClipboard();
  if (!SetClipboardData(CF_TEXT, block)) {
    // The clipboard did not take the block, so it is still ours.
    GlobalFree(block);
    CloseClipboard();
    return 0;
  }
  CloseClipboard();
  return 1;
}

int PasteTextFromClipboard(HWND window, char *buffer, int capacity) {
  HANDLE data;
  const char *text;
  int pasted = 0;
  if (!OpenClipboard(window)) return 0;
  data = GetClipboardData(CF_TEXT);
  text = data ? (const char *)GlobalLock(data) : nullptr;
  if (text) {
    if (lstrlenA(text) < capacity) {
      lstrcpyA(buffer, text);
      pasted = 1;
    }
    GlobalUnlock(data);
  }
  CloseClipboard();
  return pasted;
}
