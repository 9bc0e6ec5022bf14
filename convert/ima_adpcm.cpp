#include "ima_adpcm.h"

#include "sound_codec.h"

namespace {

const int kSteps[IMA_ADPCM_LAST_INDEX + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int kIndexMoves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Frames at the start of a block over which each of the 89 step indexes is
// tried for its header: by then the index has adapted to the sound, and the
// choice no longer matters.
const int kIndexSearchFrames = 32;

inline int Clip16(int value) { return value < -32768 ? -32768 : value > 32767 ? 32767 : value; }
inline int ClipIndex(int index) { return index < 0 ? 0 : index > IMA_ADPCM_LAST_INDEX ? IMA_ADPCM_LAST_INDEX : index; }

inline int Difference(int step, int magnitude) {
  int d = step >> 3;
  if (magnitude & 4) d += step;
  if (magnitude & 2) d += step >> 1;
  if (magnitude & 1) d += step >> 2;
  return d;
}

// One channel's decoder as the encoder follows it.
struct Channel {
  int Predictor;
  int Index;
};

inline int Reconstructed(const Channel &channel, int nibble) {
  int d = Difference(kSteps[channel.Index], nibble & 7);
  return Clip16(nibble & 8 ? channel.Predictor - d : channel.Predictor + d);
}

inline void Apply(Channel *channel, int nibble) {
  channel->Predictor = Reconstructed(*channel, nibble);
  channel->Index = ClipIndex(channel->Index + kIndexMoves[nibble & 7]);
}

inline long long Squared(int value) { return (long long)value * value; }

// The nibble whose sample lies nearest target. Only nibbles of the sign of
// the move need be tried: one of the other sign has the same effect on the
// index and lands farther away.
inline int NearestNibble(const Channel &channel, int target, long long *error) {
  const int sign = target < channel.Predictor ? 8 : 0;
  int best = sign;
  long long bestError = Squared(target - Reconstructed(channel, sign));
  for (int magnitude = 1; magnitude < 8; ++magnitude) {
    long long e = Squared(target - Reconstructed(channel, sign | magnitude));
    if (e < bestError) {
      bestError = e;
      best = sign | magnitude;
    }
  }
  *error = bestError;
  return best;
}

// The nibble for target that, with the best nibble for the sample after it
// (next), leaves the least squared error over both: a small nibble now can
// leave the step too small to follow a jump.
inline int LookaheadNibble(const Channel &channel, int target, int next) {
  const int sign = target < channel.Predictor ? 8 : 0;
  int best = sign;
  long long bestError = -1;
  for (int magnitude = 0; magnitude < 8; ++magnitude) {
    Channel after = channel;
    int nibble = sign | magnitude;
    long long e = Squared(target - Reconstructed(after, nibble));
    if (bestError >= 0 && e >= bestError) continue;
    Apply(&after, nibble);
    long long nextError;
    NearestNibble(after, next, &nextError);
    e += nextError;
    if (bestError < 0 || e < bestError) {
      bestError = e;
      best = nibble;
    }
  }
  return best;
}

// The header's step index for a block that starts with the sample at
// samples[0] and goes on with count - 1 more, stride apart.
int BestStartIndex(const int16_t *samples, size_t count, int stride) {
  const size_t tried = count < (size_t)kIndexSearchFrames ? count : (size_t)kIndexSearchFrames;
  int best = 0;
  long long bestError = -1;
  for (int index = 0; index <= IMA_ADPCM_LAST_INDEX; ++index) {
    Channel channel = {samples[0], index};
    long long total = 0;
    for (size_t k = 1; k < tried && (bestError < 0 || total < bestError); ++k) {
      long long e;
      Apply(&channel, NearestNibble(channel, samples[k * (size_t)stride], &e));
      total += e;
    }
    if (bestError < 0 || total < bestError) {
      bestError = total;
      best = index;
    }
  }
  return best;
}

inline void PutNibble(uint8_t *group, int position, int nibble) {
  if (position & 1) group[position >> 1] |= (uint8_t)(nibble << 4);
  else group[position >> 1] = (uint8_t)nibble;
}

// One block of frames frames (1 .. per block) at out.
void EncodeBlock(const int16_t *samples, size_t frames, int channels, uint8_t *out) {
  const size_t groups = (frames - 1 + 7) / 8;
  for (int c = 0; c < channels; ++c) {
    const int16_t *own = samples + c;
    Channel channel = {own[0], BestStartIndex(own, frames, channels)};
    uint8_t *header = out + 4 * c;
    header[0] = (uint8_t)(own[0] & 0xFF);
    header[1] = (uint8_t)((own[0] >> 8) & 0xFF);
    header[2] = (uint8_t)channel.Index;
    header[3] = 0;
    for (size_t g = 0; g < groups; ++g) {
      uint8_t *group = out + 4 * channels + (g * (size_t)channels + (size_t)c) * 4;
      for (int position = 0; position < 8; ++position) {
        // The padding after the last frame holds the last sample again.
        size_t frame = 1 + 8 * g + (size_t)position;
        int target = own[(frame < frames ? frame : frames - 1) * (size_t)channels];
        int nibble;
        if (frame + 1 < frames) {
          nibble = LookaheadNibble(channel, target, own[(frame + 1) * (size_t)channels]);
        } else {
          long long e;
          nibble = NearestNibble(channel, target, &e);
        }
        Apply(&channel, nibble);
        PutNibble(group, position, nibble);
      }
    }
  }
}

inline int LoadS16(const uint8_t *p) { return (int16_t)(uint16_t)(p[0] | (p[1] << 8)); }

}  // namespace

int ImaAdpcmStep(int index) { return kSteps[ClipIndex(index)]; }

int ImaAdpcmDecodeNibble(int nibble, int *predictor, int *index) {
  Channel channel = {Clip16(*predictor), ClipIndex(*index)};
  Apply(&channel, nibble & 15);
  *predictor = channel.Predictor;
  *index = channel.Index;
  return channel.Predictor;
}

void ImaAdpcmEncode(const int16_t *samples, size_t frames, int channels, int blockBytes, uint8_t *out) {
  const size_t perBlock = ImaAdpcmFramesPerBlock(channels, blockBytes);
  if (perBlock == 0) return;
  for (size_t first = 0; first < frames; first += perBlock) {
    size_t count = frames - first < perBlock ? frames - first : perBlock;
    EncodeBlock(samples + first * (size_t)channels, count, channels, out);
    out += blockBytes;
  }
}

size_t ImaAdpcmFramesInData(size_t bytes, int channels, int blockBytes) {
  const size_t perBlock = ImaAdpcmFramesPerBlock(channels, blockBytes);
  if (perBlock == 0) return 0;
  const size_t headers = 4 * (size_t)channels;
  size_t frames = bytes / (size_t)blockBytes * perBlock;
  size_t rest = bytes % (size_t)blockBytes;
  if (rest >= headers) frames += 1 + (rest - headers) / headers * 8;
  return frames;
}

size_t ImaAdpcmDecode(const uint8_t *data, size_t bytes, int channels, int blockBytes, size_t frames,
                      size_t first, size_t count, int16_t *out) {
  const size_t perBlock = ImaAdpcmFramesPerBlock(channels, blockBytes);
  if (perBlock == 0 || (!data && bytes)) return 0;
  size_t available = ImaAdpcmFramesInData(bytes, channels, blockBytes);
  if (available > frames) available = frames;
  if (first >= available) return 0;
  if (count > available - first) count = available - first;
  const size_t end = first + count;
  for (size_t blockFirst = first - first % perBlock; blockFirst < end; blockFirst += perBlock) {
    const uint8_t *block = data + blockFirst / perBlock * (size_t)blockBytes;
    // The frames of this block that are asked for: from..to - 1 of it.
    size_t from = blockFirst < first ? first - blockFirst : 0;
    size_t to = end - blockFirst < perBlock ? end - blockFirst : perBlock;
    for (int c = 0; c < channels; ++c) {
      int predictor = LoadS16(block + 4 * c);
      int index = block[4 * c + 2];
      int16_t *sample = out + (blockFirst + from - first) * (size_t)channels + c;
      if (from == 0) {
        *sample = (int16_t)predictor;
        sample += channels;
      }
      for (size_t frame = 1; frame < to; ++frame) {
        const size_t g = (frame - 1) / 8, position = (frame - 1) % 8;
        const uint8_t byte = block[4 * channels + (g * (size_t)channels + (size_t)c) * 4 + position / 2];
        int value = ImaAdpcmDecodeNibble(position & 1 ? byte >> 4 : byte & 15, &predictor, &index);
        if (frame >= from) {
          *sample = (int16_t)value;
          sample += channels;
        }
      }
    }
  }
  return count;
}
