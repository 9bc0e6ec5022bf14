/*
 * Encodes QOA by trying all sixteen scale factors for every slice, and decodes a stream while
 * checking its structure. Both directions run the same Predict and Step, so the decoder's history
 * and weights follow the encoder's as long as the two functions stay shared. The encoder carries
 * its states across frames and writes them into each frame header; the decoder loads them from
 * there and keeps none from the frame before.
 */
#include "qoa_reference.h"

#include "qoa.h"

namespace {

// The history runs from the oldest sample to the newest, and each weight belongs to the sample at
// the same place.
struct State {
  int History[4];
  int Weights[4];
};

int Clip16(int value) { return value < -32768 ? -32768 : value > 32767 ? 32767 : value; }

int Predict(const State &state) {
  int64_t sum = 0;
  // Summed in 64 bits, as four products of weight and sample can exceed an int.
  for (int i = 0; i < 4; ++i) sum += (int64_t)state.Weights[i] * state.History[i];
  return (int)(sum >> 13);
}

int Step(State *state, int predicted, int residual) {
  const int sample = Clip16(predicted + residual);
  const int delta = residual >> 4;
  // The weights must change before the history shifts, since each one moves by the sign of the
  // sample it was just multiplied with; a zero sample counts as positive.
  for (int i = 0; i < 4; ++i) state->Weights[i] += state->History[i] < 0 ? -delta : delta;
  for (int i = 0; i < 3; ++i) state->History[i] = state->History[i + 1];
  state->History[3] = sample;
  return sample;
}

// -8 .. 8 to the code, as the format's table gives it.
const int kQuantised[17] = {7, 7, 7, 5, 5, 3, 3, 1, 0, 0, 2, 2, 4, 4, 6, 6, 6};

// High byte first; a negative value goes out in two's complement, which the decoder restores
// through int16_t.
void Put16(std::vector<uint8_t> *out, int value) {
  out->push_back((uint8_t)((unsigned)value >> 8));
  out->push_back((uint8_t)value);
}

// Reads big-endian and checks no bounds, so the caller makes sure that the bytes are there; up to
// 4 fit the result.
unsigned Load(const std::vector<uint8_t> &bytes, size_t at, int count) {
  unsigned value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + (size_t)i];
  return value;
}

}  // namespace

std::vector<uint8_t> QoaReferenceEncode(const int16_t *samples, size_t frames, int channels, unsigned rate) {
  std::vector<uint8_t> out = {'q', 'o', 'a', 'f'};
  Put16(&out, (int)(frames >> 16));
  Put16(&out, (int)(frames & 0xFFFF));
  State states[2];
  // With the shift by 13 these weights are -1 and 2, so the first prediction continues a straight
  // line: 100 then 110 predicts 120.
  for (State &state : states) state = State{{0, 0, 0, 0}, {0, 0, -8192, 16384}};
  for (size_t first = 0; first < frames; first += QOA_FRAME_SAMPLES) {
    const size_t count = frames - first < QOA_FRAME_SAMPLES ? frames - first : QOA_FRAME_SAMPLES;
    out.push_back((uint8_t)channels);
    out.push_back((uint8_t)(rate >> 16));
    Put16(&out, (int)(rate & 0xFFFF));
    Put16(&out, (int)count);
    Put16(&out, (int)QoaFrameBytes(channels, count));
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < 4; ++i) Put16(&out, states[c].History[i]);
      for (int i = 0; i < 4; ++i) Put16(&out, states[c].Weights[i]);
    }
    for (size_t k = 0; k < count; k += QOA_SLICE_SAMPLES) {
      const size_t length = count - k < QOA_SLICE_SAMPLES ? count - k : QOA_SLICE_SAMPLES;
      for (int c = 0; c < channels; ++c) {
        uint64_t bestError = ~0ull, bestSlice = 0;
        State bestState = states[c];
        for (int s = 0; s < 16; ++s) {
          // Every scale factor starts from the same state; only the winner's end state is carried
          // to the next slice.
          State state = states[c];
          const int sf = QoaScaleFactor(s);
          uint64_t error = 0, slice = (uint64_t)s;
          for (size_t i = 0; i < length; ++i) {
            const int target = samples[(first + k + i) * (size_t)channels + (size_t)c];
            const int predicted = Predict(state);
            const int residual = target - predicted;
            const int magnitude = residual < 0 ? -residual : residual;
            // Rounds to the nearest whole step, halves upward: with a factor of 7, a magnitude of
            // 10 gives 27 / 14 = 1 and 11 gives 29 / 14 = 2.
            int scaled = (2 * magnitude + sf) / (2 * sf);
            // This matters for small negative residuals: -1 maps to code 1, while 0 and 1 both map
            // to code 0.
            if (scaled == 0 && magnitude != 0) scaled = 1;
            if (residual < 0) scaled = -scaled;
            scaled = scaled < -8 ? -8 : scaled > 8 ? 8 : scaled;
            const int code = kQuantised[scaled + 8];
            const int sample = Step(&state, predicted, QoaDequantised(s, code));
            const int64_t e = target - sample;
            int64_t power = 0;
            for (int w : state.Weights) power += (int64_t)w * w;
            // Nothing is added while the weights are small: the starting ones give 335544320 >> 18
            // = 1280, below 0x8FF = 2303.
            int64_t penalty = (power >> 18) - 0x8FF;
            error += (uint64_t)(e * e) + (penalty > 0 ? (uint64_t)(penalty * penalty) : 0);
            slice = slice << 3 | (uint64_t)code;
          }
          // Moves a short slice's codes up to where a full slice has them, with zero codes after
          // them: 5 samples shift by 45 bits.
          slice <<= 3 * (QOA_SLICE_SAMPLES - length);
          // On a tie the lower scale factor stays.
          if (error < bestError) {
            bestError = error;
            bestSlice = slice;
            bestState = state;
          }
        }
        states[c] = bestState;
        for (int b = 7; b >= 0; --b) out.push_back((uint8_t)(bestSlice >> (8 * b)));
      }
    }
  }
  return out;
}

// A bad header or frame size ends the reading at once. Other breaches are noted in Error and the
// reading goes on, so a later one replaces an earlier message.
QoaReadStream QoaReferenceDecode(const std::vector<uint8_t> &stream) {
  QoaReadStream read;
  if (stream.size() < 8 || Load(stream, 0, 4) != 0x716f6166u) {
    read.Error = "no qoaf header";
    return read;
  }
  read.Frames = Load(stream, 4, 4);
  size_t at = 8, decoded = 0;
  while (at < stream.size()) {
    if (stream.size() - at < 8) {
      read.Error = "a frame header cut short at " + std::to_string(at);
      return read;
    }
    const int channels = (int)stream[at];
    const unsigned rate = Load(stream, at + 1, 3);
    const size_t count = Load(stream, at + 4, 2), size = Load(stream, at + 6, 2);
    // True for the first frame alone, because a frame without samples is refused below.
    if (decoded == 0) {
      read.Channels = channels;
      read.Rate = rate;
    }
    if (channels != read.Channels || rate != read.Rate) read.Error = "frames of different formats";
    const size_t slices = (count + 19) / 20;
    // The size must be exactly the header, 16 bytes of state per channel and 8 bytes per slice:
    // two channels of 5120 samples take 8 + 32 + 4096 = 4136. The reads below rely on this check.
    if (channels < 1 || count < 1 || count > 5120 || size != 8 + 16u * channels + 8 * slices * channels ||
        stream.size() - at < size) {
      read.Error = "a frame of a wrong size at " + std::to_string(at);
      return read;
    }
    if (count < 5120 && at + size != stream.size()) read.Error = "a short frame before the last";
    std::vector<State> states((size_t)channels);
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < 4; ++i) states[c].History[i] = (int16_t)Load(stream, at + 8 + 16 * c + 2 * i, 2);
      for (int i = 0; i < 4; ++i) states[c].Weights[i] = (int16_t)Load(stream, at + 16 + 16 * c + 2 * i, 2);
    }
    read.Samples.resize((decoded + count) * (size_t)channels);
    size_t slice = at + 8 + 16 * (size_t)channels;
    for (size_t k = 0; k < count; k += 20) {
      for (int c = 0; c < channels; ++c, slice += 8) {
        uint64_t bits = 0;
        for (int b = 0; b < 8; ++b) bits = bits << 8 | stream[slice + (size_t)b];
        const int s = (int)(bits >> 60);
        for (size_t i = 0; i < 20; ++i) {
          // The scale factor fills the top 4 bits, so the first code sits at bit 57 and the
          // twentieth at bit 0.
          const int code = (int)(bits >> (57 - 3 * i)) & 7;
          if (k + i >= count) {
            if (code != 0) read.Error = "padding codes that are not zero";
            continue;
          }
          read.Samples[(decoded + k + i) * (size_t)channels + (size_t)c] =
              (int16_t)Step(&states[c], Predict(states[c]), QoaDequantised(s, code));
        }
      }
    }
    decoded += count;
    at += size;
  }
  // The file header's count can only be compared once every frame has been read.
  if (decoded != read.Frames) read.Error = "frames that hold " + std::to_string(decoded) + " samples, not " + std::to_string(read.Frames);
  return read;
}
