#include "cust_edit.h"

#include <string.h>

#include <algorithm>

#include <oleacc.h>

#include "clipboard_text.h"
#include "control_accessible.h"
#include "control_class.h"
#include "debug_output.h"

namespace {

constexpr int kMaxTextLength = CUST_EDIT_TEXT_CAPACITY - 1;
constexpr int kInset = 4;  // the bevel's width, and where the text area begins
constexpr UINT kHoverPeriod = 100;  // ms
constexpr int kInsertCaretWidth = 1;
constexpr int kOverwriteCaretWidth = 4;

int TextLength(const CustEditData *data) { return (int)strlen(data->Text); }

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// The screen device context with the control's font selected: every width and
// the caret height are measured on it.
class MeasuringDc {
 public:
  explicit MeasuringDc(HFONT font) : dc_(GetDC(nullptr)), oldFont_(SelectObject(dc_, font)) {}
  ~MeasuringDc() {
    SelectObject(dc_, oldFont_);
    ReleaseDC(nullptr, dc_);
  }
  MeasuringDc(const MeasuringDc &) = delete;
  MeasuringDc &operator=(const MeasuringDc &) = delete;
  HDC Dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ oldFont_;
};

// Width of the characters from..to, as one string, cut at the end of the text.
int RangeWidth(HDC dc, const CustEditData *data, int from, int to) {
  int length = TextLength(data);
  from = Clamp(from, 0, length);
  to = Clamp(to, 0, length);
  if (to <= from) return 0;
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(dc, data->Text + from, to - from, &extent);
  return extent.cx;
}

// Client x of the caret standing before character i.
int CaretX(HDC dc, const CustEditData *data, int i) {
  if (i >= data->CursOffset) return kInset + RangeWidth(dc, data, data->CursOffset, i);
  return kInset - RangeWidth(dc, data, i, data->CursOffset);
}

// -1 left of the text area, +1 right of it, 0 visible.
int Visibility(HDC dc, const CustEditData *data, int i) {
  RECT client;
  GetClientRect(data->Window, &client);
  int x = CaretX(dc, data, i);
  if (x < client.left + kInset) return -1;
  if (x > client.right - kInset) return 1;
  return 0;
}

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

bool IsLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool Accepted(const CustEditData *data, unsigned code) {
  if (data->DigitsOnly) return code >= '0' && code <= '9';
  return code >= 32 && code <= 126;
}

void CreateEditCaret(const CustEditData *data) {
  TEXTMETRICA metrics = {};
  {
    MeasuringDc measuring(data->Font);
    GetTextMetricsA(measuring.Dc(), &metrics);
  }
  CreateCaret(data->Window, nullptr, data->InsertMode ? kInsertCaretWidth : kOverwriteCaretWidth,
              metrics.tmHeight);
}

void MoveCaretToCursX(const CustEditData *data) {
  MeasuringDc measuring(data->Font);
  SetCaretPos(CaretX(measuring.Dc(), data, data->CursX), kInset);
}

// Press, drag and release: the caret goes to the boundary nearest x when that
// boundary is in view.
void PlaceCaretAt(CustEditData *data, int x) {
  CreateEditCaret(data);
  int index = GetCharIndFromPos(data, x);
  DebugOutput("CursX_Tmp from GetCharIndFromPos: %d", index);
  {
    MeasuringDc measuring(data->Font);
    if (Visibility(measuring.Dc(), data, index) == 0) data->CursX = index;
  }
  MoveCaretToCursX(data);
  ShowCaret(data->Window);
  data->CaretOn = 1;
}

// Scrolls one character at a time until the caret is in view, never past the
// last character. A control too narrow to show the caret at all stops with
// the caret at the left edge instead of swinging back and forth.
void ScrollCaretIntoView(CustEditData *data) {
  MeasuringDc measuring(data->Font);
  for (;;) {
    int side = Visibility(measuring.Dc(), data, data->CursX);
    if (side == 0 || data->CursOffset < 0 || data->CursOffset >= TextLength(data)) return;
    if (side > 0 && data->CursOffset >= data->CursX) return;
    data->CursOffset += side;
  }
}

// After a deletion the view comes back: to the caret when the caret now lies
// before it, and then further left for as long as the text from the view's
// start to its end still fits, so no room is left blank beside hidden text.
void BringOffsetBack(CustEditData *data) {
  int length = TextLength(data);
  data->CursX = Clamp(data->CursX, 0, length);
  if (data->CursOffset > data->CursX) data->CursOffset = data->CursX;
  RECT client;
  GetClientRect(data->Window, &client);
  MeasuringDc measuring(data->Font);
  while (data->CursOffset > 0 &&
         kInset + RangeWidth(measuring.Dc(), data, data->CursOffset - 1, length) <=
             client.right - kInset) {
    data->CursOffset--;
  }
}

void RemoveRange(CustEditData *data, int from, int to) {
  int length = TextLength(data);
  memmove(data->Text + from, data->Text + to, (size_t)(length - to + 1));
}

// Removes the selected characters; false when the selection was empty.
bool DeleteSelection(CustEditData *data) {
  if (data->SelAnchor == data->SelEnd) return false;
  int length = TextLength(data);
  int lo = Clamp(std::min(data->SelAnchor, data->SelEnd), 0, length);
  int hi = Clamp(std::max(data->SelAnchor, data->SelEnd), 0, length);
  RemoveRange(data, lo, hi);
  data->SelAnchor = data->SelEnd = data->CursX = lo;
  BringOffsetBack(data);
  return true;
}

void InsertChar(CustEditData *data, char ch) {
  int length = TextLength(data);
  if (length >= kMaxTextLength) return;
  data->CursX = Clamp(data->CursX, 0, length);
  if (data->CursX == length) {
    data->Text[length] = ch;
    data->Text[length + 1] = '\0';
  } else if (data->InsertMode) {
    memmove(data->Text + data->CursX + 1, data->Text + data->CursX,
            (size_t)(length - data->CursX + 1));
    data->Text[data->CursX] = ch;
  } else {
    data->Text[data->CursX] = ch;
  }
  data->CursX = std::min(data->CursX + 1, TextLength(data));
}

// All or nothing: one refused character refuses the whole text. What no
// longer fits under the length limit is dropped.
void PasteText(CustEditData *data, const char *text) {
  for (const char *c = text; *c != '\0'; c++) {
    if (!Accepted(data, (unsigned char)*c)) return;
  }
  for (const char *c = text; *c != '\0'; c++) InsertChar(data, *c);
}

// 1 when the selection is on the clipboard, 0 when it is empty or the
// clipboard did not take it.
int CopySelection(CustEditData *data) {
  int length = TextLength(data);
  int lo = Clamp(std::min(data->SelAnchor, data->SelEnd), 0, length);
  int hi = Clamp(std::max(data->SelAnchor, data->SelEnd), 0, length);
  return lo < hi && CopyTextToClipboard(data->Window, data->Text + lo, hi - lo);
}

void PasteFromClipboard(CustEditData *data) {
  DeleteSelection(data);
  char pasted[CUST_EDIT_TEXT_CAPACITY];
  if (PasteTextFromClipboard(data->Window, pasted, sizeof pasted)) PasteText(data, pasted);
}

// Word moves stop where a letter or digit follows anything else.
bool AtWordStart(const CustEditData *data, int i) {
  return IsLetterOrDigit(data->Text[i]) && !IsLetterOrDigit(data->Text[i - 1]);
}

void WordRight(CustEditData *data) {
  int length = TextLength(data);
  if (data->CursX > length || data->CursX < 0) {
    data->CursX = Clamp(data->CursX, 0, length);
    return;
  }
  while (data->CursX < length) {
    data->CursX++;
    if (data->CursX == length || AtWordStart(data, data->CursX)) break;
  }
}

void WordLeft(CustEditData *data) {
  int length = TextLength(data);
  if (data->CursX > length || data->CursX < 0) {
    data->CursX = Clamp(data->CursX, 0, length);
    return;
  }
  while (data->CursX > 0) {
    data->CursX--;
    if (data->CursX == 0 || AtWordStart(data, data->CursX)) break;
  }
}

// The selection's moving end follows the caret; without Shift the anchor too.
void MoveSelectionToCaret(CustEditData *data, bool shift) {
  data->SelEnd = data->CursX;
  if (!shift) data->SelAnchor = data->CursX;
}

// True when the key is one of the control's.
bool HandleKey(CustEditData *data, WPARAM key) {
  bool shift = KeyHeld(VK_SHIFT);
  bool ctrl = KeyHeld(VK_CONTROL);
  int length = TextLength(data);
  switch (key) {
    case VK_LEFT:
      if (ctrl) {
        WordLeft(data);
        break;
      }
      data->CursX = std::max(data->CursX - 1, 0);
      DebugOutput("Left Arrow: ccp->CursX: %d, ccp->CursOffset: %d", data->CursX,
                  data->CursOffset);
      MoveSelectionToCaret(data, shift);
      break;
    case VK_RIGHT:
      if (ctrl) {
        WordRight(data);
        break;
      }
      data->CursX = std::min(data->CursX + 1, length);
      DebugOutput("Right Arrow: ccp->CursX: %d, ccp->CursOffset: %d", data->CursX,
                  data->CursOffset);
      MoveSelectionToCaret(data, shift);
      break;
    case VK_HOME:
      data->CursX = data->CursOffset = 0;
      MoveSelectionToCaret(data, shift);
      break;
    case VK_END:
      data->CursX = length;
      MoveSelectionToCaret(data, shift);
      break;
    case VK_DELETE:
      if (!DeleteSelection(data) && data->CursX >= 0 && data->CursX < length) {
        RemoveRange(data, data->CursX, data->CursX + 1);
        BringOffsetBack(data);
      }
      break;
    case VK_BACK:
      if (!DeleteSelection(data) && data->CursX > 0) {
        data->CursX = std::min(data->CursX, length) - 1;
        RemoveRange(data, data->CursX, data->CursX + 1);
        BringOffsetBack(data);
      }
      break;
    case VK_INSERT:
      data->InsertMode = !data->InsertMode;
      HideCaret(data->Window);
      DestroyCaret();
      CreateEditCaret(data);
      ShowCaret(data->Window);
      break;
    case 'C':
      if (!ctrl) return false;
      CopySelection(data);
      break;
    case 'X':
      if (!ctrl) return false;
      // A cut the clipboard did not take deletes nothing: the text would be lost.
      if (CopySelection(data)) DeleteSelection(data);
      break;
    case 'V':
      if (!ctrl) return false;
      PasteFromClipboard(data);
      break;
    default:
      return false;
  }
  ScrollCaretIntoView(data);
  MoveCaretToCursX(data);
  return true;
}

void HandleChar(CustEditData *data, char ch) {
  DeleteSelection(data);
  InsertChar(data, ch);
  ScrollCaretIntoView(data);
  MoveCaretToCursX(data);
}

void CreateEditColors(CustEditData *data) {
  CreateCustCtrlColors(&data->Colors);
  const int bevelColors[3] = {COLOR_BTNHIGHLIGHT, COLOR_BTNFACE, COLOR_BTNSHADOW};
  for (int i = 0; i < 3; i++) {
    data->BevelColor[i] = GetSysColor(bevelColors[i]);
    data->BevelPen[i] = CreatePen(PS_SOLID, 1, data->BevelColor[i]);
  }
}

void DestroyEditColors(CustEditData *data) {
  DestroyCustCtrlColors(&data->Colors);
  for (HPEN &pen : data->BevelPen) {
    if (pen != nullptr) DeleteObject(pen);
    pen = nullptr;
  }
}

// Its value is the edited text, which lives apart from the window text.
void DescribeEdit(HWND window, AccessibleFacts *facts) {
  const CustEditData *data = ControlRecord<CustEditData>(window);
  facts->Role = ROLE_SYSTEM_TEXT;
  facts->State = STATE_SYSTEM_FOCUSABLE;
  if (data != nullptr) lstrcpynA(facts->Value, data->Text, sizeof facts->Value);
}

void AnnounceText(CustEditData *data, const char *before) {
  if (strcmp(before, data->Text) != 0)
    AnnounceAccessibleValue(data->Window);
}

LRESULT OnNcCreate(HWND window, const CREATESTRUCTA *create) {
  CustEditData *data = (CustEditData *)NewControlRecord(sizeof(CustEditData));
  if (data == nullptr) return FALSE;
  CreateEditColors(data);
  data->Font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  data->Window = window;
  data->InsertMode = 1;
  return AttachControlRecord(window, create, data);
}

void OnNcDestroy(HWND window, CustEditData *data) {
  DestroyEditColors(data);
  FreeControlRecord(window, data);
}

void OnPaint(CustEditData *data) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(data->Window, &paint);
  RECT client;
  GetClientRect(data->Window, &client);
  PaintCustEdit(data, dc, &client);
  EndPaint(data->Window, &paint);
}

void OnLButtonDown(CustEditData *data, POINT point) {
  if (!PointInClient(data->Window, point)) return;
  PlaceCaretAt(data, point.x);
  SetCapture(data->Window);
  data->Selecting = 1;
  data->SelAnchor = data->SelEnd = data->CursX;
  RepaintControl(data->Window);
}

void OnMouseMove(CustEditData *data, POINT point) {
  if (data->Selecting) {
    // Outside the control a drag neither moves the caret nor scrolls.
    if (PointInClient(data->Window, point)) {
      PlaceCaretAt(data, point.x);
      data->SelEnd = data->CursX;
    }
  } else {
    data->Hot = 1;
    if (data->HoverTimer == 0) {
      data->HoverTimer = SetTimer(data->Window, IDT_EDIT_HOVER, kHoverPeriod, nullptr);
    }
  }
  RepaintControl(data->Window);
}

void OnLButtonUp(CustEditData *data, POINT point) {
  if (PointInClient(data->Window, point)) {
    PlaceCaretAt(data, point.x);
    data->SelEnd = data->CursX;
  }
  data->Selecting = 0;
  if (GetCapture() == data->Window) ReleaseCapture();
  RepaintControl(data->Window);
}

void OnHoverTick(CustEditData *data) {
  if (PointInClient(data->Window, PointerPosition(data->Window))) return;
  KillTimer(data->Window, data->HoverTimer);
  data->HoverTimer = 0;
  data->Hot = 0;
  RepaintControl(data->Window);
}

// One run of the shown text, drawn at x and clipped to its own box within the
// text area; returns the x after it.
int DrawRun(HDC dc, const char *text, int count, int x, int y, const RECT *textArea,
            bool selected, COLORREF textColor, COLORREF backColor) {
  if (count <= 0) return x;
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(dc, text, count, &extent);
  RECT box = {x, y, x + extent.cx, y + extent.cy};
  IntersectRect(&box, &box, textArea);
  SetBkMode(dc, selected ? OPAQUE : TRANSPARENT);
  SetTextColor(dc, selected ? backColor : textColor);
  SetBkColor(dc, selected ? textColor : backColor);
  ExtTextOutA(dc, x, y, ETO_CLIPPED, &box, text, (UINT)count, nullptr);
  return x + extent.cx;
}

}  // namespace

int GetCharIndFromPos(const CustEditData *data, int x) {
  RECT client;
  GetClientRect(data->Window, &client);
  int base = client.left + kInset;
  int length = TextLength(data);
  int offset = Clamp(data->CursOffset, 0, length);
  MeasuringDc measuring(data->Font);
  int best = 0;
  int bestDistance = 32767;
  for (int i = 0; i <= length - offset; i++) {
    int position = base;
    if (i > 0) {
      SIZE extent = {0, 0};
      GetTextExtentPoint32A(measuring.Dc(), data->Text + offset, i, &extent);
      position += extent.cx;
    }
    int distance = x > position ? x - position : position - x;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return data->CursOffset + best;
}

void PaintCustEdit(const CustEditData *data, HDC dc, const RECT *client) {
  LONG style = GetWindowLongA(data->Window, GWL_STYLE);
  int state = (style & WS_DISABLED) ? CUST_STATE_DISABLED
              : data->Hot           ? CUST_STATE_HOT
                                    : CUST_STATE_NORMAL;
  HGDIOBJ oldFont = SelectObject(dc, data->Font);
  PaintCtrlBackground(data->Window, dc, client, data->Font, state);
  DrawBevel(dc, client, kInset, data->BevelPen[0], data->BevelPen[1], data->BevelPen[2]);

  int length = TextLength(data);
  int offset = Clamp(data->CursOffset, 0, length);
  const char *shown = data->Text + offset;
  int shownLength = length - offset;
  int lo = Clamp(std::min(data->SelAnchor, data->SelEnd) - data->CursOffset, 0, shownLength);
  int hi = Clamp(std::max(data->SelAnchor, data->SelEnd) - data->CursOffset, 0, shownLength);
  RECT textArea = *client;
  InflateRect(&textArea, -kInset, -kInset);
  int x = client->left + kInset, y = client->top + kInset;
  COLORREF textColor = data->Colors.TextColor[state], backColor = data->Colors.BackColor[state];

  COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
  int oldMode = GetBkMode(dc);
  if (data->SelAnchor == data->SelEnd) {
    DrawRun(dc, shown, shownLength, x, y, &textArea, false, textColor, backColor);
  } else {
    x = DrawRun(dc, shown, lo, x, y, &textArea, false, textColor, backColor);
    x = DrawRun(dc, shown + lo, hi - lo, x, y, &textArea, true, textColor, backColor);
    DrawRun(dc, shown + hi, shownLength - hi, x, y, &textArea, false, textColor, backColor);
  }
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK CustEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return OnNcCreate(window, (const CREATESTRUCTA *)lParam);
  CustEditData *data = ControlRecord<CustEditData>(window);
  if (data == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT answer;
  if (AnswerControlMessage(window, message, wParam, &data->Font, &answer)) return answer;
  switch (message) {
    case WM_NCDESTROY:
      OnNcDestroy(window, data);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSCOLORCHANGE:
      DestroyEditColors(data);
      CreateEditColors(data);
      RepaintControl(window);
      return 0;
    case WM_PAINT:
      OnPaint(data);
      return 0;
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(window, &client);
      PaintCustEdit(data, (HDC)wParam, &client);
      return 0;
    }
    case WM_GETDLGCODE:
      // In a dialog the arrows and characters are the field's, not the
      // dialog manager's navigation and mnemonics.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KILLFOCUS:
      if (data->CaretOn) {
        HideCaret(window);
        DestroyCaret();
        data->CaretOn = 0;
      }
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYDOWN: {
      if (!data->CaretOn) return 0;
      char before[CUST_EDIT_TEXT_CAPACITY];
      memcpy(before, data->Text, sizeof before);
      if (!HandleKey(data, wParam)) return DefWindowProcA(window, message, wParam, lParam);
      RepaintControl(window);
      AnnounceText(data, before);
      return 0;
    }
    case WM_CHAR: {
      if (!data->CaretOn) return 0;
      if (wParam > 255 || !Accepted(data, (unsigned)wParam)) {
        return DefWindowProcA(window, message, wParam, lParam);
      }
      char before[CUST_EDIT_TEXT_CAPACITY];
      memcpy(before, data->Text, sizeof before);
      HandleChar(data, (char)wParam);
      RepaintControl(window);
      AnnounceText(data, before);
      return 0;
    }
    case WM_TIMER:
      if (LOWORD(wParam) == IDT_EDIT_HOVER) OnHoverTick(data);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(data, MousePoint(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(data, MousePoint(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(data, MousePoint(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken away mid-drag: no release will come, so the drag ends.
      if ((HWND)lParam != window) data->Selecting = 0;
      return 0;
    case CEM_SETDIGITSONLY:
      data->DigitsOnly = wParam != 0;
      return 0;
    case CEM_GETDIGITSONLY:
      return data->DigitsOnly;
    case WM_GETOBJECT:
      return AnswerAccessibleObject(window, wParam, lParam, DescribeEdit);
    case WM_ENABLE:
      AnnounceAccessibleState(window);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterCustEditCtrl(HINSTANCE instance) {
  return RegisterControlClass(instance, CustEditWndProc, CUST_EDIT_CLASS_NAME);
}
