#include "main_window.h"

#include <shellapi.h>
#include <string.h>

#include <string>

#include "control_accessible.h"
#include "dpi_scale.h"
#include "file_names.h"
#include "graph_view.h"
#include "graph_window.h"
#include "main_commands.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "sound_data.h"
#include "system_contrast.h"
#include "wav_reader.h"

namespace {

// Entry i is the colour of pen i. There are eight entries; a larger CHANNEL_PEN_COUNT would
// compile and leave the added channels black, since the rest is filled with zeros.
const COLORREF ChannelColorTable[CHANNEL_PEN_COUNT] = {
    RGB(255, 255, 255), RGB(255, 0, 0),     RGB(0, 128, 0),   RGB(128, 0, 128),
    RGB(165, 42, 42),   RGB(210, 180, 140), RGB(0, 0, 255),   RGB(128, 128, 128),
};

}  // namespace

// The main window is a Unicode window, so that its title holds a file's
// name in every script; its children and their controls need no text of the
// user's.
ATOM RegisterMainWindowClass(HINSTANCE instance) {
  const std::wstring className = WideText(MainClassName);
  WNDCLASSEXW wc;
  memset(&wc, 0, sizeof(wc));
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_QUENDREL));
  // The icon resource holds a 16x16 image for the small icon.
  wc.hIconSm = (HICON)LoadImageW(instance, MAKEINTRESOURCEW(IDI_QUENDREL), IMAGE_ICON,
                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszMenuName = MAKEINTRESOURCEW(IDC_QUENDREL);
  wc.lpszClassName = className.c_str();
  return RegisterClassExW(&wc);
}

int CreateMainWindow(HINSTANCE instance, int showCommand) {
  AppInstance = instance;
  HWND window = CreateWindowExW(0, WideText(MainClassName).c_str(), WideText(AppTitle).c_str(),
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr,
                                instance, nullptr);
  MainWindow = window;
  if (window == nullptr) return 0;
  ShowWindow(window, showCommand);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return 1;
}

void GetPaneRect(HWND window, int pane, int *x, int *y, int *width, int *height) {
  RECT client;
  // A window that is gone has no client area: lay out from an empty one.
  if (!GetClientRect(window, &client)) SetRectEmpty(&client);
  int l = client.left, t = client.top, r = client.right, b = client.bottom;
  const int dpi = WindowDpi(window);
  const int fixed = ScaleToDpi(PANE_FIXED_HEIGHT, dpi);
  const int inset = ScaleToDpi(FRAME_INSET, dpi);
  int h = (b - t - 2 * fixed) / 2;  // C division truncates toward zero
  *x = l;
  *width = r - l;
  switch (pane) {
    case PANE_INFO:
      *y = t;
      *height = fixed;
      break;
    case PANE_ORIGINAL_GRAPH:
      *y = t + fixed;
      *height = h;
      break;
    case PANE_MIX_GRAPH:
      *y = t + fixed + h;
      *height = h;
      break;
    case PANE_MIXER:
      *y = b - fixed;
      *height = fixed;
      break;
    default:
      *x = l + inset;
      *y = t + inset;
      *width = r - l - 2 * inset;
      *height = b - t - 2 * inset;
      break;
  }
}

// The negative sign asks for a character height instead of a cell height. At 96 dots per inch this
// is -960 / 72 = -13, the fraction dropped.
int UiFontHeight(int dotsPerInch) { return -(10 * dotsPerInch) / 72; }

namespace {

// In high contrast every channel is drawn in the system's text colour: the
// lanes keep them apart.
void CreateChannelPens() {
  bool contrast = HighContrastOn();
  for (int i = 0; i < CHANNEL_PEN_COUNT; i++) {
    ChannelColors[i] = SchemeColor(contrast, ChannelColorTable[i], COLOR_WINDOWTEXT);
    ChannelPens[i] = CreatePen(PS_SOLID, 1, ChannelColors[i]);
  }
}

void DeleteChannelPens() {
  for (int i = 0; i < CHANNEL_PEN_COUNT; i++) {
    if (ChannelPens[i] != nullptr) DeleteObject(ChannelPens[i]);
    ChannelPens[i] = nullptr;
  }
}

void CreateSharedResources() {
  memset(&OriginalSound, 0, sizeof(OriginalSound));
  memset(&MixSound, 0, sizeof(MixSound));
  PlayDoneEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CreateChannelPens();
  GraphDragState = 0;
  GraphViewFirst = 0;
  GraphViewFrames = 0;
}

void ReleaseSharedResources() {
  if (PlayDoneEvent != nullptr) CloseHandle(PlayDoneEvent);
  PlayDoneEvent = nullptr;
  DeleteChannelPens();
  if (BackgroundBrush != nullptr) DeleteObject(BackgroundBrush);
  BackgroundBrush = nullptr;
  FreeSoundData(&OriginalSound);
  FreeSoundData(&MixSound);
}

void CreateUiFont(HWND window) {
  LOGFONTA font;
  memset(&font, 0, sizeof(font));
  font.lfHeight = UiFontHeight(WindowDpi(window));
  font.lfWeight = FW_NORMAL;
  lstrcpynA(font.lfFaceName, "MS Sans Serif", LF_FACESIZE);
  UiFont = CreateFontIndirectA(&font);
}

HWND CreateChild(const char *className, HWND parent, int x, int y, int width, int height) {
  HWND child = CreateWindowExA(0, className, AppTitle, WS_CHILD, x, y, width, height, parent,
                               nullptr, AppInstance, nullptr);
  ShowWindow(child, SW_SHOW);
  return child;
}

// Creates frame i on its pane and the view of the given class on its inset.
HWND CreatePaneView(HWND window, int pane, const char *viewClass) {
  int x, y, width, height;
  GetPaneRect(window, pane, &x, &y, &width, &height);
  FrameWindows[pane] = CreateChild(FrameClassName, window, x, y, width, height);
  // Measured in the frame's own client area, because a child's position is relative to its parent.
  // The frame must therefore exist before its view.
  GetPaneRect(FrameWindows[pane], PANE_FRAME_INSET, &x, &y, &width, &height);
  return CreateChild(viewClass, FrameWindows[pane], x, y, width, height);
}

void CreateChildren(HWND window) {
  InfoWindow = CreatePaneView(window, PANE_INFO, TextClassName);
  OriginalGraphWindow = CreatePaneView(window, PANE_ORIGINAL_GRAPH, GraphClassName);
  SendMessageA(OriginalGraphWindow, GWM_SETSOUND, 0, (LPARAM)&OriginalSound);
  SendMessageA(OriginalGraphWindow, GWM_SETMARKERMODE, 0, 0);
  MixGraphWindow = CreatePaneView(window, PANE_MIX_GRAPH, GraphClassName);
  SendMessageA(MixGraphWindow, GWM_SETSOUND, 0, (LPARAM)&MixSound);
  SendMessageA(MixGraphWindow, GWM_SETMARKERMODE, 1, 0);
  SetAccessibleName(OriginalGraphWindow, "Original");
  SetAccessibleName(MixGraphWindow, "Mix");
  MixerPanelWindow = CreatePaneView(window, PANE_MIXER, MixerClassName);
}

// A file dropped from Explorer is opened as File > Open would open it; of
// several, the first.
void OnDropFiles(HWND window, HDROP drop) {
  std::string path;
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring wide(length + 1, L'\0');
    wide.resize(DragQueryFileW(drop, 0, &wide[0], length + 1));
    path = Utf8Text(wide.c_str());
  }
  DragFinish(drop);
  // While one of the window's own modal dialogs or message boxes is open the
  // window is disabled: an Open then would pull the sounds from under it.
  if (path.empty() || !IsWindowEnabled(window)) return;
  OpenNamedFile(window, path.c_str());
}

BOOL CALLBACK SendSysColorChange(HWND child, LPARAM) {
  SendMessageA(child, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

// The system's colours or high contrast changed: the shared pens and the
// views' background are made again, every window under the main window is
// told (only top-level windows hear it from the system) and all is redrawn.
void OnSystemColorsChanged(HWND window) {
  DeleteChannelPens();
  CreateChannelPens();
  HBRUSH old = BackgroundBrush;
  BackgroundBrush = CreateBackgroundBrush();
  // The four view classes paint their background with it.
  for (HWND view : {FrameWindows[0], InfoWindow, OriginalGraphWindow, MixerPanelWindow})
    if (view != nullptr) SetClassLongPtrA(view, GCLP_HBRBACKGROUND, (LONG_PTR)BackgroundBrush);
  if (old != nullptr) DeleteObject(old);
  EnumChildWindows(window, SendSysColorChange, 0);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

BOOL CALLBACK SendDpiChanged(HWND child, LPARAM) {
  SendMessageA(child, WM_DPICHANGED_AFTERPARENT, 0, 0);
  return TRUE;
}

// The window moved to a monitor of another dpi (or the user changed it): the
// window takes the rectangle the system suggests, the font is made again at
// the new dpi, every window under it is told, as Windows tells the children
// of a per-monitor-v2 window, and all is laid out and drawn again. The old
// font dies only once no window holds it.
void OnDpiChanged(HWND window, const RECT *suggested) {
  HFONT old = UiFont;
  CreateUiFont(window);
  if (suggested != nullptr)
    SetWindowPos(window, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutChildren(window);
  EnumChildWindows(window, SendDpiChanged, 0);
  if (old != nullptr) DeleteObject(old);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace

HBRUSH CreateBackgroundBrush() {
  return CreateSolidBrush(SchemeColor(HighContrastOn(), RGB(128, 128, 128), COLOR_WINDOW));
}

void LayOutChildren(HWND window) {
  // The order must match the pane numbers, since one index picks the frame, its rectangle and its
  // view.
  HWND views[4] = {InfoWindow, OriginalGraphWindow, MixGraphWindow, MixerPanelWindow};
  int x, y, width, height;
  for (int pane = 0; pane < 4; pane++) {
    GetPaneRect(window, pane, &x, &y, &width, &height);
    // The frame moves first; the view's rectangle is then read from the frame's new client area.
    MoveWindow(FrameWindows[pane], x, y, width, height, TRUE);
    GetPaneRect(FrameWindows[pane], PANE_FRAME_INSET, &x, &y, &width, &height);
    MoveWindow(views[pane], x, y, width, height, TRUE);
  }
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      CreateSharedResources();
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CREATE:
      MainWindow = window;
      CreateUiFont(window);
      CreateChildren(window);
      DragAcceptFiles(window, TRUE);
      return 0;
    case WM_SIZE:
      LayOutChildren(window);
      InvalidateRect(window, nullptr, TRUE);
      UpdateWindow(window);
      return 0;
    case WM_COMMAND:
      if (RunMainCommand(window, LOWORD(wParam))) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_MOUSEWHEEL:
    case 0x020E:  // WM_MOUSEHWHEEL, the tilted wheel
      if (SendWheelToGraph(message, wParam, lParam)) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ACTIVATE:
      if (MixerPanelActivate(wParam)) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSCOLORCHANGE:
      OnSystemColorsChanged(window);
      return 0;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETHIGHCONTRAST) OnSystemColorsChanged(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_DPICHANGED:
      OnDpiChanged(window, (const RECT *)lParam);
      return 0;
    case WM_DROPFILES:
      OnDropFiles(window, (HDROP)wParam);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      ReleaseSharedResources();
      return DefWindowProcW(window, message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
