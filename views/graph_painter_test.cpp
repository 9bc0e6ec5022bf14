// The fast painter against the plain polyline through every frame, pixel for
// pixel in memory bitmaps: random sounds over many seeds, and the sounds
// where the per-column drawing could go wrong.
#include "graph_painter.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graph_geometry.h"
#include "graph_polyline.h"
#include "graph_test_support.h"
#include "program_state.h"
#include "test_canvas.h"

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);

enum Shape {
  SHAPE_NOISE,      // every value equally likely
  SHAPE_SILENCE,    // the middle value throughout
  SHAPE_SQUARE,     // full scale, lowest and highest in turn, a random period
  SHAPE_SINE,       // a sine of random frequency and level
  SHAPE_WALK,       // small random steps: long runs on one row
  SHAPE_STEPS,      // levels held for random lengths
  SHAPE_SPIKES,     // silence with rare full-scale spikes
  SHAPE_FEW_LEVELS, // lowest, middle or highest, at random
  SHAPE_RESTS_HIGH, // silence, then its last few frames held at the highest value
  SHAPE_COUNT
};

const char *const kShapeNames[SHAPE_COUNT] = {"noise", "silence", "square", "sine",
                                              "walk",  "steps",   "spikes", "few levels",
                                              "rests high"};

struct PaintCase {
  int Width, Height;  // client size
  int Channels, Bits;
  LONG Frames;
  Shape Kind;
  int MarkersOn;
  LONG MarkerStart, MarkerEnd;  // -1: chosen at random
  LONG ViewFirst = 0, ViewFrames = 0;  // the shared view; frames 0: the whole sound
};

std::string Describe(const PaintCase &c, unsigned seed) {
  std::ostringstream text;
  text << c.Width << "x" << c.Height << ", " << c.Channels << " ch, " << c.Bits << " bits, "
       << c.Frames << " frames, " << kShapeNames[c.Kind] << ", markers " << c.MarkersOn
       << ", view " << c.ViewFrames << " from " << c.ViewFirst << ", seed " << seed;
  return text.str();
}

void FillSound(TestSound *sound, Shape kind, std::mt19937 *random) {
  const SoundData &s = sound->Sound;
  int bits = s.wBitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24) {
    // Widths the graph does not decode: any bytes at all.
    for (BYTE &b : sound->Samples) b = (BYTE)(*random)();
    return;
  }
  int lowest = bits == 8 ? 0 : -(1 << (bits - 1));
  int highest = bits == 8 ? 255 : (1 << (bits - 1)) - 1;
  int middle = bits == 8 ? 128 : 0;
  std::uniform_int_distribution<int> any(lowest, highest);
  for (int c = 0; c < s.nChannels; c++) {
    LONG period = 1 + (LONG)((*random)() % (unsigned)(s.NumSamples + 1));
    double frequency = ((*random)() % 10000) / 10000.0 * 0.5;
    double level = ((*random)() % 1000) / 1000.0;
    int value = any(*random);
    LONG hold = 0;
    for (LONG f = 0; f < s.NumSamples; f++) {
      switch (kind) {
        case SHAPE_NOISE: value = any(*random); break;
        case SHAPE_SILENCE: value = middle; break;
        case SHAPE_SQUARE: value = (f / period) % 2 ? highest : lowest; break;
        case SHAPE_SINE:
          value = middle + (int)(level * (highest - middle) * sin(frequency * f + c));
          break;
        case SHAPE_WALK: {
          int step = (int)((*random)() % 7) - 3;
          value += step * (bits > 8 ? 1 << (bits - 9) : 1);
          if (value < lowest) value = lowest;
          if (value > highest) value = highest;
          break;
        }
        case SHAPE_STEPS:
          if (hold-- <= 0) {
            value = any(*random);
            hold = (LONG)((*random)() % 40);
          }
          break;
        case SHAPE_SPIKES:
          value = (*random)() % 97 == 0 ? ((*random)() % 2 ? highest : lowest) : middle;
          break;
        case SHAPE_FEW_LEVELS: {
          const int levels[3] = {lowest, middle, highest};
          value = levels[(*random)() % 3];
          break;
        }
        case SHAPE_RESTS_HIGH: value = s.NumSamples - f <= 3 + c ? highest : middle; break;
        default: break;
      }
      sound->Set(c, f, value);
    }
  }
}

// Where the fast painter's canvas first differs from the whole picture, or ""
// when it does not. With a clip rectangle, the picture is what lies inside
// it, and the background is all there is outside.
std::string FirstDifference(const TestCanvas &fast, const TestCanvas &plain, const RECT *clip) {
  GdiFlush();
  const DWORD background = TestCanvas::ToPixel(kGrey);
  for (int y = 0; y < fast.Height; y++)
    for (int x = 0; x < fast.Width; x++) {
      POINT point = {x, y};
      bool inside = clip == nullptr || PtInRect(clip, point);
      DWORD expected = inside ? plain.Bits[y * plain.Width + x] : background;
      if (fast.Bits[y * fast.Width + x] != expected) {
        std::ostringstream text;
        text << "first difference at (" << x << ", " << y << "): fast " << std::hex
             << fast.Bits[y * fast.Width + x] << ", polyline " << expected;
        return text.str();
      }
    }
  return "";
}

class GraphPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetUpGraphResources());
    window_ = CreateWindowExA(0, GraphClassName, "Quendrel", WS_POPUP, 0, 0, 100, 100, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window_);
    data_ = (GraphWindowData *)GetWindowLongPtrA(window_, 0);
    ASSERT_NE(nullptr, data_);
  }
  void TearDown() override {
    DestroyWindow(window_);
    GraphViewFirst = 0;
    GraphViewFrames = 0;
  }

  // The update rectangles of one case: strips, single columns and spans at
  // both edges, past the last frame, over the markers, and at random.
  std::vector<RECT> PartialRects(const PaintCase &c, const SoundData &sound, std::mt19937 *random) {
    RECT client = {0, 0, c.Width, c.Height};
    GraphGeometry geometry = GetGraphGeometry(&client, &sound);
    std::vector<int> xs = {geometry.Left, geometry.Left + 1, geometry.Right - 1, geometry.Right,
                           c.Width / 2, -3};
    if (sound.NumSamples > 0) {
      xs.push_back(GraphFrameX(&geometry, sound.MarkerStart));
      xs.push_back(GraphFrameX(&geometry, sound.MarkerEnd));
      xs.push_back(GraphFrameX(&geometry, sound.NumSamples - 1) + 1);
    }
    std::vector<RECT> rects;
    for (int x : xs) {
      rects.push_back({x - 1, 0, x + 1, c.Height});  // a marker's strip
      rects.push_back({x, 0, x + 1, c.Height});      // one column
    }
    for (int i = 0; i < 4; i++) {
      int a = (int)((*random)() % (unsigned)(c.Width + 8)) - 4;
      int b = (int)((*random)() % (unsigned)(c.Width + 8)) - 4;
      int top = (int)((*random)() % (unsigned)c.Height);
      if (a > b) std::swap(a, b);
      rects.push_back({a, top, b + 1, c.Height - (int)((*random)() % (unsigned)(c.Height - top))});
    }
    return rects;
  }

  void ExpectSamePicture(const PaintCase &c, unsigned seed) {
    std::mt19937 random(seed);
    TestSound sound(c.Channels, c.Bits, c.Frames);
    FillSound(&sound, c.Kind, &random);
    if (c.Frames > 0) {
      LONG start = c.MarkerStart, end = c.MarkerEnd;
      if (start < 0) start = (LONG)(random() % (unsigned)c.Frames);
      if (end < 0) end = start + (LONG)(random() % (unsigned)(c.Frames - start));
      sound.Sound.MarkerStart = start;
      sound.Sound.MarkerEnd = end;
    }
    data_->Sound = &sound.Sound;
    data_->MarkersOn = c.MarkersOn;
    GraphViewFirst = c.ViewFirst;
    GraphViewFrames = c.ViewFrames;
    RECT client = {0, 0, c.Width, c.Height};
    std::string what = Describe(c, seed);

    TestCanvas fast(c.Width, c.Height, kGrey), plain(c.Width, c.Height, kGrey);
    PaintGraph(fast.Dc, &client, &client, data_);
    PaintGraphPolyline(plain.Dc, &client, data_);
    ASSERT_EQ("", FirstDifference(fast, plain, nullptr)) << what << ", whole window";

    // A partial repaint shows, inside its rectangle, the whole picture.
    for (const RECT &rect : PartialRects(c, sound.Sound, &random)) {
      fast.Fill(kGrey);
      HRGN clip = CreateRectRgnIndirect(&rect);
      SelectClipRgn(fast.Dc, clip);
      DeleteObject(clip);
      PaintGraph(fast.Dc, &client, &rect, data_);
      SelectClipRgn(fast.Dc, nullptr);
      ASSERT_EQ("", FirstDifference(fast, plain, &rect))
          << what << ", update " << rect.left << "," << rect.top << " to " << rect.right << ","
          << rect.bottom;
    }
    data_->Sound = nullptr;
    GraphViewFirst = 0;
    GraphViewFrames = 0;
  }

  HWND window_ = nullptr;
  GraphWindowData *data_ = nullptr;
};

TEST_F(GraphPainterTest, PathologicalSoundsMatchThePolyline) {
  const PaintCase cases[] = {
      // Silence, both widths that store it differently, fewer and more
      // frames than columns.
      {200, 100, 1, 16, 5000, SHAPE_SILENCE, 1, -1, -1},
      {200, 100, 2, 8, 37, SHAPE_SILENCE, 1, -1, -1},
      // Full-scale squares: vertical runs over the whole lane, joins that
      // climb it in one column.
      {200, 100, 1, 16, 100000, SHAPE_SQUARE, 1, -1, -1},
      {301, 77, 2, 8, 191, SHAPE_SQUARE, 1, -1, -1},
      {97, 150, 3, 16, 97, SHAPE_SQUARE, 1, -1, -1},
      // A single frame, two frames, no frames.
      {200, 100, 1, 16, 1, SHAPE_NOISE, 1, 0, 0},
      {200, 100, 2, 8, 2, SHAPE_NOISE, 1, 0, 1},
      {200, 100, 2, 16, 0, SHAPE_NOISE, 1, 0, 0},
      // Frames exactly one per column, and one more and one fewer.
      {108, 60, 1, 16, 100, SHAPE_NOISE, 1, -1, -1},
      {108, 60, 1, 16, 101, SHAPE_NOISE, 1, -1, -1},
      {108, 60, 1, 16, 99, SHAPE_NOISE, 1, -1, -1},
      // Windows below the 50-pixel minimum, lanes too short to have an
      // inside (8 lanes of 6 rows), and an odd height with rows left over.
      {30, 20, 1, 16, 500, SHAPE_NOISE, 1, -1, -1},
      {49, 49, 8, 16, 2000, SHAPE_NOISE, 1, -1, -1},
      {120, 50, 8, 8, 3000, SHAPE_STEPS, 1, -1, -1},
      {133, 101, 3, 24, 4000, SHAPE_WALK, 1, -1, -1},
      // The last column comes to rest on a new highest row, which the path
      // never passes: the last point stays unlit.
      {150, 100, 3, 16, 30000, SHAPE_RESTS_HIGH, 1, -1, -1},
      {150, 100, 2, 8, 30000, SHAPE_RESTS_HIGH, 1, -1, -1},
      // Markers at both ends, and off.
      {250, 90, 2, 16, 10000, SHAPE_SINE, 1, 0, 9999},
      {250, 90, 2, 16, 10000, SHAPE_SINE, 0, 0, 9999},
      // Every channel count with many frames per column, on both sides of
      // the vector widths of the reading loops.
      {150, 200, 1, 8, 150017, SHAPE_NOISE, 1, -1, -1},
      {150, 200, 2, 16, 150017, SHAPE_FEW_LEVELS, 1, -1, -1},
      {150, 200, 3, 8, 70003, SHAPE_SPIKES, 1, -1, -1},
      {150, 200, 4, 16, 70003, SHAPE_STEPS, 1, -1, -1},
      {150, 200, 5, 16, 50001, SHAPE_NOISE, 1, -1, -1},
      {150, 200, 6, 8, 50001, SHAPE_WALK, 1, -1, -1},
      {150, 200, 7, 16, 40009, SHAPE_SPIKES, 1, -1, -1},
      {150, 200, 8, 8, 40009, SHAPE_NOISE, 1, -1, -1},
      {150, 200, 8, 24, 20011, SHAPE_NOISE, 1, -1, -1},
      // 32-bit samples are not decoded: a flat line.
      {150, 120, 2, 32, 3000, SHAPE_NOISE, 1, -1, -1},
  };
  unsigned seed = 1;
  for (const PaintCase &c : cases) {
    ExpectSamePicture(c, seed++);
    if (HasFatalFailure()) return;
  }
}

// Zoomed views: the polyline through the frames in view, with the segments
// from the frame before and into the frame after cut at the lanes' edges.
TEST_F(GraphPainterTest, ZoomedViewsMatchThePolylineThroughTheFramesInView) {
  const PaintCase cases[] = {
      // Deepest zoom, 16 pixels a frame: at the start, in the middle, at the end.
      {200, 100, 1, 16, 5000, SHAPE_NOISE, 1, -1, -1, 0, 12},
      {200, 100, 2, 16, 5000, SHAPE_SQUARE, 1, 2000, 2005, 1995, 12},
      {200, 100, 2, 8, 5000, SHAPE_NOISE, 1, -1, -1, 4988, 12},
      // Two frames, and a view of all but one frame.
      {120, 80, 1, 16, 100, SHAPE_FEW_LEVELS, 1, 10, 11, 10, 2},
      {120, 80, 1, 16, 100, SHAPE_NOISE, 1, -1, -1, 1, 99},
      // About one frame a column, and a few frames a column.
      {208, 90, 3, 16, 40000, SHAPE_SINE, 1, 100, 30000, 20000, 200},
      {208, 90, 3, 16, 40000, SHAPE_SINE, 1, 100, 30000, 20000, 201},
      {208, 90, 2, 24, 40000, SHAPE_WALK, 1, 100, 30000, 20000, 199},
      {150, 200, 8, 8, 60000, SHAPE_SPIKES, 1, 31000, 31500, 30017, 2500},
      // Many frames a column; markers on both sides of the view and in it.
      {300, 120, 2, 16, 200000, SHAPE_STEPS, 1, 1000, 150000, 50000, 40000},
      {300, 120, 2, 16, 200000, SHAPE_RESTS_HIGH, 1, -1, -1, 100000, 100000},
      // A view beyond the end is moved back inside; one beyond the sound's
      // length is the whole sound.
      {200, 100, 1, 16, 3000, SHAPE_NOISE, 1, -1, -1, 2990, 50},
      {200, 100, 1, 16, 3000, SHAPE_NOISE, 1, -1, -1, 5, 3000},
      // Under the 50-pixel minimum, and lanes with no inside.
      {30, 20, 1, 16, 500, SHAPE_NOISE, 1, -1, -1, 200, 7},
      {49, 49, 8, 16, 2000, SHAPE_NOISE, 1, -1, -1, 700, 30},
      {150, 120, 2, 32, 3000, SHAPE_NOISE, 1, -1, -1, 100, 60},
  };
  unsigned seed = 500;
  for (const PaintCase &c : cases) {
    ExpectSamePicture(c, seed++);
    if (HasFatalFailure()) return;
  }
}

TEST_F(GraphPainterTest, RandomSoundsOverManySeedsMatchThePolyline) {
  const int bitsChoices[] = {8, 16, 24, 16, 8, 32};
  for (unsigned seed = 1000; seed < 1400; seed++) {
    std::mt19937 random(seed);
    PaintCase c;
    c.Width = 20 + (int)(random() % 400);
    c.Height = 20 + (int)(random() % 200);
    c.Channels = 1 + (int)(random() % 8);
    c.Bits = bitsChoices[random() % 6];
    // From a few frames to a few hundred per column.
    int scale = (int)(random() % 4);
    LONG limits[4] = {8, 2 * c.Width, 20 * c.Width, 120 * c.Width};
    c.Frames = (LONG)(random() % (unsigned)limits[scale]);
    c.Kind = (Shape)(random() % SHAPE_COUNT);
    c.MarkersOn = (int)(random() % 4 != 0);
    c.MarkerStart = -1;
    c.MarkerEnd = -1;
    // Half the seeds show a view of the sound: from two frames to all.
    c.ViewFirst = 0;
    c.ViewFrames = 0;
    if (c.Frames > 2 && random() % 2 == 0) {
      c.ViewFrames = 2 + (LONG)(random() % (unsigned)(c.Frames - 1));
      c.ViewFirst = (LONG)(random() % (unsigned)(c.Frames - c.ViewFrames + 1));
    }
    ExpectSamePicture(c, seed);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
