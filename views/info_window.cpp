#include "info_window.h"

#include <stdio.h>

#include "dpi_scale.h"
#include "program_state.h"
#include "resource.h"
#include "system_contrast.h"
#include "view_class.h"
#include "wav_reader.h"

int InfoSelection;
HFONT InfoButtonFont;
InfoButton InfoButtons[INFO_BUTTON_COUNT];

namespace {

// At 96 dpi, scaled to the window's.
constexpr int INFO_BUTTON_WIDTH = 100;
constexpr int INFO_BUTTON_HEIGHT = 25;
// Measured from one button's top to the next, so 10 pixels stay free between buttons 25 high.
constexpr int INFO_BUTTON_SPACING = 35;

// Hands out the column's next free buffer and counts it as used, so the caller must write a
// terminated string into it. There is no range check: FormatInfoLines takes up to six lines in
// column 0 and five in column 1, and a line added there needs room in InfoLines.
char *NextLine(InfoLines *lines, int column) { return lines->Text[column][lines->Count[column]++]; }

void FormatTagLine(char *text, const SoundData *shown) {
  char name[INFO_TEXT_CAPACITY];
  if (shown->wFormatTag == WAVE_FORMAT_EXTENSIBLE_TAG) {
    if (shown->ExtIsPcm == 1)
      snprintf(text, INFO_TEXT_CAPACITY, "Extended PCM format");
    else  // the first field of the sub-format identifies it (3 is IEEE float)
      snprintf(text, INFO_TEXT_CAPACITY, "Unsupported extended format %d",
               (int)shown->SubFormat.Data1);
    return;
  }
  FormatTagName(name, shown->wFormatTag);
  snprintf(text, INFO_TEXT_CAPACITY, "Format %d (%s)", (int)shown->wFormatTag, name);
}

// The markers, the section's length in seconds, and the view both graphs
// show when they are zoomed, as the graphs cut it to the mix.
void MarkerLine(char *text, const SoundData *mix) {
  // Both markers belong to the section, hence the + 1: 200 and 800 select 601 samples. The sum is
  // done in 64 bits so that it cannot overflow a LONG.
  long long selected = (long long)mix->MarkerEnd - mix->MarkerStart + 1;
  int used = snprintf(text, INFO_TEXT_CAPACITY, "Markers: %d, %d - No. of samples selected: %d",
                      (int)mix->MarkerStart, (int)mix->MarkerEnd, (int)selected);
  // snprintf returns the length the whole text would have had, so a result at or over the capacity
  // means it was cut and there is no room to append. The rate test avoids a division by zero.
  if (used > 0 && used < INFO_TEXT_CAPACITY && mix->nSamplesPerSec > 0)
    used += snprintf(text + used, INFO_TEXT_CAPACITY - used, " (%.3f s)",
                     (double)selected / mix->nSamplesPerSec);
  LONG frames = mix->NumSamples;
  if (used > 0 && used < INFO_TEXT_CAPACITY && GraphViewFrames > 0 && GraphViewFrames < frames) {
    LONG first = GraphViewFirst, last = frames - GraphViewFrames;
    // Keeps the view inside the mix: with 1000 frames, a view of 250 and a first frame of 900, the
    // last possible start is 750, and the line reads 750 to 999.
    first = first < 0 ? 0 : first > last ? last : first;
    snprintf(text + used, INFO_TEXT_CAPACITY - used, " - Shown: %d to %d", (int)first,
             (int)(first + GraphViewFrames - 1));
  }
}

void DrawColumn(HDC dc, int x, int top, int lineHeight, const InfoLines *lines, int column) {
  int y = top;
  int i;
  for (i = 0; i < lines->Count[column]; i++) {
    const char *text = lines->Text[column][i];
    int length = lstrlenA(text);
    SIZE size = {0, 0};
    RECT box;
    GetTextExtentPoint32A(dc, text, length, &size);
    // Twice the measured width, so that the line is never cut.
    SetRect(&box, x, y, x + 2 * size.cx, y + lineHeight);
    DrawTextA(dc, text, length, &box, 0);
    y += lineHeight;
  }
}

// The buttons' font for the window's dpi; nothing changes while the stock
// font serves, as it does at the screen's dpi.
void TakeButtonFont(int dpi) {
  HFONT old = InfoButtonFont;
  InfoButtonFont = CreateStockFontAtDpi(SYSTEM_FONT, dpi);
  if (old == nullptr && InfoButtonFont == nullptr) return;
  for (const InfoButton &button : InfoButtons)
    SendMessageA(button.Window, WM_SETFONT, (WPARAM)InfoButtonFont, FALSE);
  if (old != nullptr) DeleteObject(old);
}

void OnCreate(HWND window, const CREATESTRUCTA *create) {
  static const char *const captions[INFO_BUTTON_COUNT] = {"Original", "Mix"};
  RECT client;
  int i;
  GetClientRect(window, &client);
  const int dpi = WindowDpi(window);
  for (i = 0; i < INFO_BUTTON_COUNT; i++) {
    InfoButton *button = &InfoButtons[i];
    button->Id = IDC_INFO_ORIGINAL + i;
    button->X = client.right - ScaleToDpi(INFO_BUTTON_WIDTH, dpi);
    button->Y = client.top + i * ScaleToDpi(INFO_BUTTON_SPACING, dpi);
    lstrcpynA(button->Caption, captions[i], INFO_TEXT_CAPACITY);
    button->Window = CreateWindowExA(
        0, "BUTTON", button->Caption, WS_CHILD | BS_DEFPUSHBUTTON, button->X, button->Y,
        ScaleToDpi(INFO_BUTTON_WIDTH, dpi), ScaleToDpi(INFO_BUTTON_HEIGHT, dpi), window,
        (HMENU)(INT_PTR)button->Id, create->hInstance, nullptr);
    ShowWindow(button->Window, SW_SHOW);
    UpdateWindow(button->Window);
  }
  TakeButtonFont(dpi);
  InfoSelection = INFO_SHOW_ORIGINAL;
}

// At a new dpi the buttons take their sizes and font for it, at the right of
// the window as it is now, as at its creation.
void OnDpiChanged(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const int dpi = WindowDpi(window);
  TakeButtonFont(dpi);
  for (int i = 0; i < INFO_BUTTON_COUNT; i++) {
    InfoButton *button = &InfoButtons[i];
    button->X = client.right - ScaleToDpi(INFO_BUTTON_WIDTH, dpi);
    button->Y = client.top + i * ScaleToDpi(INFO_BUTTON_SPACING, dpi);
    SetWindowPos(button->Window, nullptr, button->X, button->Y, ScaleToDpi(INFO_BUTTON_WIDTH, dpi),
                 ScaleToDpi(INFO_BUTTON_HEIGHT, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(window, nullptr, TRUE);
}

void OnPaint(HWND window) {
  PAINTSTRUCT paint;
  RECT client;
  HDC dc;
  if (!GetUpdateRect(window, nullptr, FALSE)) return;
  dc = BeginPaint(window, &paint);
  GetClientRect(window, &client);
  PaintInfoWindow(dc, &client);
  EndPaint(window, &paint);
}

void OnPrintClient(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  // No BeginPaint erases the background here as it does in OnPaint, and the text is drawn
  // transparent, so the fill must come first.
  FillRect(dc, &client, BackgroundBrush);
  PaintInfoWindow(dc, &client);
}

void OnCommand(HWND window, int id) {
  if (id == IDC_INFO_ORIGINAL) InfoSelection = INFO_SHOW_ORIGINAL;
  if (id == IDC_INFO_MIX) InfoSelection = INFO_SHOW_MIX;
  // Erasing matters because the new lines may be shorter than the old ones. Any command id gets
  // this repaint, not just the two buttons'.
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

}  // namespace

void FormatInfoLines(const SoundData *shown, const SoundData *mix, InfoLines *lines) {
  lines->Count[0] = 0;
  lines->Count[1] = 0;

  snprintf(NextLine(lines, 0), INFO_TEXT_CAPACITY, "Data size %d", (int)shown->DataSize);
  FormatTagLine(NextLine(lines, 0), shown);
  snprintf(NextLine(lines, 0), INFO_TEXT_CAPACITY, "Num channels %d", (int)shown->nChannels);
  snprintf(NextLine(lines, 0), INFO_TEXT_CAPACITY, "Samples per sec %d",
           (int)shown->nSamplesPerSec);
  if (mix->SampleData) {
    NextLine(lines, 0)[0] = '\0';
    MarkerLine(NextLine(lines, 0), mix);
  }

  snprintf(NextLine(lines, 1), INFO_TEXT_CAPACITY, "Ave bytes per sec %d",
           (int)shown->nAvgBytesPerSec);
  snprintf(NextLine(lines, 1), INFO_TEXT_CAPACITY, "Block align %d", (int)shown->nBlockAlign);
  if (shown->wFormatTag == WAVE_FORMAT_EXTENSIBLE_TAG)
    snprintf(NextLine(lines, 1), INFO_TEXT_CAPACITY, "Bits per sample %d, container size %d",
             (int)shown->ValidBits, (int)shown->wBitsPerSample);
  else
    snprintf(NextLine(lines, 1), INFO_TEXT_CAPACITY, "Bits per sample %d",
             (int)shown->wBitsPerSample);
  snprintf(NextLine(lines, 1), INFO_TEXT_CAPACITY, "Data offset %d", (int)shown->DataOffset);
  snprintf(NextLine(lines, 1), INFO_TEXT_CAPACITY, "No. Samples %d", (int)shown->NumSamples);
  if (shown->LoopFound)
    snprintf(NextLine(lines, 1), INFO_TEXT_CAPACITY, "Loop: %lu to %lu%s", (unsigned long)shown->LoopFirst,
             (unsigned long)shown->LoopLast, HasLoopWithinSound(shown) ? "" : " (past the last frame: not used)");
}

void DrawInfoLines(HDC dc, const RECT *client, HFONT font, const InfoLines *lines, int dpi) {
  int oldMode = SetBkMode(dc, TRANSPARENT);
  // On the window colour of high contrast, the text takes the system's text
  // colour; otherwise it stays the device context's black.
  bool contrast = HighContrastOn();
  COLORREF oldColor = contrast ? SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT)) : 0;
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  SIZE letter = {0, 0};
  GetTextExtentPoint32A(dc, "M", 1, &letter);
  DrawColumn(dc, client->left, client->top, letter.cy, lines, 0);
  DrawColumn(dc, client->left + ScaleToDpi(INFO_COLUMN2_X, dpi), client->top, letter.cy, lines,
             1);
  if (font) SelectObject(dc, oldFont);
  if (contrast) SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

void PaintInfoWindow(HDC dc, const RECT *client) {
  InfoLines lines;
  const SoundData *shown;
  if (!IsSoundValid(&OriginalSound)) return;
  // With Mix chosen and no mix (none made yet, or the last one released by
  // an Open), there are no mix fields to print: the fields of a released mix
  // would describe a sound that no longer exists.
  if (InfoSelection == INFO_SHOW_MIX && !IsSoundValid(&MixSound)) return;
  shown = InfoSelection == INFO_SHOW_MIX ? &MixSound : &OriginalSound;
  FormatInfoLines(shown, &MixSound, &lines);
  const int dpi = InfoWindow != nullptr ? WindowDpi(InfoWindow) : kDesignDpi;
  DrawInfoLines(dc, client, UiFont, &lines, dpi);
}

LRESULT CALLBACK TextWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate(window, (const CREATESTRUCTA *)lParam);
      return 0;
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_PRINTCLIENT:
      OnPrintClient(window, (HDC)wParam);
      return 0;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam));
      return 0;
    case WM_DPICHANGED_AFTERPARENT:
      OnDpiChanged(window);
      return 0;
    case WM_NCDESTROY:
      // The buttons that held it are gone.
      if (InfoButtonFont != nullptr) DeleteObject(InfoButtonFont);
      InfoButtonFont = nullptr;
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterTextWindowClass(HINSTANCE instance) {
  return RegisterViewClass(instance, TextWndProc, 0, TextClassName);
}
