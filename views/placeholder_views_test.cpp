#include <gtest/gtest.h>

#include "graph_window.h"
#include "mixer_panel.h"
#include "program_state.h"

namespace {

TEST(GraphWindow, StoresTheSoundAndTheMarkerModeWithoutRepainting) {
  HINSTANCE instance = GetModuleHandleA(NULL);
  lstrcpyA(GraphClassName, "QuendrelGraphWindowClass");
  ASSERT_NE(0, RegisterGraphWindowClass(instance));
  HWND graph = CreateWindowExA(0, GraphClassName, "Quendrel", WS_POPUP | WS_VISIBLE, 0, 0, 200,
                               100, NULL, NULL, instance, NULL);
  ASSERT_NE((HWND)NULL, graph);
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
  EXPECT_EQ(&sound, data->Sound);
  EXPECT_NE(0, data->MarkersOn);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(graph, &update, FALSE));
  SendMessageA(graph, GWM_SETMARKERMODE, 0, 0);
  EXPECT_EQ(0, data->MarkersOn);
  DestroyWindow(graph);
}

TEST(MixerPanel, BeforeItsControlsExistMixesLikeAFreshlyOpenedFile) {
  GTEST_SKIP() << "waits for the mixer panel's controls: until then the settings below are "
                  "the placeholder panel's own, not read from any control";
  HINSTANCE instance = GetModuleHandleA(NULL);
  lstrcpyA(MixerClassName, "QuendrelMixerWindowClass");
  ASSERT_NE(0, RegisterMixerWindowClass(instance));
  EXPECT_EQ(8, GetMixBits());
  struct Case {
    WORD Channels;
    int InChannels[MIX_STRIP_COUNT];
  };
  const Case cases[] = {
      {1, {0, 0, 0, 0, 0, 0, 0, 0}},
      {3, {0, 1, 2, 0, 0, 0, 0, 0}},
      {8, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case &c : cases) {
    OriginalSound.nChannels = c.Channels;
    MixStrip strips[MIX_STRIP_COUNT];
    GetMixStrips(strips);
    for (int i = 0; i < MIX_STRIP_COUNT; i++) {
      EXPECT_EQ(100, strips[i].FaderPos);
      EXPECT_EQ(c.InChannels[i], strips[i].InChannel) << c.Channels << " channels, strip " << i;
      EXPECT_EQ(0, strips[i].OutChannel);
    }
  }
  OriginalSound = SoundData();
}

}  // namespace
