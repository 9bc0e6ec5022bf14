/*
 * Provokes a failing control creation by handing the routine a dead parent, inside a dialog script
 * that answers the resulting error box.
 */
#include "failed_creation.h"

namespace {

struct Creation {
  CreateControlProc Create;
  HWND Parent;
  HWND *Created;
};

void Create(void *context) {
  Creation *creation = (Creation *)context;
  *creation->Created =
      creation->Create(GetModuleHandleA(nullptr), creation->Parent, 1, 0, 0, 50, 20);
}

}  // namespace

ScriptRun CreateUnderDestroyedParent(CreateControlProc create, HWND *created) {
  HWND gone = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  // The handle keeps its value but no longer names a window, which makes it an invalid parent.
  DestroyWindow(gone);
  *created = GetDesktopWindow();
  Creation creation = {create, gone, created};
  return RunWithDialogs(Create, &creation, {{"Error", PressOk}});
}
