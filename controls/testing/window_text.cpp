/*
 * Reads into a buffer that starts empty, so a failed read gives an empty string.
 */
#include "window_text.h"

std::string WindowText(HWND window) {
  char text[256] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}
