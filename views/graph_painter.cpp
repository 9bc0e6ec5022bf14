#include "graph_painter.h"

#include <emmintrin.h>
#include <string.h>

#include <climits>
#include <vector>

#include "graph_geometry.h"
#include "program_state.h"
#include "shared_drawing.h"

namespace {

// The frames one column holds within the walk, and its extremes.
struct GraphColumn {
  int X;       // the column
  LONG First;  // first frame walked there
  LONG Last;   // last frame walked there
};

// What a paint reads from the sound: the columns walked, and per column and
// channel the lowest and highest stored value.
struct GraphWalk {
  std::vector<GraphColumn> Columns;
  std::vector<int> Low;   // [column * channels + channel]
  std::vector<int> High;  // same layout
};

int ReadValue(const BYTE *sample, int bits) {
  switch (bits) {
    case 8: return sample[0];
    case 16: return (short)(sample[0] | (sample[1] << 8));
    case 24: return (int)((unsigned)sample[0] << 8 | (unsigned)sample[1] << 16 |
                          (unsigned)sample[2] << 24) >> 8;
    default: return 0;
  }
}

int FrameValue(const SoundData *sound, int channel, LONG frame) {
  size_t bytes = (size_t)BytesPerSample(sound);
  size_t offset = bytes * ((size_t)frame * sound->nChannels + channel);
  return ReadValue(sound->SampleData + offset, sound->wBitsPerSample);
}

void ScalarRange(const BYTE *frames, LONG count, int channels, int bits, int *low, int *high) {
  int bytes = bits / 8;
  for (LONG f = 0; f < count; f++) {
    for (int c = 0; c < channels; c++) {
      int v = ReadValue(frames, bits);
      if (v < low[c]) low[c] = v;
      if (v > high[c]) high[c] = v;
      frames += bytes;
    }
  }
}

// Lowest and highest 16-bit value per channel over count frames of Channels
// interleaved channels. Eight frames are Channels vectors of eight samples;
// lane l of vector j holds channel (8j + l) % Channels, so when Channels
// divides 8 every vector has the same layout and one pair of accumulators
// serves them all.
template <int Channels>
void Range16(const BYTE *frames, LONG count, int *low, int *high) {
  constexpr int kAccumulators = 8 % Channels == 0 ? 1 : Channels;
  __m128i lo[kAccumulators], hi[kAccumulators];
  for (int a = 0; a < kAccumulators; a++) {
    lo[a] = _mm_set1_epi16(SHRT_MAX);
    hi[a] = _mm_set1_epi16(SHRT_MIN);
  }
  LONG blocks = count / 8;
  for (LONG b = 0; b < blocks; b++) {
    for (int j = 0; j < Channels; j++) {
      __m128i v = _mm_loadu_si128((const __m128i *)(frames + 16 * j));
      lo[j % kAccumulators] = _mm_min_epi16(lo[j % kAccumulators], v);
      hi[j % kAccumulators] = _mm_max_epi16(hi[j % kAccumulators], v);
    }
    frames += 16 * Channels;
  }
  if (blocks > 0) {
    for (int a = 0; a < kAccumulators; a++) {
      short lows[8], highs[8];
      _mm_storeu_si128((__m128i *)lows, lo[a]);
      _mm_storeu_si128((__m128i *)highs, hi[a]);
      for (int l = 0; l < 8; l++) {
        int c = (8 * a + l) % Channels;
        if (lows[l] < low[c]) low[c] = lows[l];
        if (highs[l] > high[c]) high[c] = highs[l];
      }
    }
  }
  ScalarRange(frames, count - blocks * 8, Channels, 16, low, high);
}

// The same for 8-bit samples, sixteen frames at a time.
template <int Channels>
void Range8(const BYTE *frames, LONG count, int *low, int *high) {
  constexpr int kAccumulators = 16 % Channels == 0 ? 1 : Channels;
  __m128i lo[kAccumulators], hi[kAccumulators];
  for (int a = 0; a < kAccumulators; a++) {
    lo[a] = _mm_set1_epi8((char)0xFF);
    hi[a] = _mm_setzero_si128();
  }
  LONG blocks = count / 16;
  for (LONG b = 0; b < blocks; b++) {
    for (int j = 0; j < Channels; j++) {
      __m128i v = _mm_loadu_si128((const __m128i *)(frames + 16 * j));
      lo[j % kAccumulators] = _mm_min_epu8(lo[j % kAccumulators], v);
      hi[j % kAccumulators] = _mm_max_epu8(hi[j % kAccumulators], v);
    }
    frames += 16 * Channels;
  }
  if (blocks > 0) {
    for (int a = 0; a < kAccumulators; a++) {
      BYTE lows[16], highs[16];
      _mm_storeu_si128((__m128i *)lows, lo[a]);
      _mm_storeu_si128((__m128i *)highs, hi[a]);
      for (int l = 0; l < 16; l++) {
        int c = (16 * a + l) % Channels;
        if (lows[l] < low[c]) low[c] = lows[l];
        if (highs[l] > high[c]) high[c] = highs[l];
      }
    }
  }
  ScalarRange(frames, count - blocks * 16, Channels, 8, low, high);
}

template <int Channels>
void RangeOf(const BYTE *frames, LONG count, int bits, int *low, int *high) {
  switch (bits) {
    case 8: Range8<Channels>(frames, count, low, high); break;
    case 16: Range16<Channels>(frames, count, low, high); break;
    default: ScalarRange(frames, count, Channels, bits, low, high); break;
  }
}

// Lowest and highest value of each channel over frames first to last.
void ColumnRange(const SoundData *sound, LONG first, LONG last, int *low, int *high) {
  int channels = sound->nChannels, bits = sound->wBitsPerSample;
  for (int c = 0; c < channels; c++) {
    low[c] = INT_MAX;
    high[c] = INT_MIN;
  }
  if (bits != 8 && bits != 16 && bits != 24) {
    // Samples of other widths are not decoded: every one lies on the middle.
    for (int c = 0; c < channels; c++) low[c] = high[c] = 0;
    return;
  }
  size_t stride = (size_t)BytesPerSample(sound) * channels;
  const BYTE *frames = sound->SampleData + stride * (size_t)first;
  LONG count = last - first + 1;
  switch (channels) {
    case 1: RangeOf<1>(frames, count, bits, low, high); break;
    case 2: RangeOf<2>(frames, count, bits, low, high); break;
    case 3: RangeOf<3>(frames, count, bits, low, high); break;
    case 4: RangeOf<4>(frames, count, bits, low, high); break;
    case 5: RangeOf<5>(frames, count, bits, low, high); break;
    case 6: RangeOf<6>(frames, count, bits, low, high); break;
    case 7: RangeOf<7>(frames, count, bits, low, high); break;
    default: RangeOf<8>(frames, count, bits, low, high); break;
  }
}

// The frames whose segments can reach the columns update->left to
// update->right - 1: from the last one left of them (its segment runs in) to
// the first one at or right of update->right (the segment into it runs out).
// In a zoomed view that is at most from the frame before the view to the one
// after it, whose segments run in from beyond the lanes' edges. Empty when
// the sound has no frames or the rectangle no columns.
void WalkFrames(const SoundData *sound, const GraphGeometry *geometry, const RECT *update,
                GraphWalk *walk) {
  LONG frames = geometry->Frames;
  if (frames <= 0 || update->right <= update->left) return;
  LONG first = GraphFirstFrameFrom(geometry, update->left);
  if (first > 0) first--;
  LONG last = GraphFirstFrameFrom(geometry, update->right);
  LONG after = geometry->First + geometry->Shown;  // the frame at Right, if any
  if (last > after) last = after;
  if (last >= frames) last = frames - 1;
  int channels = sound->nChannels;
  for (LONG f = first; f <= last;) {
    GraphColumn column;
    column.X = GraphFrameX(geometry, f);
    column.First = f;
    LONG next = GraphFirstFrameFrom(geometry, column.X + 1);
    column.Last = next - 1 < last ? next - 1 : last;
    walk->Columns.push_back(column);
    size_t at = walk->Low.size();
    walk->Low.resize(at + channels);
    walk->High.resize(at + channels);
    ColumnRange(sound, column.First, column.Last, &walk->Low[at], &walk->High[at]);
    f = column.Last + 1;
  }
}

// The rows lit in the last column walked by the vertical path through its
// frames: each segment lights its start and not its end, so the path's last
// point is lit only when the path passed it before coming to rest there.
// False when nothing is lit.
bool LastColumnRun(const SoundData *sound, int channel, const GraphColumn &column, int top,
                   int bottom, int *from, int *to) {
  int bits = sound->wBitsPerSample;
  int resting = GraphSampleY(bits, FrameValue(sound, channel, column.First), top, bottom);
  int low = INT_MAX, high = INT_MIN;  // the points before the path came to rest
  for (LONG f = column.First + 1; f <= column.Last; f++) {
    int y = GraphSampleY(bits, FrameValue(sound, channel, f), top, bottom);
    if (y == resting) continue;
    if (resting < low) low = resting;
    if (resting > high) high = resting;
    resting = y;
  }
  if (low > high) return false;
  *from = resting < low ? resting + 1 : low;
  *to = resting > high ? resting - 1 : high;
  return true;
}

void DrawWaveform(HDC dc, const SoundData *sound, const GraphWalk &walk, int channel,
                  const RECT *inner) {
  int bits = sound->wBitsPerSample, channels = sound->nChannels;
  int top = inner->top, bottom = inner->bottom;
  size_t count = walk.Columns.size();
  for (size_t i = 0; i < count; i++) {
    const GraphColumn &column = walk.Columns[i];
    int from = GraphSampleY(bits, walk.Low[i * channels + channel], top, bottom);
    int to = GraphSampleY(bits, walk.High[i * channels + channel], top, bottom);
    if (from > to) {
      int swap = from;
      from = to;
      to = swap;
    }
    bool lit = true;
    if (i + 1 == count) lit = LastColumnRun(sound, channel, column, top, bottom, &from, &to);
    // A single row is the join's first pixel, which the join draws anyway.
    else if (from == to) lit = false;
    if (lit) {
      MoveToEx(dc, column.X, from, nullptr);
      LineTo(dc, column.X, to + 1);
    }
    if (i + 1 < count) {
      const GraphColumn &next = walk.Columns[i + 1];
      int leaving = GraphSampleY(bits, FrameValue(sound, channel, column.Last), top, bottom);
      int arriving = GraphSampleY(bits, FrameValue(sound, channel, next.First), top, bottom);
      MoveToEx(dc, column.X, leaving, nullptr);
      LineTo(dc, next.X, arriving);
    }
  }
}

// A marker is a red line with a dark edge on either side, where the edge
// lies inside the lane; the edges are drawn first, so that two markers side
// by side both show their red. A marker outside the view is not drawn.
void DrawMarkers(HDC dc, const GraphWindowData *data, const GraphGeometry *geometry,
                 const RECT *inner) {
  const SoundData *sound = data->Sound;
  const LONG markers[2] = {sound->MarkerStart, sound->MarkerEnd};
  int xs[2], count = 0;
  for (LONG marker : markers)
    if (marker >= geometry->First && marker - geometry->First < geometry->Shown)
      xs[count++] = GraphFrameX(geometry, marker);
  const int width = ScaleToDpi(1, data->Dpi);  // of the line and of each edge
  HGDIOBJ old = SelectObject(dc, data->MarkerEdgePen);
  for (int i = 0; i < count; i++)
    for (int edge : {xs[i] - width, xs[i] + width}) {
      if (edge < geometry->Left || edge >= geometry->Right) continue;
      MoveToEx(dc, edge, inner->top, nullptr);
      LineTo(dc, edge, inner->bottom);
    }
  SelectObject(dc, data->MarkerPen);
  for (int i = 0; i < count; i++) {
    MoveToEx(dc, xs[i], inner->top, nullptr);
    LineTo(dc, xs[i], inner->bottom);
  }
  SelectObject(dc, old);
}

}  // namespace

void PaintGraph(HDC dc, const RECT *client, const RECT *update, const GraphWindowData *data) {
  const SoundData *sound = data->Sound;
  if (sound == nullptr || !IsSoundValid(sound)) return;
  GraphGeometry geometry = GetGraphGeometry(client, sound, data->Dpi);
  GraphWalk walk;
  WalkFrames(sound, &geometry, update, &walk);
  bool zoomed = GraphIsZoomed(&geometry);
  for (int k = 0; k < geometry.Lanes; k++) {
    RECT outer = GraphLaneOuter(&geometry, k);
    RECT inner = GraphLaneInner(&geometry, k);
    DrawBevel(dc, &outer, geometry.Bevel, data->HighlightPen, data->BandPen, data->ShadowPen);
    // A zoomed view's segments into and out of it end at the lanes' edges.
    int saved = zoomed ? SaveDC(dc) : 0;
    if (zoomed) IntersectClipRect(dc, geometry.Left, geometry.Plot.top, geometry.Right,
                                  geometry.Plot.bottom);
    HGDIOBJ old = SelectObject(dc, ChannelPens[k]);
    DrawWaveform(dc, sound, walk, k, &inner);
    SelectObject(dc, old);
    if (zoomed) RestoreDC(dc, saved);
    if (data->MarkersOn && geometry.Frames > 0) DrawMarkers(dc, data, &geometry, &inner);
  }
}
