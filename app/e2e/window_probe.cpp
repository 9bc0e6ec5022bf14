// Tests only: lets the end-to-end test aim the real mouse at a child control
// of the running Quendrel.exe and read a control's state. Run in the same
// Wine prefix; finds the main window by its class, then the control among
// its descendants by class and control id.
//
//   window_probe rect CLASS ID[/N]             screen rectangle: left top right bottom
//   window_probe send CLASS ID[/N] MSG [W [L]]   SendMessage's result, as a signed number
//
// /N picks the N-th match (from 0) when several controls share class and id,
// in the order of EnumChildWindows. Exit code 0, 1 when the window or the
// control is not there, 2 for a usage error.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

constexpr char kMainClassName[] = "QuendrelMainWindowClass";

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
  HWND main = FindWindowA(kMainClassName, nullptr);
  if (main == nullptr) {
    fprintf(stderr, "window_probe: no window of class %s\n", kMainClassName);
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
          "usage: window_probe rect CLASS ID[/N]\n"
          "       window_probe send CLASS ID[/N] MSG [WPARAM [LPARAM]]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) return Usage();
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
