#include "qoa.h"

#include <string.h>

#include <vector>

#include "parallel_work.h"

namespace {

const int kScaleFactors[16] = {1, 7, 21, 45, 84, 138, 211, 304, 421, 562, 731, 928, 1157, 1419, 1715, 2048};

// Each code's residual at every scale factor, round(sf x {0.75, -0.75,
// 2.5, -2.5, 4.5, -4.5, 7, -7}), halves away from zero: the quarters of
// sf x 3, 10, 18 and 28, rounded.
struct DequantisedTable {
  int Values[16][8];
  DequantisedTable() {
    const int quarters[4] = {3, 10, 18, 28};
    for (int s = 0; s < 16; ++s) {
      for (int m = 0; m < 4; ++m) {
        const int value = (kScaleFactors[s] * quarters[m] + 2) / 4;
        Values[s][2 * m] = value;
        Values[s][2 * m + 1] = -value;
      }
    }
  }
};
const DequantisedTable kDequantised;

const size_t kLmsBytes = 16;  // a channel's four history samples and four weights

inline int Clip16(int value) { return value < -32768 ? -32768 : value > 32767 ? 32767 : value; }

// A channel's predictor: its last four samples (the most recent last) and
// their weights, each held in 16 bits as the frame header stores them.
struct Lms {
  int16_t History[4];
  int16_t Weights[4];
};

// The prediction: the 32-bit sum of the four products (wrapping, as a
// 32-bit decoder's does), shifted down by 13.
inline int Predict(const Lms &lms) {
  uint32_t sum = 0;
  for (int i = 0; i < 4; ++i) sum += (uint32_t)((int32_t)lms.Weights[i] * lms.History[i]);
  return (int32_t)sum >> 13;
}

// The sample the residual gives, and the predictor after it: each weight
// moves by a sixteenth of the residual towards the sign of its sample (held
// in 16 bits), and the sample joins the history.
inline int Apply(Lms *lms, int predicted, int residual) {
  const int sample = Clip16(predicted + residual);
  const int delta = residual >> 4;
  for (int i = 0; i < 4; ++i)
    lms->Weights[i] = (int16_t)(uint16_t)(lms->Weights[i] + (lms->History[i] < 0 ? -delta : delta));
  lms->History[0] = lms->History[1];
  lms->History[1] = lms->History[2];
  lms->History[2] = lms->History[3];
  lms->History[3] = (int16_t)sample;
  return sample;
}

inline void PutBig16(uint8_t *p, int value) {
  p[0] = (uint8_t)((unsigned)value >> 8);
  p[1] = (uint8_t)value;
}

inline int LoadBig16(const uint8_t *p) { return (int16_t)(uint16_t)(p[0] << 8 | p[1]); }

size_t FullFrameBytes(int channels) { return QoaFrameBytes(channels, QOA_FRAME_SAMPLES); }

// ---- The encoder ----

// What a path of the search adds for a weight that leaves 16 bits or a sum
// that leaves 32: a decoder that holds them wider decodes something else,
// so such a path is kept only when every other is as bad.
const uint64_t kOverflowCost = 1ull << 48;

// The code whose residual lies nearest the wanted one at scale factor s
// (of one sign: even codes up, odd codes down).
inline int NearestCode(int s, int wanted) {
  const int *values = kDequantised.Values[s];
  const int magnitude = wanted < 0 ? -wanted : wanted;
  int m = 0;
  while (m < 3 && 2 * magnitude > values[2 * m] + values[2 * m + 2]) ++m;
  return 2 * m + (wanted < 0 ? 1 : 0);
}

// One slice of count samples (stride apart from target) through scale
// factor s from *lms, which it leaves after them; returns the slice's cost
// (squared error, the weights' penalty, any overflow), stopping once it
// passes limit. The slice's bits go to *slice.
uint64_t TrySlice(const int16_t *target, size_t stride, size_t count, int s, Lms *lms, uint64_t limit,
                  uint64_t *slice) {
  // Predict and Apply inlined here, each product taken once: this loop is
  // the encoder's time.
  const int *values = kDequantised.Values[s];
  Lms state = *lms;
  uint64_t cost = 0, bits = (uint64_t)s << 60;
  for (size_t k = 0; k < count; ++k) {
    int64_t sum = 0;
    for (int i = 0; i < 4; ++i) sum += (int32_t)state.Weights[i] * state.History[i];
    // The 32-bit sum wraps as Predict's does.
    const int predicted = (int32_t)(uint32_t)(uint64_t)sum >> 13;
    const int wanted = target[k * stride] - predicted;
    const int code = NearestCode(s, wanted);
    const int residual = values[code];
    const int delta = residual >> 4;
    int overflow = sum < INT32_MIN || sum > INT32_MAX;
    int64_t power = 0;
    for (int i = 0; i < 4; ++i) {
      const int weight = state.Weights[i] + (state.History[i] < 0 ? -delta : delta);
      overflow |= weight < -32768 || weight > 32767;
      state.Weights[i] = (int16_t)(uint16_t)weight;
      power += (int64_t)state.Weights[i] * state.Weights[i];
    }
    const int sample = Clip16(predicted + residual);
    state.History[0] = state.History[1];
    state.History[1] = state.History[2];
    state.History[2] = state.History[3];
    state.History[3] = (int16_t)sample;
    const int64_t error = target[k * stride] - sample;
    // The common encoder's rank against large weights: the excess of their
    // squares' sum over 0x8FF << 18, squared.
    const int64_t excess = (power >> 18) - 0x8FF;
    cost += (uint64_t)(error * error) + (excess > 0 ? (uint64_t)(excess * excess) : 0) + (overflow ? kOverflowCost : 0);
    bits |= (uint64_t)code << (57 - 3 * k);
    if (cost > limit) break;
  }
  *lms = state;
  *slice = bits;
  return cost;
}

// The search keeps the kBeamWidth paths of least cost at the end of each
// slice and tries every scale factor from each, so that a factor that costs
// a little more now but leaves the predictor better placed can win.
// Measured on music, speech and noise against the common choice slice by
// slice (which is a width of 1 with its own quantiser): see the report of
// qoa_test.
const int kBeamWidth = 4;

struct Path {
  Lms State;
  uint64_t Cost;
};

// The kept candidates of one slice, sorted by cost as they come (a tie
// keeps the one offered first, so the bytes do not depend on anything but
// the order of the loops).
struct Beam {
  Path Paths[kBeamWidth];
  uint64_t Slices[kBeamWidth];
  int Parents[kBeamWidth];
  int Count;
  uint64_t Limit() const { return Count < kBeamWidth ? ~0ull : Paths[Count - 1].Cost; }
  void Offer(const Path &path, uint64_t slice, int parent) {
    if (path.Cost >= Limit()) return;
    int at = Count < kBeamWidth ? Count++ : Count - 1;
    while (at > 0 && Paths[at - 1].Cost > path.Cost) {
      Paths[at] = Paths[at - 1];
      Slices[at] = Slices[at - 1];
      Parents[at] = Parents[at - 1];
      --at;
    }
    Paths[at] = path;
    Slices[at] = slice;
    Parents[at] = parent;
  }
};

// The encoder's scratch, kept from frame to frame: per slice of a frame,
// the kept paths' slices and the slots of their parents.
struct Search {
  std::vector<uint64_t> Slices;
  std::vector<uint8_t> Parents;
};

// One channel of a frame: count samples (1 .. QOA_FRAME_SAMPLES) at own,
// channels apart, from *lms (left as the chosen path ends); its slices go
// to slices[j], one per slice.
void EncodeChannelFrame(const int16_t *own, size_t count, int channels, Lms *lms, Search *search,
                        uint64_t *slices) {
  const size_t sliceCount = (count + QOA_SLICE_SAMPLES - 1) / QOA_SLICE_SAMPLES;
  search->Slices.resize(sliceCount * kBeamWidth);
  search->Parents.resize(sliceCount * kBeamWidth);
  Path current[kBeamWidth];
  int currentCount = 1;
  current[0] = Path{*lms, 0};
  int lastScale = 0;
  for (size_t j = 0; j < sliceCount; ++j) {
    const size_t first = j * QOA_SLICE_SAMPLES;
    const size_t length = count - first < QOA_SLICE_SAMPLES ? count - first : QOA_SLICE_SAMPLES;
    const int16_t *target = own + first * (size_t)channels;
    Beam beam;
    beam.Count = 0;
    for (int p = 0; p < currentCount; ++p) {
      // The factor the best path took last first, for an early bound.
      for (int n = 0; n < 16; ++n) {
        const int s = n == 0 ? lastScale : n <= lastScale ? n - 1 : n;
        const uint64_t limit = beam.Limit();
        if (current[p].Cost >= limit) break;
        Path next = current[p];
        uint64_t slice;
        const uint64_t cost = TrySlice(target, (size_t)channels, length, s, &next.State, limit - current[p].Cost, &slice);
        next.Cost = current[p].Cost + cost;
        beam.Offer(next, slice, p);
      }
    }
    for (int k = 0; k < beam.Count; ++k) {
      current[k] = beam.Paths[k];
      search->Slices[j * kBeamWidth + (size_t)k] = beam.Slices[k];
      search->Parents[j * kBeamWidth + (size_t)k] = (uint8_t)beam.Parents[k];
    }
    currentCount = beam.Count;
    lastScale = (int)(beam.Slices[0] >> 60);
  }
  *lms = current[0].State;
  int slot = 0;
  for (size_t j = sliceCount; j-- > 0;) {
    slices[j] = search->Slices[j * kBeamWidth + (size_t)slot];
    slot = search->Parents[j * kBeamWidth + (size_t)slot];
  }
}

// Frames a run of the work holds, and the samples before a run after
// the first that the search runs over to reach the state it starts from: a
// frame. Measured on a minute of the made music at 22050 Hz (four pieces):
// 39.52 dB against 39.57 for one run, where pieces of 16 frames gave 39.41
// and of 4, 39.31 (a piece's weights are still settling after its warm-up);
// the speech and the noise lose no more.
const size_t kFramesPerPiece = 64;
const size_t kWarmUpSamples = QOA_FRAME_SAMPLES;
static_assert(kFramesPerPiece * QOA_FRAME_SAMPLES == QOA_RUN_FRAMES, "a streamed piece holds whole runs");
static_assert(kWarmUpSamples + 4 == QOA_RUN_HISTORY_FRAMES, "the history holds the warm-up and its samples before");

void PutLms(uint8_t *p, const Lms &lms) {
  for (int i = 0; i < 4; ++i) PutBig16(p + 2 * i, lms.History[i]);
  for (int i = 0; i < 4; ++i) PutBig16(p + 8 + 2 * i, lms.Weights[i]);
}

void GetLms(const uint8_t *p, Lms *lms) {
  for (int i = 0; i < 4; ++i) lms->History[i] = (int16_t)LoadBig16(p + 2 * i);
  for (int i = 0; i < 4; ++i) lms->Weights[i] = (int16_t)LoadBig16(p + 8 + 2 * i);
}

}  // namespace

int QoaScaleFactor(int s) { return kScaleFactors[s & 15]; }

int QoaDequantised(int s, int q) { return kDequantised.Values[s & 15][q & 7]; }

size_t QoaFrameBytes(int channels, size_t frames) {
  const size_t slices = (frames + QOA_SLICE_SAMPLES - 1) / QOA_SLICE_SAMPLES;
  return 8 + kLmsBytes * (size_t)channels + 8 * slices * (size_t)channels;
}

size_t QoaDataBytes(int channels, size_t frames) {
  if (channels != 1 && channels != 2) return 0;
  if (frames > QOA_LARGEST_FRAMES) return 0;
  const size_t whole = frames / QOA_FRAME_SAMPLES, rest = frames % QOA_FRAME_SAMPLES;
  return QOA_FILE_HEADER_BYTES + whole * FullFrameBytes(channels) + (rest ? QoaFrameBytes(channels, rest) : 0);
}

void QoaEncode(const int16_t *samples, size_t frames, int channels, unsigned rate, uint8_t *out) {
  if (QoaDataBytes(channels, frames) == 0) return;
  QoaPutFileHeader(frames, out);
  QoaEncodePiece(samples, 0, frames, nullptr, channels, rate, out + QOA_FILE_HEADER_BYTES);
}

void QoaPutFileHeader(size_t frames, uint8_t *out) {
  out[0] = 'q';
  out[1] = 'o';
  out[2] = 'a';
  out[3] = 'f';
  out[4] = (uint8_t)(frames >> 24);
  out[5] = (uint8_t)(frames >> 16);
  out[6] = (uint8_t)(frames >> 8);
  out[7] = (uint8_t)frames;
}

void QoaEncodePiece(const int16_t *samples, size_t first, size_t count, const int16_t *history, int channels,
                    unsigned rate, uint8_t *out) {
  if (channels != 1 && channels != 2) return;
  // Every frame holds the state it starts from, so runs of frames are
  // encoded apart, each into its own bytes: a run after the first starts
  // from the state the search reaches over the slices before it (from the
  // start state and the input's samples as the history), so the bytes are
  // the same on any number of threads. Each channel of a run is searched on
  // its own (its own state, its own slices), so a piece is one channel of a
  // run: a stereo sound of one run takes two threads rather than one.
  const size_t frameCount = (count + QOA_FRAME_SAMPLES - 1) / QOA_FRAME_SAMPLES;
  const size_t runs = (frameCount + kFramesPerPiece - 1) / kFramesPerPiece;
  RunPieces(runs * (size_t)channels, [&](size_t piece) {
    const size_t run = piece / (size_t)channels;
    const int c = (int)(piece % (size_t)channels);
    Search search;
    std::vector<uint64_t> slices(QOA_FRAME_SLICES);
    const size_t firstFrame = run * kFramesPerPiece;
    const size_t endFrame = firstFrame + kFramesPerPiece < frameCount ? firstFrame + kFramesPerPiece : frameCount;
    Lms lms = Lms{{0, 0, 0, 0}, {0, 0, -(1 << 13), 1 << 14}};
    if (first != 0 || run != 0) {
      // The samples before the run: the piece's own, or for its first run
      // the history before it.
      const int16_t *before = run == 0 ? history + QOA_RUN_HISTORY_FRAMES * (size_t)channels
                                       : samples + firstFrame * QOA_FRAME_SAMPLES * (size_t)channels;
      const int16_t *warm = before - kWarmUpSamples * (size_t)channels;
      for (int i = 0; i < 4; ++i) lms.History[i] = warm[(ptrdiff_t)(i - 4) * channels + c];
      EncodeChannelFrame(warm + c, kWarmUpSamples, channels, &lms, &search, slices.data());
    }
    uint8_t *frameOut = out + firstFrame * FullFrameBytes(channels);
    for (size_t f = firstFrame; f < endFrame; ++f) {
      const size_t at = f * QOA_FRAME_SAMPLES;
      const size_t length = count - at < QOA_FRAME_SAMPLES ? count - at : QOA_FRAME_SAMPLES;
      const size_t sliceCount = (length + QOA_SLICE_SAMPLES - 1) / QOA_SLICE_SAMPLES;
      const size_t bytes = QoaFrameBytes(channels, length);
      // The frame's header is channel 0's to write; every piece writes only
      // its own channel's state and slices besides.
      if (c == 0) {
        frameOut[0] = (uint8_t)channels;
        frameOut[1] = (uint8_t)(rate >> 16);
        frameOut[2] = (uint8_t)(rate >> 8);
        frameOut[3] = (uint8_t)rate;
        PutBig16(frameOut + 4, (int)length);
        PutBig16(frameOut + 6, (int)bytes);
      }
      PutLms(frameOut + 8 + kLmsBytes * (size_t)c, lms);
      EncodeChannelFrame(samples + at * (size_t)channels + c, length, channels, &lms, &search, slices.data());
      uint8_t *slice = frameOut + 8 + kLmsBytes * (size_t)channels + 8 * (size_t)c;
      for (size_t j = 0; j < sliceCount; ++j, slice += 8 * (size_t)channels) {
        for (int b = 0; b < 8; ++b) slice[b] = (uint8_t)(slices[j] >> (56 - 8 * b));
      }
      frameOut += bytes;
    }
  });
}

size_t QoaFramesInData(size_t bytes, int channels) {
  if ((channels != 1 && channels != 2) || bytes < QOA_FILE_HEADER_BYTES) return 0;
  bytes -= QOA_FILE_HEADER_BYTES;
  const size_t full = FullFrameBytes(channels), head = 8 + kLmsBytes * (size_t)channels;
  size_t frames = bytes / full * QOA_FRAME_SAMPLES;
  const size_t rest = bytes % full;
  if (rest >= head) frames += (rest - head) / (8 * (size_t)channels) * QOA_SLICE_SAMPLES;
  return frames;
}

size_t QoaDecode(const uint8_t *data, size_t bytes, int channels, size_t frames, size_t first, size_t count,
                 int16_t *out) {
  if (channels != 1 && channels != 2) return 0;
  if (!data && bytes) return 0;
  size_t available = QoaFramesInData(bytes, channels);
  if (available > frames) available = frames;
  if (first >= available) return 0;
  if (count > available - first) count = available - first;
  const size_t end = first + count, full = FullFrameBytes(channels);
  for (size_t frameFirst = first - first % QOA_FRAME_SAMPLES; frameFirst < end; frameFirst += QOA_FRAME_SAMPLES) {
    const uint8_t *frame = data + QOA_FILE_HEADER_BYTES + frameFirst / QOA_FRAME_SAMPLES * full;
    const size_t from = frameFirst < first ? first - frameFirst : 0;
    const size_t to = end - frameFirst < QOA_FRAME_SAMPLES ? end - frameFirst : QOA_FRAME_SAMPLES;
    for (int c = 0; c < channels; ++c) {
      Lms lms;
      GetLms(frame + 8 + kLmsBytes * (size_t)c, &lms);
      int16_t *sample = out + (frameFirst + from - first) * (size_t)channels + c;
      for (size_t k = 0; k < to; k += QOA_SLICE_SAMPLES) {
        const uint8_t *p = frame + 8 + kLmsBytes * (size_t)channels + (k / QOA_SLICE_SAMPLES * (size_t)channels + (size_t)c) * 8;
        uint64_t slice = 0;
        for (int b = 0; b < 8; ++b) slice = slice << 8 | p[b];
        const int *values = kDequantised.Values[slice >> 60];
        for (size_t i = 0; i < QOA_SLICE_SAMPLES && k + i < to; ++i) {
          const int value = Apply(&lms, Predict(lms), values[(slice >> (57 - 3 * i)) & 7]);
          if (k + i >= from) {
            *sample = (int16_t)value;
            sample += channels;
          }
        }
      }
    }
  }
  return count;
}
