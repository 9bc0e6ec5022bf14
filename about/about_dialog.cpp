/*
 * Runs the About box and turns one of its static controls into a link by replacing the window
 * procedures of the control and of its dialog. MakeHyperlink hangs a heap record on the user data
 * of both windows before it swaps the procedure, and both procedures free their record on
 * WM_DESTROY. The link's procedure turns the mouse and Enter into posted WM_COMMAND messages;
 * AboutDlgProc answers them and opens the page through the OpenHomePage pointer. The link's
 * procedure sets LinkState, and the dialog's procedure reads it when the text is about to be
 * painted.
 */
#include "about_dialog.h"

#include <stdio.h>
#include <stdlib.h>

#include <shellapi.h>

#include "file_names.h"
#include "resource.h"
#include "wav_reader.h"

LONG LinkState;
COLORREF LinkColors[2];

namespace {

constexpr int VERSION_LINE_CAPACITY = 128;
constexpr int ABOUT_TEXT_CAPACITY = 1024;
constexpr int ADDRESS_CAPACITY = 1024;

void ShellOpenHomePage(HWND owner, const char *address) {
  ShellExecuteW(owner, L"open", WideText(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// A null font stands for the system font, as in the answer to WM_GETFONT. The caller owns the new
// font; null comes back when it cannot be made.
HFONT MakeUnderlinedFont(HFONT font) {
  LOGFONTA logFont;
  HGDIOBJ source = font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT);
  if (!GetObjectA(source, sizeof logFont, &logFont)) return nullptr;
  logFont.lfUnderline = 1;
  return CreateFontIndirectA(&logFont);
}

LRESULT CALLBACK HyperlinkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  HyperlinkDialogData *data = (HyperlinkDialogData *)GetWindowLongPtrA(dialog, GWLP_USERDATA);
  WNDPROC previous;
  if (!data) return DefDlgProcA(dialog, message, wParam, lParam);
  // Taken out of the record first, because WM_DESTROY frees the record and still has to forward
  // the message.
  previous = data->PreviousProc;
  switch (message) {
    case WM_DESTROY:
      SetWindowLongPtrA(dialog, GWLP_WNDPROC, (LONG_PTR)previous);
      SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
      free(data);
      return CallWindowProcA(previous, dialog, message, wParam, lParam);
    case WM_CTLCOLORSTATIC:
      if (GetWindowLongPtrA((HWND)lParam, GWLP_USERDATA)) {
        // The previous procedure goes first so that its brush and background settings stand and
        // the text colour set below has the last word. Controls without user data are no links and
        // keep its colours whole.
        LRESULT brush = CallWindowProcA(previous, dialog, message, wParam, lParam);
        SetTextColor((HDC)wParam, LinkColors[LinkState == LINK_STATE_HOT]);
        return brush;
      }
      break;
  }
  return CallWindowProcA(previous, dialog, message, wParam, lParam);
}

// Changes the look but leaves the capture alone, so that WM_CAPTURECHANGED can use it when the
// capture has already gone. WM_SETFONT is told not to redraw; the invalidation brings the repaint,
// in which the colour is asked for again with the new LinkState.
void ShowLinkNormalLook(HWND control, HyperlinkData *link) {
  SendMessageA(control, WM_SETFONT, (WPARAM)link->NormalFont, FALSE);
  InvalidateRect(control, nullptr, TRUE);
  LinkState = LINK_STATE_NORMAL;
}

void ShowLinkNormal(HWND control, HyperlinkData *link) {
  ShowLinkNormalLook(control, link);
  ReleaseCapture();
}

// Holding the capture doubles as the mark that the pointer is over the link. The first move takes
// it, so that later moves outside still come here; the first of those gives it up again.
void OnLinkMouseMove(HWND control, HyperlinkData *link, LPARAM lParam) {
  POINT point;
  RECT bounds;
  if (GetCapture() != control) {
    SendMessageA(control, WM_SETFONT, (WPARAM)link->UnderlinedFont, FALSE);
    InvalidateRect(control, nullptr, TRUE);
    SetCapture(control);
    LinkState = LINK_STATE_HOT;
    return;
  }
  // The coordinates are signed 16-bit halves: with the capture held, x = -30 arrives as 65506 and
  // the cast to short turns it back into -30.
  point.x = (int)(short)LOWORD(lParam);
  point.y = (int)(short)HIWORD(lParam);
  ClientToScreen(control, &point);
  GetWindowRect(control, &bounds);
  if (!PtInRect(&bounds, point)) ShowLinkNormal(control, link);
}

// Posted, not sent, so the link's own handler has returned before the dialog acts. The code is a
// mouse message number, which keeps clear of the small STN_ codes a static control sends by
// itself.
void NotifyLinkParent(HWND control, UINT code) {
  PostMessageA(GetParent(control), WM_COMMAND,
               MAKEWPARAM(GetDlgCtrlID(control), code), (LPARAM)control);
}

bool IsEnterKey(const MSG *message) {
  return message != nullptr && (message->message == WM_KEYDOWN || message->message == WM_CHAR) &&
         message->wParam == (message->message == WM_KEYDOWN ? VK_RETURN : '\r');
}

// Reached by Tab, the link shows the focus as a dotted frame round its text,
// unless the dialog hides focus marks until the keyboard is used.
void DrawKeyboardFocus(HWND control) {
  if (GetFocus() != control) return;
  if (SendMessageA(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) return;
  RECT client;
  GetClientRect(control, &client);
  HDC dc = GetDC(control);
  DrawFocusRect(dc, &client);
  ReleaseDC(control, dc);
}

LRESULT CALLBACK HyperlinkProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  HyperlinkData *link = (HyperlinkData *)GetWindowLongPtrA(control, GWLP_USERDATA);
  WNDPROC previous;
  HCURSOR cursor;
  if (!link) return DefWindowProcA(control, message, wParam, lParam);
  previous = link->PreviousProc;
  switch (message) {
    case WM_DESTROY:
      // The procedure is put back first, so the WM_SETFONT below goes straight to the static
      // control. The font is swapped before the underlined one is deleted, or the control would
      // hold a dead handle.
      SetWindowLongPtrA(control, GWLP_WNDPROC, (LONG_PTR)previous);
      SendMessageA(control, WM_SETFONT, (WPARAM)link->NormalFont, FALSE);
      if (link->UnderlinedFont) DeleteObject(link->UnderlinedFont);
      SetWindowLongPtrA(control, GWLP_USERDATA, 0);
      free(link);
      return CallWindowProcA(previous, control, message, wParam, lParam);
    case WM_SETCURSOR:
      cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_LINK_HAND));
      SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));
      return 1;
    case WM_MOUSEMOVE:
      OnLinkMouseMove(control, link, lParam);
      break;
    case WM_CAPTURECHANGED:
      // Another window took the mouse (the system menu's loop at Alt+Space,
      // for one): the link no longer sees the pointer leave, so it is left
      // now. Its own release of the capture comes here too, harmlessly.
      if ((HWND)lParam != control) ShowLinkNormalLook(control, link);
      break;
    case WM_LBUTTONDOWN:
      // Taken even when no move came before the press, so that moves outside the link are still
      // seen. The first of them drops the capture, and a release out there then goes to another
      // window and opens nothing.
      SetCapture(control);
      NotifyLinkParent(control, LINK_NOTIFY_PRESS);
      return 0;
    case WM_LBUTTONUP:
      ShowLinkNormal(control, link);
      NotifyLinkParent(control, LINK_NOTIFY_RELEASE);
      return 0;
    case WM_GETDLGCODE:
      // Enter on the link is the link's, not the default button's.
      if (IsEnterKey((const MSG *)lParam)) return DLGC_WANTMESSAGE;
      break;
    case WM_KEYDOWN:
      if (wParam != VK_RETURN) break;
      NotifyLinkParent(control, LINK_NOTIFY_RELEASE);
      return 0;
    case WM_CHAR:
      if (wParam == '\r') return 0;
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
      // The repaint comes later as WM_PAINT, after the previous procedure has handled this
      // message, so the frame is drawn by the new focus and UI state.
      InvalidateRect(control, nullptr, TRUE);
      break;
    case WM_PAINT: {
      LRESULT result = CallWindowProcA(previous, control, message, wParam, lParam);
      DrawKeyboardFocus(control);
      return result;
    }
  }
  return CallWindowProcA(previous, control, message, wParam, lParam);
}

void DrawLinkFocus(HWND dialog) {
  HWND link = GetDlgItem(dialog, IDC_ABOUT_LINK);
  RECT bounds;
  HDC dc;
  GetWindowRect(link, &bounds);
  ScreenToClient(dialog, (POINT *)&bounds.left);
  ScreenToClient(dialog, (POINT *)&bounds.right);
  dc = GetDC(dialog);
  // The rectangle is XORed onto the screen: drawn at the press, it is removed by the same call at
  // the release.
  DrawFocusRect(dc, &bounds);
  ReleaseDC(dialog, dc);
}

void OnLinkReleased(HWND dialog) {
  char address[ADDRESS_CAPACITY];
  DrawLinkFocus(dialog);
  snprintf(address, sizeof address, "%s", QUENDREL_HOME_PAGE);
  OpenHomePage(dialog, address);
}

}  // namespace

OpenHomePageProc OpenHomePage = ShellOpenHomePage;

void SetAboutText(HWND dialog, int editId) {
  char *version = (char *)LocalAlloc(LMEM_ZEROINIT, VERSION_LINE_CAPACITY);
  char *text = (char *)LocalAlloc(LMEM_ZEROINIT, ABOUT_TEXT_CAPACITY);
  if (version && text) {
    // %2d pads the numbers to two places, so 1, 0, 0, 0 give "Version  1. 0. 0. 0".
    snprintf(version, VERSION_LINE_CAPACITY, ABOUT_VERSION_FORMAT, 1, 0, 0, 0);
    snprintf(text, ABOUT_TEXT_CAPACITY, "%s\r\n%s\r\n%s\r\n", AppTitle, ABOUT_NOTICE, version);
    SetDlgItemTextA(dialog, editId, text);
    SendDlgItemMessageA(dialog, editId, EM_SETREADONLY, 1, 0);
  }
  if (version) LocalFree(version);
  if (text) LocalFree(text);
}

int MakeHyperlink(HWND control) {
  HWND parent = GetParent(control);
  HyperlinkData *link;
  // A dialog that already has the procedure is left alone. Subclassing it again would store
  // HyperlinkDialogProc as its own PreviousProc, and forwarding would call itself without end.
  if (parent && (WNDPROC)GetWindowLongPtrA(parent, GWLP_WNDPROC) != HyperlinkDialogProc) {
    HyperlinkDialogData *dialogData = (HyperlinkDialogData *)calloc(1, sizeof *dialogData);
    if (dialogData) {
      dialogData->PreviousProc = (WNDPROC)GetWindowLongPtrA(parent, GWLP_WNDPROC);
      // The record goes in before the procedure, which looks for it at its first message.
      SetWindowLongPtrA(parent, GWLP_USERDATA, (LONG_PTR)dialogData);
      SetWindowLongPtrA(parent, GWLP_WNDPROC, (LONG_PTR)HyperlinkDialogProc);
    }
  }
  // Without SS_NOTIFY a static control lets hit tests fall through to its parent, and the link
  // would get no mouse messages.
  SetWindowLongPtrA(control, GWL_STYLE, GetWindowLongPtrA(control, GWL_STYLE) | SS_NOTIFY);
  link = (HyperlinkData *)calloc(1, sizeof *link);
  if (!link) return 1;  // the control stays a plain static text
  link->PreviousProc = (WNDPROC)GetWindowLongPtrA(control, GWLP_WNDPROC);
  link->NormalFont = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
  link->UnderlinedFont = MakeUnderlinedFont(link->NormalFont);
  SetWindowLongPtrA(control, GWLP_USERDATA, (LONG_PTR)link);
  SetWindowLongPtrA(control, GWLP_WNDPROC, (LONG_PTR)HyperlinkProc);
  return 1;
}

namespace {

// The banner's picture drawn to size: halftoned into a new bitmap of the
// screen's format. Null when it cannot be made.
HBITMAP StretchedBitmap(HBITMAP source, int width, int height) {
  BITMAP size;
  if (!GetObjectA(source, sizeof size, &size)) return nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP stretched = CreateCompatibleBitmap(screen, width, height);
  HDC from = CreateCompatibleDC(screen);
  HDC to = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (stretched != nullptr && from != nullptr && to != nullptr) {
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, stretched);
    SetStretchBltMode(to, HALFTONE);
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(to, oldTo);
    SelectObject(from, oldFrom);
  }
  if (from != nullptr) DeleteDC(from);
  if (to != nullptr) DeleteDC(to);
  return stretched;
}

// The template's banner is a fixed picture in a box of dialog units, which
// grow with the font and the dpi: at no size did the picture fit the box (its
// right edge was cut at 96 dpi, and at more it no longer reached across). The
// picture is drawn again to the dialog's width, its proportions kept, within
// the room above the text box, and stands centred there.
void FitBanner(HWND dialog) {
  HWND banner = GetDlgItem(dialog, IDC_ABOUT_BANNER);
  HWND text = GetDlgItem(dialog, IDC_ABOUT_TEXT);
  HBITMAP picture = (HBITMAP)SendMessageA(banner, STM_GETIMAGE, IMAGE_BITMAP, 0);
  BITMAP size;
  if (banner == nullptr || text == nullptr || picture == nullptr ||
      !GetObjectA(picture, sizeof size, &size) || size.bmWidth <= 0 || size.bmHeight <= 0)
    return;
  RECT client, below;
  GetClientRect(dialog, &client);
  GetWindowRect(text, &below);
  MapWindowPoints(nullptr, dialog, (POINT *)&below, 2);
  int width = client.right;
  // Full width first, then cut to the room above the text. A 400 x 100 picture in a client 600
  // wide gives 600 x 150; with the text box at 120 it becomes 480 x 120 and starts at x = (600 -
  // 480) / 2 = 60.
  int height = MulDiv(width, size.bmHeight, size.bmWidth);
  if (height > below.top) {
    height = below.top;
    width = MulDiv(height, size.bmWidth, size.bmHeight);
  }
  if (width <= 0 || height <= 0) return;
  HBITMAP stretched = StretchedBitmap(picture, width, height);
  if (stretched == nullptr) return;
  HGDIOBJ old = (HGDIOBJ)SendMessageA(banner, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)stretched);
  // The replaced bitmap is handed back to the caller to delete. It had to live until here, since
  // StretchedBitmap drew from it.
  if (old != nullptr) DeleteObject(old);
  SetWindowPos(banner, nullptr, (client.right - width) / 2, 0, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      // The state outlives the dialog, so a box closed while its link was hot must not pass that
      // on to the next.
      LinkState = LINK_STATE_NORMAL;
      LinkColors[LINK_STATE_NORMAL] = RGB(0, 0, 192);
      LinkColors[LINK_STATE_HOT] = RGB(0, 0, 255);
      MakeHyperlink(GetDlgItem(dialog, IDC_ABOUT_LINK));
      SetAboutText(dialog, IDC_ABOUT_TEXT);
      FitBanner(dialog);
      return TRUE;
    case WM_DESTROY: {
      // The banner's static control leaves its bitmap (the template's, or
      // the one FitBanner drew) behind when destroyed: taken back and deleted
      // here, so that every About box does not cost the process a bitmap.
      HGDIOBJ banner = (HGDIOBJ)SendDlgItemMessageA(dialog, IDC_ABOUT_BANNER, STM_SETIMAGE,
                                                    IMAGE_BITMAP, 0);
      if (banner != nullptr) DeleteObject(banner);
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          // The button's id becomes the result of a modal box. The close box ends here too, since
          // the dialog manager turns WM_CLOSE into IDCANCEL.
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        case IDC_ABOUT_LINK:
          if (HIWORD(wParam) == LINK_NOTIFY_PRESS) {
            DrawLinkFocus(dialog);
            return FALSE;
          }
          if (HIWORD(wParam) == LINK_NOTIFY_RELEASE) {
            OnLinkReleased(dialog);
            return TRUE;
          }
          return FALSE;
      }
      return FALSE;
  }
  return FALSE;
}
