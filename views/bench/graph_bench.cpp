// How long the graph takes to repaint an hour of 16-bit stereo at 44100 Hz
// in a 1000-pixel-wide window: the real window's full repaint, the painter
// into a memory bitmap, the plain polyline through every frame into a memory
// bitmap beside them, and the repaint after one marker move (the two strips
// it invalidates), for a drag step and for a jump across the window; then the
// full repaint and the marker moves again in zoomed views, from a tenth of
// the sound down to the deepest zoom. Run by hand under Wine on a display
// (scripts/wine-env.sh gives one):
//
//   wine build/win/views/bench/graph_bench.exe [minutes]
//
// The machine is shared and noisy: read the figures as ratios of one run.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "graph_painter.h"
#include "graph_polyline.h"
#include "graph_test_support.h"
#include "program_state.h"
#include "test_canvas.h"
#include "test_sound.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 300;
constexpr DWORD kRate = 44100;

double Now() {
  static LARGE_INTEGER frequency;
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return (double)now.QuadPart / (double)frequency.QuadPart;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Music-like samples: two tones, a slow swell and a little noise, so that
// every column holds a wide run.
void FillSamples(SoundData *sound) {
  short *samples = (short *)sound->SampleData;
  unsigned noise = 1;
  int phase[2] = {0, 0};
  const int steps[2] = {1877, 2963};
  for (LONG f = 0; f < sound->NumSamples; f++) {
    int swell = 8000 + (int)((f / 4410) % 200) * 100;
    for (int c = 0; c < 2; c++) {
      phase[c] = (phase[c] + steps[c]) & 0xFFFF;
      int triangle = phase[c] < 0x8000 ? phase[c] - 0x4000 : 0xC000 - phase[c];
      noise = noise * 1664525u + 1013904223u;
      int value = triangle * swell / 0x4000 + (int)(noise >> 22) - 512;
      samples[2 * f + c] = (short)value;
    }
  }
}

// A drag: the start marker one column on at a time. A jump: from one side
// of the window to the other and back.
void MeasureMarkerMoves(HWND graph) {
  std::vector<double> steps, jumps;
  SendMessageA(graph, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 100));
  UpdateWindow(graph);
  for (int x = 201; x < 260; x++) {
    double begin = Now();
    SendMessageA(graph, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 100));
    UpdateWindow(graph);
    steps.push_back(Now() - begin);
  }
  SendMessageA(graph, WM_LBUTTONUP, 0, MAKELPARAM(260, 100));
  UpdateWindow(graph);
  for (int i = 0; i < 10; i++) {
    int x = i % 2 ? 150 : 850;
    double begin = Now();
    SendMessageA(graph, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 100));
    SendMessageA(graph, WM_LBUTTONUP, 0, MAKELPARAM(x, 100));
    UpdateWindow(graph);
    jumps.push_back(Now() - begin);
  }
  printf("  repaint after a one-column drag: %8.3f ms (median of %u, worst %.3f)\n",
         1000 * Median(steps), (unsigned)steps.size(),
         1000 * *std::max_element(steps.begin(), steps.end()));
  printf("  repaint after a jump across:     %8.3f ms (median of %u, worst %.3f)\n",
         1000 * Median(jumps), (unsigned)jumps.size(),
         1000 * *std::max_element(jumps.begin(), jumps.end()));
}

}  // namespace

int main(int argc, char **argv) {
  int minutes = argc > 1 ? atoi(argv[1]) : 60;
  if (minutes < 1) minutes = 1;
  LONG frames = (LONG)(kRate * 60u * (DWORD)minutes);
  if (!SetUpGraphResources()) {
    fprintf(stderr, "graph_bench: the view classes did not register\n");
    return 1;
  }
  SIZE_T bytes = (SIZE_T)frames * 4;
  BYTE *block = (BYTE *)GlobalAlloc(GMEM_FIXED, bytes + 1);
  if (block == nullptr) {
    fprintf(stderr, "graph_bench: no memory for %lu bytes of samples\n", (unsigned long)bytes);
    return 1;
  }
  SoundData mix = TestSoundOver(16, 2, frames, block, kRate);
  FillSamples(&mix);
  mix.MarkerStart = frames / 10;
  mix.MarkerEnd = frames - frames / 10;
  printf("%d minutes of 16-bit stereo at %lu Hz: %ld frames, %lu MB, %d x %d pixels\n", minutes,
         (unsigned long)kRate, (long)frames, (unsigned long)(bytes >> 20), kWidth, kHeight);

  RECT frame = {0, 0, kWidth, kHeight};
  AdjustWindowRectEx(&frame, WS_POPUP, FALSE, 0);
  HWND graph = CreateWindowExA(0, GraphClassName, "Quendrel", WS_POPUP, 0, 0,
                               frame.right - frame.left, frame.bottom - frame.top, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  SendMessageA(graph, GWM_SETSOUND, 0, (LPARAM)&mix);
  SendMessageA(graph, GWM_SETMARKERMODE, 1, 0);
  ShowWindow(graph, SW_SHOW);
  UpdateWindow(graph);
  const GraphWindowData *data = (const GraphWindowData *)GetWindowLongPtrA(graph, 0);
  RECT client;
  GetClientRect(graph, &client);

  std::vector<double> window, memory;
  for (int i = 0; i < 5; i++) {
    double start = Now();
    InvalidateRect(graph, nullptr, TRUE);
    UpdateWindow(graph);
    window.push_back(Now() - start);
  }
  TestCanvas canvas(kWidth, kHeight, RGB(128, 128, 128));
  for (int i = 0; i < 5; i++) {
    double start = Now();
    PaintGraph(canvas.Dc, &client, &client, data);
    GdiFlush();
    memory.push_back(Now() - start);
  }
  printf("full repaint of the window:        %8.1f ms (median of 5)\n", 1000 * Median(window));
  printf("painter into a memory bitmap:      %8.1f ms (median of 5)\n", 1000 * Median(memory));
  printf("polyline through every frame: (a LineTo per frame, minutes for an hour)\n");
  fflush(stdout);
  double start = Now();
  PaintGraphPolyline(canvas.Dc, &client, data);
  GdiFlush();
  double polyline = Now() - start;

  double fast = Median(memory);
  printf("polyline through every frame:      %8.1f ms (once)\n", 1000 * polyline);
  printf("polyline / painter:                %8.1f x\n", polyline / fast);
  MeasureMarkerMoves(graph);

  // Zoomed views about the middle of the sound, both markers outside them
  // until the drag brings the start marker in.
  const LONG views[] = {frames / 10, frames / 1000, kWidth * 10, kWidth, kWidth / 16};
  for (LONG shown : views) {
    mix.MarkerStart = frames / 10;
    mix.MarkerEnd = frames - frames / 10;
    GraphViewFirst = frames / 2 - shown / 2;
    GraphViewFrames = shown;
    InvalidateRect(graph, nullptr, TRUE);
    UpdateWindow(graph);
    std::vector<double> zoomed;
    for (int i = 0; i < 5; i++) {
      double start = Now();
      InvalidateRect(graph, nullptr, TRUE);
      UpdateWindow(graph);
      zoomed.push_back(Now() - start);
    }
    printf("view of %ld frames (%.4g a column):\n", (long)shown, (double)shown / (kWidth - 8));
    printf("  full repaint of the window:      %8.1f ms (median of 5)\n", 1000 * Median(zoomed));
    MeasureMarkerMoves(graph);
  }
  GraphViewFirst = 0;
  GraphViewFrames = 0;
  DestroyWindow(graph);
  GlobalFree(block);
  return 0;
}
