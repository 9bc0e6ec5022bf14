// Tests only: lets the end-to-end test aim the real mouse at a child control
// of the running Quendrel.exe and read a control's state. Run in the same
// Wine prefix; finds the main window by its class, then the control among
// its descendants by class and control id.
//
//   window_probe rect CLASS ID[/N]             screen rectangle: left top right bottom
//   window_probe send CLASS ID[/N] MSG [W [L]]   SendMessage's result, as a signed number
//   window_probe enabled CLASS ID[/N]          1 when the control takes input, else 0
//   window_probe text CLASS ID[/N]             the control's text (WM_GETTEXT)
//   window_probe accessible CLASS ID[/N]       what a screen reader reads of it:
//                                              NAME|ROLE|VALUE|STATE, role and
//                                              state as decimal numbers
//   window_probe redcolumns CLASS ID[/N] LANES client x of every column that is
//                                              marker red over all of lane 0
//
// /N picks the N-th match (from 0) when several controls share class and id,
// in the order of EnumChildWindows. A leading "--in TITLE" searches the
// program's top-level window of that title (a dialog) instead of the main
// window. Exit code 0, 1 when the window or the control is not there, 2 for
// a usage error.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "accessible_reader.h"
#include "test_canvas.h"

namespace {

constexpr char kMainClassName[] = "QuendrelMainWindowClass";
constexpr COLORREF kMarkerRed = RGB(255, 0, 0);
constexpr int kLaneInset = 4;

const char *TopTitle = nullptr;  // --in TITLE: search that window, not the main one

struct Search {
  const char *ClassName;
  int Id;
  int Skip;      // matches still to pass over
  HWND Found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM context) {
  Search *search = (Search *)context;
  char name[128] = "";
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpiA(name, search->ClassName) != 0 || GetDlgCtrlID(window) != search->Id) return TRUE;
  if (search->Skip-- > 0) return TRUE;
  search->Found = window;
  return FALSE;
}

HWND FindControl(const char *className, const char *idText) {
  HWND main = TopTitle ? FindWindowA(nullptr, TopTitle) : FindWindowA(kMainClassName, nullptr);
  if (main == nullptr) {
    fprintf(stderr, "window_probe: no window %s\n", TopTitle ? TopTitle : kMainClassName);
    return nullptr;
  }
  Search search = {className, atoi(idText), 0, nullptr};
  const char *slash = strchr(idText, '/');
  if (slash) search.Skip = atoi(slash + 1);
  EnumChildWindows(main, MatchChild, (LPARAM)&search);
  if (search.Found == nullptr) fprintf(stderr, "window_probe: no %s with id %s\n", className, idText);
  return search.Found;
}

int Usage() {
  fprintf(stderr,
          "usage: window_probe [--in TITLE] rect|enabled|text|accessible CLASS ID[/N]\n"
          "       window_probe [--in TITLE] send CLASS ID[/N] MSG [WPARAM [LPARAM]]\n"
          "       window_probe redcolumns CLASS ID[/N] LANES\n");
  return 2;
}

// What the screen shows of the window's client area.
void TakeClient(HWND window, TestCanvas *picture) {
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  BitBlt(picture->Dc, 0, 0, picture->Width, picture->Height, screen, origin.x, origin.y, SRCCOPY);
  ReleaseDC(nullptr, screen);
}

// The columns of a graph that are marker red over the whole inner height of
// its first lane: where its markers stand.
int RedColumns(HWND graph, int lanes) {
  RECT client;
  GetClientRect(graph, &client);
  TestCanvas shown(client.right, client.bottom, 0);
  TakeClient(graph, &shown);
  const int laneHeight = client.bottom / (lanes > 0 ? lanes : 1);
  for (int x = 0; x < client.right; x++) {
    bool red = laneHeight > 2 * kLaneInset;
    for (int y = kLaneInset; red && y < laneHeight - kLaneInset; y++) red = shown.At(x, y) == kMarkerRed;
    if (red) printf("%d\n", x);
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 3 && strcmp(argv[1], "--in") == 0) {
    TopTitle = argv[2];
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
  }
  if (argc < 4) return Usage();
  if (strcmp(argv[1], "accessible") == 0) {
    if (argc != 4) return Usage();
    HWND control = FindControl(argv[2], argv[3]);
    if (control == nullptr) return 1;
    ComForTest com;
    AccessibleReading read = ReadAccessible(control);
    if (!read.Found) return 1;
    printf("%s|%ld|%s|%ld\n", read.Name.c_str(), read.Role, read.Value.c_str(), read.State);
    return 0;
  }
  if (strcmp(argv[1], "enabled") == 0 || strcmp(argv[1], "text") == 0 ||
      strcmp(argv[1], "redcolumns") == 0) {
    const bool redcolumns = argv[1][0] == 'r';
    if (argc != (redcolumns ? 5 : 4)) return Usage();
    HWND control = FindControl(argv[2], argv[3]);
    if (control == nullptr) return 1;
    if (redcolumns) return RedColumns(control, atoi(argv[4]));
    if (argv[1][0] == 'e') {
      printf("%d\n", IsWindowEnabled(control) ? 1 : 0);
    } else {
      char text[512] = "";
      // GetWindowText does not ask a window of another process for its text.
      SendMessageA(control, WM_GETTEXT, sizeof text, (LPARAM)text);
      printf("%s\n", text);
    }
    return 0;
  }
  const bool rect = strcmp(argv[1], "rect") == 0;
  const bool send = strcmp(argv[1], "send") == 0;
  if (!(rect && argc == 4) && !(send && argc >= 5 && argc <= 7)) return Usage();
  HWND control = FindControl(argv[2], argv[3]);
  if (control == nullptr) return 1;
  if (rect) {
    RECT r;
    GetWindowRect(control, &r);
    printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
  }
  const UINT message = (UINT)strtoul(argv[4], nullptr, 0);
  const WPARAM wParam = argc > 5 ? (WPARAM)strtol(argv[5], nullptr, 0) : 0;
  const LPARAM lParam = argc > 6 ? (LPARAM)strtol(argv[6], nullptr, 0) : 0;
  printf("%d\n", (int)SendMessageA(control, message, wParam, lParam));
  return 0;
}
