#include "spin_edit.h"

#include <stdio.h>
#include <string.h>

#include "clipboard_text.h"

namespace {

// The working copy of the text: a 32-bit number with a digit put into it
// needs 13 characters; the clipboard's text is read into a buffer of its own.
constexpr int kTextCapacity = 256;
constexpr int kInsertCaretWidth = 1;
constexpr int kOverwriteCaretWidth = 4;
constexpr char kCopyKey = 0x43;   // C
constexpr char kCutKey = 0x58;    // X
constexpr char kPasteKey = 0x56;  // V

struct SpinText {
  char Chars[kTextCapacity];
  int Length;
};

SpinText FormatValue(const CustSpinnerData *data) {
  SpinText text;
  text.Length = SpinShownText(data, text.Chars, sizeof text.Chars);
  return text;
}

bool IsDigit(int ch) { return ch >= '0' && ch <= '9'; }

bool IsHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Reads a decimal number from the start of the text as "%d" would: blanks,
// an optional sign, then digits. Worked out in 64 bits and held at a bound
// far beyond any int, so a long run of digits compares as too large instead
// of wrapping. 0 when there is no number.
int ParseNumber(const SpinText &text, long long *number) {
  constexpr long long kBound = 1LL << 40;
  int i = 0;
  while (i < text.Length && (text.Chars[i] == ' ' || text.Chars[i] == '\t')) i++;
  bool negative = false;
  if (i < text.Length && (text.Chars[i] == '-' || text.Chars[i] == '+')) {
    negative = text.Chars[i] == '-';
    i++;
  }
  if (i >= text.Length || !IsDigit(text.Chars[i])) return 0;
  long long value = 0;
  for (; i < text.Length && IsDigit(text.Chars[i]); i++) {
    if (value < kBound) value = value * 10 + (text.Chars[i] - '0');
  }
  *number = negative ? -value : value;
  return 1;
}

// The value the text stands for, held inside the range. A text that holds no
// number gives the minimum.
int ParseAndClamp(const CustSpinnerData *data, const SpinText &text) {
  long long number = data->Min;
  ParseNumber(text, &number);
  if (number < data->Min) return data->Min;
  if (number > data->Max) return data->Max;
  return (int)number;
}

// Takes the value of the text an edit left. A text with no number left in it
// stays empty on the screen while the value is the minimum, so that the next
// digit typed is the number rather than a digit put before a "0" no one typed.
void TakeText(CustSpinnerData *data, const SpinText &text) {
  long long number;
  data->Emptied = !ParseNumber(text, &number);
  data->Value = ParseAndClamp(data, text);
}

void RemoveChars(SpinText *text, int from, int count) {
  memmove(text->Chars + from, text->Chars + from + count, text->Length - from - count + 1);
  text->Length -= count;
}

int Clip(int index, int length) {
  if (index < 0) return 0;
  return index > length ? length : index;
}

// The selection, lo first, counted only up to the end of the text.
void SelectionBounds(const CustSpinnerData *data, const SpinText &text, int *lo, int *hi) {
  int a = Clip(data->SelAnchor, text.Length);
  int b = Clip(data->SelEnd, text.Length);
  *lo = a < b ? a : b;
  *hi = a < b ? b : a;
}

void DeleteSelection(CustSpinnerData *data, SpinText *text) {
  int lo, hi;
  SelectionBounds(data, *text, &lo, &hi);
  if (lo == hi) return;
  RemoveChars(text, lo, hi - lo);
  TakeText(data, *text);
  data->SelAnchor = data->SelEnd = data->CaretIndex = lo;
}

// Inserts or overwrites one digit at the caret; a digit that would take the
// number out of the range is refused and nothing changes.
void PutDigit(CustSpinnerData *data, SpinText *text, char digit) {
  SpinText changed = *text;
  int caret = Clip(data->CaretIndex, changed.Length);
  int newCaret = caret;
  if (data->InsertMode || caret == changed.Length) {
    memmove(changed.Chars + caret + 1, changed.Chars + caret, changed.Length - caret + 1);
    changed.Length++;
    if (data->InsertMode) newCaret = caret + 1;
  }
  changed.Chars[caret] = digit;
  long long number;
  if (!ParseNumber(changed, &number) || number < data->Min || number > data->Max) return;
  *text = changed;
  data->Value = (int)number;
  data->Emptied = 0;
  data->CaretIndex = newCaret;
}

void Paste(CustSpinnerData *data, SpinText *text, const char *pasted) {
  for (const char *p = pasted; *p != '\0'; p++) {
    if (!IsDigit(*p)) return;
  }
  for (const char *p = pasted; *p != '\0'; p++) {
    PutDigit(data, text, *p);
    TakeText(data, *text);
    *text = FormatValue(data);
  }
}

int CaretHeight(HFONT font) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return metrics.tmHeight;
}

void CreateSpinCaret(const CustSpinnerData *data) {
  CreateCaret(data->Window, nullptr,
              data->InsertMode ? kInsertCaretWidth : kOverwriteCaretWidth,
              CaretHeight(data->Font));
}

// Width in the spinner's font of the first count characters of text.
int TextWidth(const CustSpinnerData *data, HDC dc, const char *text, int count) {
  if (count <= 0) return 0;
  HGDIOBJ old = SelectObject(dc, data->Font);
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, text, count, &size);
  SelectObject(dc, old);
  return size.cx;
}

// The caret stands before the character at CaretIndex of the number shown;
// an index left past its end after an edit is brought back to the end.
void PlaceCaretAtIndex(CustSpinnerData *data) {
  SpinText text = FormatValue(data);
  data->CaretIndex = Clip(data->CaretIndex, text.Length);
  HDC screen = GetDC(nullptr);
  int x = TextWidth(data, screen, text.Chars, data->CaretIndex);
  ReleaseDC(nullptr, screen);
  SetCaretPos(x, 0);
}

void MoveCaret(CustSpinnerData *data, int index) {
  data->CaretIndex = index;
  data->SelEnd = index;
  if (!IsHeld(VK_SHIFT)) data->SelAnchor = index;
}

// 1 when the selection is on the clipboard, 0 when it is empty or the
// clipboard did not take it.
int CopySelection(CustSpinnerData *data, HWND window, const SpinText &text) {
  int lo, hi;
  SelectionBounds(data, text, &lo, &hi);
  return lo < hi && CopyTextToClipboard(window, text.Chars + lo, hi - lo);
}

}  // namespace

void SpinPlaceCaret(CustSpinnerData *data, int x) {
  CreateSpinCaret(data);
  SpinText text = FormatValue(data);
  HDC screen = GetDC(nullptr);
  int best = 0;
  int bestDistance = x < 0 ? -x : x;
  for (int i = 1; i <= text.Length; i++) {
    int distance = x - TextWidth(data, screen, text.Chars, i);
    if (distance < 0) distance = -distance;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  ReleaseDC(nullptr, screen);
  data->CaretIndex = best;
  PlaceCaretAtIndex(data);
  ShowCaret(data->Window);
  data->CaretOn = 1;
}

void SpinEndEdit(CustSpinnerData *data) {
  HideCaret(data->Window);
  DestroyCaret();
  data->CaretOn = 0;
  data->Emptied = 0;
}

int SpinShownText(const CustSpinnerData *data, char *text, int capacity) {
  if (data->Emptied) {
    text[0] = '\0';
    return 0;
  }
  return snprintf(text, capacity, "%d", data->Value);
}

int SpinEditKey(CustSpinnerData *data, HWND window, int key) {
  SpinText text = FormatValue(data);
  int n = text.Length;
  int lo, hi;
  SelectionBounds(data, text, &lo, &hi);
  int caret = Clip(data->CaretIndex, n);
  bool ctrl = IsHeld(VK_CONTROL);
  switch (key) {
    case VK_BACK:
      if (lo < hi) {
        DeleteSelection(data, &text);
      } else if (caret > 0) {
        data->CaretIndex = caret - 1;
        RemoveChars(&text, caret - 1, 1);
        TakeText(data, text);
      }
      break;
    case VK_DELETE:
      if (lo < hi) {
        DeleteSelection(data, &text);
      } else if (caret < n) {
        data->CaretIndex = caret;
        RemoveChars(&text, caret, 1);
        TakeText(data, text);
      }
      break;
    case VK_HOME:
      MoveCaret(data, 0);
      break;
    case VK_END:
      MoveCaret(data, n);
      break;
    case VK_LEFT:
      MoveCaret(data, ctrl ? 0 : (caret > 0 ? caret - 1 : 0));
      break;
    case VK_RIGHT:
      MoveCaret(data, ctrl ? n : (caret < n ? caret + 1 : n));
      break;
    case VK_INSERT:
      data->InsertMode = !data->InsertMode;
      HideCaret(window);
      DestroyCaret();
      CreateSpinCaret(data);
      PlaceCaretAtIndex(data);
      ShowCaret(window);
      return 1;
    default:
      if (!ctrl) return 0;
      if (key == kCopyKey) {
        CopySelection(data, window, text);
      } else if (key == kCutKey) {
        // A cut the clipboard did not take deletes nothing.
        if (CopySelection(data, window, text)) DeleteSelection(data, &text);
      } else if (key == kPasteKey) {
        DeleteSelection(data, &text);
        char pasted[kTextCapacity];
        if (PasteTextFromClipboard(window, pasted, kTextCapacity)) Paste(data, &text, pasted);
      } else {
        return 0;
      }
      break;
  }
  PlaceCaretAtIndex(data);
  return 1;
}

int SpinEditChar(CustSpinnerData *data, HWND window, int ch) {
  (void)window;
  if (!IsDigit(ch)) return 0;
  SpinText text = FormatValue(data);
  DeleteSelection(data, &text);
  PutDigit(data, &text, (char)ch);
  PlaceCaretAtIndex(data);
  return 1;
}
