// Tests and benchmark only: what the graph's tests share. The program-wide
// drawing resources the graph uses, a real graph window's record, and sounds
// whose samples a test sets frame by frame.
#ifndef QUENDREL_VIEWS_TESTING_GRAPH_TEST_SUPPORT_H
#define QUENDREL_VIEWS_TESTING_GRAPH_TEST_SUPPORT_H

#include <windows.h>

#include <vector>

#include "graph_window.h"
#include "sound_data.h"

// The channel colours of the program, in channel order.
extern const COLORREF GraphTestChannelColors[8];

// Sets ChannelColors and creates ChannelPens (once), and registers the view
// classes with their background brush; true when they are registered.
bool SetUpGraphResources();

// A valid PCM sound over samples of its own, all zero; the whole sound marked.
struct TestSound {
  SoundData Sound = {};
  std::vector<BYTE> Samples;

  TestSound(int channels, int bits, LONG frames);
  TestSound(const TestSound &) = delete;
  TestSound &operator=(const TestSound &) = delete;
  // Stores value's low bits as PutSample does.
  void Set(int channel, LONG frame, int value) { PutSample(&Sound, channel, frame, value); }
};

#endif
