/*
 * Runs a self-drawn number field with an up and a down arrow at its right edge. The state of a
 * spinner lives in one CustSpinnerData record, attached at WM_NCCREATE and freed at WM_NCDESTROY.
 * CustSpinnerWndProc fetches the record and passes the message to a handler, which changes the
 * record and asks for a repaint; PaintCustSpinner then draws from the record alone. Painting and
 * hit testing share the same three rectangle functions, so what is drawn is what can be clicked.
 * One timer repeats a held arrow, a second notices the pointer leaving, and typing goes to the
 * SpinEdit functions while CaretOn is set.
 */
#include "cust_spinner.h"

#include <stdio.h>

#include <oleacc.h>

#include "control_accessible.h"
#include "control_class.h"
#include "spin_edit.h"

namespace {

// Both the wait before the first repeat and the time between later ones, since a step restarts the
// same timer.
constexpr UINT kRepeatPeriodMs = 500;
// How often the pointer is looked for while something is highlighted; a highlight can outlast the
// pointer by about this long.
constexpr UINT kHoverPeriodMs = 100;
constexpr int kFaceInset = 2;
// Room for the longest int: "-2147483648" is 11 characters, 12 with the terminator.
constexpr int kTextCapacity = 16;

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// The order of the tests is the precedence: a disabled arrow never looks pressed or hot, and a
// pressed one under the pointer looks pressed.
int ArrowState(int disabled, int pressed, int hot) {
  if (disabled) return CUST_STATE_DISABLED;
  if (pressed) return CUST_STATE_PRESSED;
  if (hot) return CUST_STATE_HOT;
  return CUST_STATE_NORMAL;
}

// EdgePen holds two pens for a state: 2 * state for the top and left edges, 2 * state + 1 for the
// bottom and right ones.
void PaintArrow(const CustSpinnerData *data, HDC dc, const RECT *rect, int state, int up) {
  const CustCtrlColors *colors = &data->Colors;
  HGDIOBJ oldPen = SelectObject(dc, colors->EdgePen[2 * state]);
  Line(dc, rect->left, rect->top, rect->right - 1, rect->top);
  Line(dc, rect->left, rect->top, rect->left, rect->bottom - 1);
  SelectObject(dc, colors->EdgePen[2 * state + 1]);
  Line(dc, rect->left, rect->bottom - 1, rect->right - 1, rect->bottom - 1);
  Line(dc, rect->right - 1, rect->top, rect->right - 1, rect->bottom - 1);

  RECT face = *rect;
  const int inset = ScaleToDpi(kFaceInset, data->Dpi);
  InflateRect(&face, -inset, -inset);
  FillRect(dc, &face, colors->FaceBrush[state]);

  int cx = face.left + (face.right - face.left) / 2;
  int cy = face.top + (face.bottom - face.top) / 2;
  const int half = ScaleToDpi(3, data->Dpi);
  // The sign of tip turns the triangle over. With an unscaled 2, the up arrow has tip -2, so its
  // base lies at cy + 2 and its point at cy - 2; the down arrow is the mirror image.
  const int tip = ScaleToDpi(up ? -2 : 2, data->Dpi);
  POINT triangle[3] = {{cx - half, cy - tip}, {cx, cy + tip}, {cx + half, cy - tip}};
  SelectObject(dc, colors->OutlinePen[state]);
  HGDIOBJ oldBrush = SelectObject(dc, colors->MarkBrush[state]);
  Polygon(dc, triangle, 3);
  // The pens and brushes belong to data->Colors and are deleted at WM_SYSCOLORCHANGE and
  // destruction, so none may stay selected in the dc.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

// PtInRect leaves out the right and bottom edges, so a point on the border between two areas
// belongs to just one of them.
int PointIn(const RECT &rect, int x, int y) {
  POINT point = {x, y};
  return PtInRect(&rect, point);
}

enum class SpinArea { None, Text, Up, Down };

// The three rectangles cover the client area between them, so a point inside it never gives None.
// Callers take None to mean that the pointer, captured or polled, is outside.
SpinArea AreaAt(HWND window, int x, int y) {
  RECT client;
  GetClientRect(window, &client);
  const CustSpinnerData *data = ControlRecord<CustSpinnerData>(window);
  const int dpi = data != nullptr ? data->Dpi : kDesignDpi;
  if (PointIn(SpinUpRect(&client, dpi), x, y)) return SpinArea::Up;
  if (PointIn(SpinDownRect(&client, dpi), x, y)) return SpinArea::Down;
  if (PointIn(SpinTextRect(&client, dpi), x, y)) return SpinArea::Text;
  return SpinArea::None;
}

// For the timer ticks, whose messages carry no mouse position.
SpinArea AreaUnderPointer(HWND window) {
  POINT point = PointerPosition(window);
  return AreaAt(window, point.x, point.y);
}

// SetTimer with the same window and id replaces the running timer instead of adding one, so
// calling this at each step is fine. RepeatTimer is 0 when no repeat runs, which StopRepeat and
// OnCaptureLost test.
void StartRepeat(CustSpinnerData *data) {
  data->RepeatTimer = SetTimer(data->Window, IDT_SPIN_REPEAT, kRepeatPeriodMs, nullptr);
}

void StopRepeat(CustSpinnerData *data) {
  if (data->RepeatTimer == 0) return;
  KillTimer(data->Window, data->RepeatTimer);
  data->RepeatTimer = 0;
}

// One arrow step, at the press and at every repeat tick over an arrow. The
// comparisons stand in for Value + 1 > Max and Value - 1 < Min so that a
// value set at the ends of the int range cannot overflow.
void StepUp(CustSpinnerData *data) {
  // A value above Max comes down to it: with Max 5, a step up turns 4 into 5, leaves 5 alone and
  // turns 9 into 5. StepDown mirrors this at Min.
  data->Value = data->Value >= data->Max ? data->Max : data->Value + 1;
  if (data->CaretOn) SpinEndEdit(data);
  data->UpPressed = 1;
  StartRepeat(data);
}

void StepDown(CustSpinnerData *data) {
  data->Value = data->Value <= data->Min ? data->Min : data->Value - 1;
  if (data->CaretOn) SpinEndEdit(data);
  data->DownPressed = 1;
  StartRepeat(data);
}

// The window text is what the field shows (nothing while an edit has
// emptied it), for readers.
void ShowValue(const CustSpinnerData *data, int announce = 1) {
  char text[kTextCapacity];
  SpinShownText(data, text, sizeof text);
  ShowAccessibleValue(data->Window, text, announce);
}

// Callback for AnswerAccessibleObject at WM_GETOBJECT. It reports the text as shown, not Value, so
// an emptied field reads as empty.
void DescribeSpinner(HWND window, AccessibleFacts *facts) {
  const CustSpinnerData *data = ControlRecord<CustSpinnerData>(window);
  facts->Role = ROLE_SYSTEM_SPINBUTTON;
  facts->State = STATE_SYSTEM_FOCUSABLE;
  if (data != nullptr) SpinShownText(data, facts->Value, sizeof facts->Value);
}

LRESULT OnNcCreate(HWND window, const CREATESTRUCTA *create) {
  CustSpinnerData *data = (CustSpinnerData *)NewControlRecord(sizeof *data);
  // FALSE at WM_NCCREATE makes the window creation fail.
  if (data == nullptr) return FALSE;
  CreateCustCtrlColors(&data->Colors);
  data->Font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  data->Window = window;
  data->Dpi = WindowDpi(window);
  // Until the owner sets its own range the spinner runs from 0 to 1 and shows 1. The timers, flags
  // and selection are not set here but are read later, so they rely on the record starting out
  // zeroed.
  data->Value = 1;
  data->Min = 0;
  data->Max = 1;
  data->InsertMode = 1;
  LRESULT created = AttachControlRecord(window, create, data);
  ShowValue(data, 0);
  return created;
}

void OnNcDestroy(HWND window, CustSpinnerData *data) {
  // The colours go first: their handles are kept in the record that the next line frees.
  DestroyCustCtrlColors(&data->Colors);
  FreeControlRecord(window, data);
}

void OnPaint(CustSpinnerData *data) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(data->Window, &paint);
  RECT client;
  GetClientRect(data->Window, &client);
  // Read from the window style at each paint; the record keeps no copy of the disabled state.
  int disabled = (GetWindowLongA(data->Window, GWL_STYLE) & WS_DISABLED) != 0;
  PaintCustSpinner(data, dc, &client, disabled);
  EndPaint(data->Window, &paint);
}

void OnLButtonDown(CustSpinnerData *data, int x, int y) {
  switch (AreaAt(data->Window, x, y)) {
    case SpinArea::Up:
      StepUp(data);
      // Held arrows keep the mouse, so that the release that ends the
      // repeat is seen wherever it happens.
      SetCapture(data->Window);
      break;
    case SpinArea::Down:
      StepDown(data);
      SetCapture(data->Window);
      break;
    default:
      SpinPlaceCaret(data, x);
      SetCapture(data->Window);
      data->Selecting = 1;
      // The selection starts empty at the caret. The anchor then stays put and a drag moves only
      // SelEnd, which may end up left of it; the painting puts the two in order.
      data->SelAnchor = data->SelEnd = data->CaretIndex;
      if (data->RepeatTimer != 0) {
        StopRepeat(data);
        data->HotUp = data->HotDown = data->HotText = 0;
      }
      break;
  }
  RepaintControl(data->Window);
}

void OnLButtonUp(CustSpinnerData *data, int x, int y) {
  switch (AreaAt(data->Window, x, y)) {
    case SpinArea::Up:
    case SpinArea::Down:
      StopRepeat(data);
      break;
    case SpinArea::Text:
      SpinPlaceCaret(data, x);
      data->SelEnd = data->CaretIndex;
      StopRepeat(data);
      break;
    case SpinArea::None:
      // Only a held arrow or a selection has the mouse out here.
      StopRepeat(data);
      break;
  }
  // The button is up: neither arrow is held any more, whichever one the
  // pointer went to while it was down.
  data->UpPressed = data->DownPressed = 0;
  data->Selecting = 0;
  // ReleaseCapture sends WM_CAPTURECHANGED before it returns. The repeat and Selecting are already
  // cleared by then, so OnCaptureLost finds nothing to do.
  ReleaseCapture();
  RepaintControl(data->Window);
}

void OnMouseMove(CustSpinnerData *data, int x, int y) {
  SpinArea area = AreaAt(data->Window, x, y);
  if (data->Selecting) {
    // Outside the text the selection keeps its last end; it follows again when the pointer comes
    // back.
    if (area == SpinArea::Text) {
      SpinPlaceCaret(data, x);
      data->SelEnd = data->CaretIndex;
    }
  } else {
    data->HotUp = area == SpinArea::Up;
    data->HotDown = area == SpinArea::Down;
    data->HotText = area == SpinArea::Text;
    // The first move starts the timer and later ones leave it running; OnHoverTick stops it once
    // the pointer is outside.
    if (data->HoverTimer == 0) {
      data->HoverTimer = SetTimer(data->Window, IDT_SPIN_HOVER, kHoverPeriodMs, nullptr);
    }
  }
  RepaintControl(data->Window);
}

// Steps by the arrow under the pointer now, not the one first pressed. Off the arrows nothing
// changes but the timer runs on, so stepping resumes when the pointer returns.
void OnRepeatTick(CustSpinnerData *data) {
  switch (AreaUnderPointer(data->Window)) {
    case SpinArea::Up:
      StepUp(data);
      break;
    case SpinArea::Down:
      StepDown(data);
      break;
    default:
      break;
  }
}

void OnHoverTick(CustSpinnerData *data) {
  if (AreaUnderPointer(data->Window) != SpinArea::None) return;
  if (data->HoverTimer == 0) return;
  KillTimer(data->Window, data->HoverTimer);
  data->HoverTimer = 0;
  data->HotUp = data->HotDown = data->HotText = 0;
  RepaintControl(data->Window);
}

// Another window took the mouse while an arrow was held or a selection was
// dragged: its release will not come here, so the repeat stops now rather
// than step on unheld, and the selection ends where it stands.
void OnCaptureLost(CustSpinnerData *data) {
  if (!data->Selecting && data->RepeatTimer == 0) return;
  StopRepeat(data);
  data->UpPressed = data->DownPressed = 0;
  data->Selecting = 0;
  RepaintControl(data->Window);
}

// Up and Down with the focus, not editing: one step as an arrow click makes,
// without the pressed look or the repeat (the keyboard repeats the key).
int OnStepKey(CustSpinnerData *data, WPARAM key) {
  // Keys can still be sent to a disabled window by message, so the state is checked here.
  if (!IsWindowEnabled(data->Window)) return 0;
  if (key == VK_UP) {
    data->Value = data->Value >= data->Max ? data->Max : data->Value + 1;
  } else if (key == VK_DOWN) {
    data->Value = data->Value <= data->Min ? data->Min : data->Value - 1;
  } else {
    return 0;
  }
  RepaintControl(data->Window);
  return 1;
}

void UpdateFocusLook(CustSpinnerData *data, int shown) {
  if (shown == data->FocusShown) return;
  data->FocusShown = shown;
  RepaintControl(data->Window);
}

// Without a caret only Up and Down act, and typed characters are dropped. With one, keys and
// characters go to the editing functions, and what those refuse goes to DefWindowProcA.
LRESULT OnEditMessage(CustSpinnerData *data, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!data->CaretOn) {
    if (message == WM_KEYDOWN) OnStepKey(data, wParam);
    return 0;
  }
  int handled = message == WM_KEYDOWN ? SpinEditKey(data, data->Window, (int)wParam)
                                      : SpinEditChar(data, data->Window, (int)wParam);
  if (!handled) return DefWindowProcA(data->Window, message, wParam, lParam);
  RepaintControl(data->Window);
  return 0;
}

}  // namespace

RECT SpinTextRect(const RECT *client, int dpi) {
  RECT rect = {client->left, client->top, client->right - ScaleToDpi(kSpinArrowWidth, dpi),
               client->bottom};
  return rect;
}

// Shares its middle line with SpinDownRect, so change both together. An odd height gives the spare
// row to the lower arrow: of 21 rows, up takes 0 to 9 and down 10 to 20.
RECT SpinUpRect(const RECT *client, int dpi) {
  RECT rect = {client->right - ScaleToDpi(kSpinArrowWidth, dpi), client->top, client->right,
               client->top + (client->bottom - client->top) / 2};
  return rect;
}

RECT SpinDownRect(const RECT *client, int dpi) {
  RECT rect = {client->right - ScaleToDpi(kSpinArrowWidth, dpi),
               client->top + (client->bottom - client->top) / 2, client->right, client->bottom};
  return rect;
}

void PaintCustSpinner(const CustSpinnerData *data, HDC dc, const RECT *client, int disabled) {
  const CustCtrlColors *colors = &data->Colors;
  // Selected before anything is measured, because the widths of the runs below depend on the font.
  HGDIOBJ oldFont = SelectObject(dc, data->Font);
  int fieldState = disabled ? CUST_STATE_DISABLED
                            : (data->HotText ? CUST_STATE_HOT : CUST_STATE_NORMAL);
  RECT field = SpinTextRect(client, data->Dpi);
  FillRect(dc, &field, colors->BackBrush[fieldState]);

  // The number in three runs, the selected one in swapped colours.
  char text[kTextCapacity];
  int length = SpinShownText(data, text, sizeof text);
  int lo = data->SelAnchor < data->SelEnd ? data->SelAnchor : data->SelEnd;
  int hi = data->SelAnchor < data->SelEnd ? data->SelEnd : data->SelAnchor;
  if (lo < 0) lo = 0;
  if (lo > length) lo = length;
  if (hi > length) hi = length;
  // Run i goes from bounds[i] to bounds[i + 1], and run 1 is the selection. For "1234" with anchor
  // 3 and end 1 the bounds are 0, 1, 3, 4, giving "1", selected "23" and "4". Empty runs are
  // skipped.
  const int bounds[4] = {0, lo, hi, length};
  int x = client->left;
  for (int run = 0; run < 3; run++) {
    int count = bounds[run + 1] - bounds[run];
    if (count <= 0) continue;
    const char *start = text + bounds[run];
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, start, count, &size);
    int selected = run == 1;
    SetTextColor(dc, selected ? colors->BackColor[fieldState] : colors->TextColor[fieldState]);
    SetBkColor(dc, selected ? colors->TextColor[fieldState] : colors->BackColor[fieldState]);
    RECT cell = {x, client->top, x + size.cx, client->top + size.cy};
    // ETO_OPAQUE fills the cell with the run's background colour, which is what makes the
    // selection visible as a block.
    ExtTextOutA(dc, x, client->top, ETO_CLIPPED | ETO_OPAQUE, &cell, start, count, nullptr);
    x += size.cx;
  }

  RECT up = SpinUpRect(client, data->Dpi);
  RECT down = SpinDownRect(client, data->Dpi);
  PaintArrow(data, dc, &up, ArrowState(disabled, data->UpPressed, data->HotUp), 1);
  PaintArrow(data, dc, &down, ArrowState(disabled, data->DownPressed, data->HotDown), 0);
  SelectObject(dc, oldFont);
  // DrawFocusRect inverts pixels, so a second call on the same spot would erase the frame. It
  // works here because the field was filled afresh above.
  if (data->FocusShown) DrawFocusRect(dc, &field);
}

LRESULT CALLBACK CustSpinnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return OnNcCreate(window, (const CREATESTRUCTA *)lParam);
  CustSpinnerData *data = ControlRecord<CustSpinnerData>(window);
  if (data == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT answer;
  // Gets the message before the switch does; whatever it answers never reaches the cases below. It
  // is handed the address of Font, the font the painting uses.
  if (AnswerControlMessage(window, message, wParam, &data->Font, &answer)) return answer;
  POINT point = MousePoint(lParam);
  switch (message) {
    case WM_NCDESTROY:
      OnNcDestroy(window, data);
      // The record is freed by now, so nothing after this point may use data.
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT:
      OnPaint(data);
      return 0;
    case WM_SYSCOLORCHANGE:
      // The old set must go first, since the new handles are written into the same fields.
      DestroyCustCtrlColors(&data->Colors);
      CreateCustCtrlColors(&data->Colors);
      RepaintControl(window);
      return 0;
    case WM_DPICHANGED_AFTERPARENT:
      data->Dpi = WindowDpi(window);
      RepaintControl(window);
      return 0;
    case WM_KILLFOCUS:
      // Ends the edit before ShowValue, so that the window text is the one left after editing.
      if (data->CaretOn) SpinEndEdit(data);
      ShowValue(data);
      UpdateFocusLook(data, 0);
      break;
    case WM_SETFOCUS:
      UpdateFocusLook(data, FocusLookShown(window));
      break;
    case WM_UPDATEUISTATE: {
      // DefWindowProcA updates the window's cue state, so it has to run before FocusLookShown is
      // asked.
      LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      UpdateFocusLook(data, FocusLookShown(window));
      return result;
    }
    case WM_GETDLGCODE:
      // The arrows step the value or move the caret, and digits are typed.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_CHAR: {
      LRESULT result = OnEditMessage(data, message, wParam, lParam);
      ShowValue(data);
      return result;
    }
    case WM_TIMER:
      if (LOWORD(wParam) == IDT_SPIN_REPEAT) {
        // The step changes only the record, so the window text and the picture are brought up to
        // date here.
        OnRepeatTick(data);
        ShowValue(data);
        RepaintControl(window);
        break;
      }
      if (LOWORD(wParam) == IDT_SPIN_HOVER) OnHoverTick(data);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(data, point.x, point.y);
      ShowValue(data);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(data, point.x, point.y);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(data, point.x, point.y);
      return 0;
    case WM_CAPTURECHANGED:
      // A window that captures the mouse again while holding it gets this message with its own
      // handle; that is no loss.
      if ((HWND)lParam != window) OnCaptureLost(data);
      break;
    case CSPM_GETVALUE:
      return data->Value;
    case CSPM_GETMIN:
      return data->Min;
    case CSPM_GETMAX:
      return data->Max;
    case CSPM_SETVALUE:
      // Stored as given, without holding it to Min and Max. The cast brings negative numbers
      // through: -5 sent as a WPARAM is -5 again. Emptied is cleared because an emptied field
      // would go on showing nothing instead of the new number.
      data->Value = (int)wParam;
      data->Emptied = 0;
      ShowValue(data);
      break;
    case WM_GETOBJECT:
      return AnswerAccessibleObject(window, wParam, lParam, DescribeSpinner);
    case WM_ENABLE:
      AnnounceAccessibleState(window);
      break;
    // A new bound leaves Value alone: 8 stays 8 when Max becomes 5, until a step up brings it to
    // 5.
    case CSPM_SETMIN:
      data->Min = (int)wParam;
      break;
    case CSPM_SETMAX:
      data->Max = (int)wParam;
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterCustSpinnerCtrl(HINSTANCE instance) {
  return RegisterControlClass(instance, CustSpinnerWndProc, kCustSpinnerClassName);
}

// The window is made by class name, so RegisterCustSpinnerCtrl must have succeeded before.
HWND CreateCustSpinnerCtrl(HINSTANCE instance, HWND parent, int id, int x, int y, int width,
                           int height) {
  return CreateControlWindow(instance, kCustSpinnerClassName, parent, id, x, y, width, height);
}
