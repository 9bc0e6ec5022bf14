#include "graph_test_support.h"

#include "program_state.h"
#include "test_sound.h"
#include "view_classes.h"

const COLORREF GraphTestChannelColors[8] = {
    RGB(255, 255, 255), RGB(255, 0, 0),    RGB(0, 128, 0),     RGB(128, 0, 128),
    RGB(165, 42, 42),   RGB(210, 180, 140), RGB(0, 0, 255),    RGB(128, 128, 128),
};

bool SetUpGraphResources() {
  for (int i = 0; i < CHANNEL_PEN_COUNT; i++) {
    ChannelColors[i] = GraphTestChannelColors[i];
    if (ChannelPens[i] == nullptr) ChannelPens[i] = CreatePen(PS_SOLID, 1, ChannelColors[i]);
  }
  return RegisterViewClassesForTest();
}

TestSound::TestSound(int channels, int bits, LONG frames) {
  // One byte more than the samples, so that a sound of no frames still has
  // sample memory.
  Samples.assign((size_t)frames * channels * (bits / 8) + 1, 0);
  Sound = TestSoundOver(bits, channels, frames, Samples.data());
}
