/*
 * Drives a real graph window through its messages and reads the results straight from the record
 * that its extra bytes point to.
 */
#include <gtest/gtest.h>

#include "graph_window.h"
#include "program_state.h"
#include "view_classes.h"

namespace {

TEST(GraphWindow, StoresTheSoundAndTheMarkerModeWithoutRepainting) {
  HINSTANCE instance = GetModuleHandleA(NULL);
  ASSERT_TRUE(RegisterViewClassesForTest());
  HWND graph = CreateWindowExA(0, GraphClassName, "Quendrel", WS_POPUP | WS_VISIBLE, 0, 0, 200,
                               100, NULL, NULL, instance, NULL);
  ASSERT_NE((HWND)NULL, graph);
  // Paints now, so that the empty update region checked below shows that the messages invalidated
  // nothing.
  UpdateWindow(graph);
  char text[32] = "";
  GetWindowTextA(graph, text, sizeof text);
  EXPECT_STREQ("Quendrel", text);
  GraphWindowData *data = (GraphWindowData *)GetWindowLongPtrA(graph, 0);
  ASSERT_NE((GraphWindowData *)NULL, data);
  EXPECT_EQ(NULL, data->Sound);
  EXPECT_EQ(0, data->MarkersOn);

  SoundData sound = {};
  EXPECT_EQ(0, SendMessageA(graph, GWM_SETSOUND, 99, (LPARAM)&sound));
  EXPECT_EQ(0, SendMessageA(graph, GWM_SETMARKERMODE, 5, 0));
  // The record holds the caller's pointer, not a copy, so sound has to outlive its use by the
  // window.
  EXPECT_EQ(&sound, data->Sound);
  EXPECT_NE(0, data->MarkersOn);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(graph, &update, FALSE));
  SendMessageA(graph, GWM_SETMARKERMODE, 0, 0);
  EXPECT_EQ(0, data->MarkersOn);
  DestroyWindow(graph);
}

}  // namespace
