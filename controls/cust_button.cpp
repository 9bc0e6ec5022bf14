#include "cust_button.h"

#include <oleacc.h>

#include "control_accessible.h"
#include "control_class.h"

namespace {

constexpr UINT kRepeatPeriod = 500;  // ms
constexpr UINT kHoverPeriod = 100;   // ms

bool PointerOver(HWND window) { return PointInClient(window, PointerPosition(window)); }

void NotifyParent(HWND window) {
  PostMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
               (LPARAM)window);
}

// A press, and every repeat tick over the button: notify and (re)start the period.
void Click(CustButtonData *data) {
  data->Pressed = 1;
  NotifyParent(data->Window);
  data->RepeatTimer = SetTimer(data->Window, IDT_BUTTON_REPEAT, kRepeatPeriod, nullptr);
}

// Ends a press: the face comes up and the repeat stops. The capture is
// released last, after Pressed is clear, so WM_CAPTURECHANGED finds nothing to do.
void EndPress(CustButtonData *data) {
  if (data->Pressed) AnnounceAccessibleState(data->Window);
  data->Pressed = 0;
  if (data->RepeatTimer != 0) {
    KillTimer(data->Window, data->RepeatTimer);
    data->RepeatTimer = 0;
  }
  if (GetCapture() == data->Window) ReleaseCapture();
}

// Its name is the one its owner gave, else its window text (its caption,
// though it draws none).
void DescribeButton(HWND window, AccessibleFacts *facts) {
  const CustButtonData *data = ControlRecord<CustButtonData>(window);
  facts->Role = ROLE_SYSTEM_PUSHBUTTON;
  facts->State = STATE_SYSTEM_FOCUSABLE;
  if (facts->Name[0] == '\0') GetWindowTextA(window, facts->Name, sizeof facts->Name);
  if (data == nullptr) return;
  if (data->Pressed) facts->State |= STATE_SYSTEM_PRESSED;
  if (data->Hot) facts->State |= STATE_SYSTEM_HOTTRACKED;
}

LRESULT OnNcCreate(HWND window, const CREATESTRUCTA *create) {
  CustButtonData *data = (CustButtonData *)NewControlRecord(sizeof(CustButtonData));
  if (data == nullptr) return FALSE;
  CreateCustCtrlColors(&data->Colors);
  data->Font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  data->Window = window;
  return AttachControlRecord(window, create, data);
}

void OnNcDestroy(HWND window, CustButtonData *data) {
  if (data == nullptr) return;
  DestroyCustCtrlColors(&data->Colors);
  FreeControlRecord(window, data);
}

void OnPaint(CustButtonData *data) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(data->Window, &paint);
  RECT client;
  GetClientRect(data->Window, &client);
  PaintCustButton(data, dc, &client);
  EndPaint(data->Window, &paint);
}

void OnLButtonDown(CustButtonData *data, POINT point) {
  if (!PointInClient(data->Window, point)) return;
  SetCapture(data->Window);
  Click(data);
  AnnounceAccessibleState(data->Window);
  RepaintControl(data->Window);
}

void OnLButtonUp(CustButtonData *data) {
  EndPress(data);
  RepaintControl(data->Window);
}

void OnMouseMove(CustButtonData *data, POINT point) {
  // While captured, moves outside arrive too; they do not make the button hot.
  if (!PointInClient(data->Window, point)) return;
  data->Hot = 1;
  if (data->HoverTimer == 0) {
    data->HoverTimer = SetTimer(data->Window, IDT_BUTTON_HOVER, kHoverPeriod, nullptr);
  }
  RepaintControl(data->Window);
}

void OnRepeatTick(CustButtonData *data) {
  // Off the button nothing is sent, but the timer runs on so that coming
  // back resumes the notifications at the next tick.
  if (PointerOver(data->Window)) Click(data);
}

void OnHoverTick(CustButtonData *data) {
  if (PointerOver(data->Window)) return;
  KillTimer(data->Window, data->HoverTimer);
  data->HoverTimer = 0;
  data->Hot = 0;
  RepaintControl(data->Window);
}

}  // namespace

void PaintCustButton(const CustButtonData *data, HDC dc, const RECT *client) {
  int state = data->Pressed ? CUST_STATE_PRESSED : data->Hot ? CUST_STATE_HOT : CUST_STATE_NORMAL;
  HGDIOBJ oldFont = SelectObject(dc, data->Font);
  RECT face = *client;
  InflateRect(&face, -2, -2);
  FillRect(dc, &face, data->Colors.FaceBrush[state]);
  HGDIOBJ oldBrush = SelectObject(dc, data->Colors.MarkBrush[state]);
  int cx = face.left + (face.right - face.left) / 2;
  int cy = face.top + (face.bottom - face.top) / 2;
  const POINT triangle[3] = {{cx - 3, cy + 2}, {cx, cy - 2}, {cx + 3, cy + 2}};
  Polygon(dc, triangle, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK CustButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return OnNcCreate(window, (const CREATESTRUCTA *)lParam);
  CustButtonData *data = ControlRecord<CustButtonData>(window);
  if (data == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT answer;
  if (AnswerControlMessage(window, message, wParam, &data->Font, &answer)) return answer;
  switch (message) {
    case WM_NCDESTROY:
      OnNcDestroy(window, data);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSCOLORCHANGE:
      DestroyCustCtrlColors(&data->Colors);
      CreateCustCtrlColors(&data->Colors);
      RepaintControl(window);
      return 0;
    case WM_PAINT:
      OnPaint(data);
      return 0;
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(window, &client);
      PaintCustButton(data, (HDC)wParam, &client);
      return 0;
    }
    case WM_LBUTTONDOWN:
      OnLButtonDown(data, MousePoint(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(data);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(data, MousePoint(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken away mid-press (a menu, another window): no release
      // will come, so the press ends here.
      if (data->Pressed) {
        EndPress(data);
        RepaintControl(window);
      }
      return 0;
    case WM_GETOBJECT:
      return AnswerAccessibleObject(window, wParam, lParam, DescribeButton);
    case WM_ENABLE:
      AnnounceAccessibleState(window);
      break;
    case WM_TIMER:
      if (wParam == IDT_BUTTON_REPEAT) {
        OnRepeatTick(data);
        RepaintControl(window);
        return DefWindowProcA(window, message, wParam, lParam);
      }
      if (wParam == IDT_BUTTON_HOVER) OnHoverTick(data);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterCustButtonCtrl(HINSTANCE instance) {
  return RegisterControlClass(instance, CustButtonWndProc, CUST_BUTTON_CLASS_NAME);
}
