/*
 * Fills in the shared class names and the background brush before registering the four window
 * classes that depend on them.
 */
#include "view_classes.h"

#include <windows.h>

#include "frame_window.h"
#include "graph_window.h"
#include "info_window.h"
#include "mixer_panel.h"
#include "program_state.h"

bool RegisterViewClassesForTest() {
  // Runs once per process: later calls return the first result, even a failure, because
  // registering a class name again would fail.
  static const bool registered = [] {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    lstrcpyA(FrameClassName, "QuendrelFrameWindowClass");
    lstrcpyA(TextClassName, "QuendrelTextWindowClass");
    lstrcpyA(GraphClassName, "QuendrelGraphWindowClass");
    lstrcpyA(MixerClassName, "QuendrelMixerWindowClass");
    if (!BackgroundBrush) BackgroundBrush = CreateSolidBrush(RGB(128, 128, 128));
    return RegisterFrameWindowClass(instance) != 0 && RegisterTextWindowClass(instance) != 0 &&
           RegisterGraphWindowClass(instance) != 0 && RegisterMixerWindowClass(instance) != 0;
  }();
  return registered;
}
