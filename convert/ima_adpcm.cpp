#include "ima_adpcm.h"

#include <vector>

#include "ima_adpcm_search.h"
#include "ima_adpcm_steps.h"
#include "parallel_work.h"
#include "sound_codec.h"

namespace {

// One channel's decoder: its predictor and step index.
struct Channel {
  int Predictor;
  int Index;
};

inline int Reconstructed(const Channel &channel, int nibble) {
  int d = ImaAdpcmDifference(IMA_ADPCM_STEPS[channel.Index], nibble & 7);
  return ImaAdpcmClip16(nibble & 8 ? channel.Predictor - d : channel.Predictor + d);
}

inline void Apply(Channel *channel, int nibble) {
  channel->Predictor = Reconstructed(*channel, nibble);
  channel->Index = ImaAdpcmClipIndex(channel->Index + IMA_ADPCM_INDEX_MOVES[nibble & 7]);
}

inline long long Squared(int value) { return (long long)value * value; }

// One block of frames frames (1 .. per block) at out.
void EncodeBlock(const int16_t *samples, size_t frames, int channels, ImaAdpcmEffort effort, uint8_t *out,
                 ImaAdpcmSearchScratch *scratch) {
  for (int c = 0; c < channels; ++c) ImaAdpcmSearchChannel(samples + c, frames, channels, c, effort, out, scratch);
}

// The blocks a thread takes at a time: enough that a piece costs far more
// than handing it over, few enough that a short sound still spreads.
const size_t kBlocksPerPiece = 16;

inline int LoadS16(const uint8_t *p) { return (int16_t)(uint16_t)(p[0] | (p[1] << 8)); }

// The rest of the last block, from byte used (its headers and the groups
// that hold its frames) to blockBytes: nibbles that keep each channel's
// decoder nearest its last decoded sample, so that a decoder that plays the
// whole block holds the sound's last sample there.
void FillBlock(uint8_t *block, size_t used, int channels, int blockBytes) {
  const size_t group = 4 * (size_t)channels;
  const size_t usedGroups = (used - group) / group, groups = ((size_t)blockBytes - group) / group;
  for (int c = 0; c < channels; ++c) {
    Channel channel = {LoadS16(block + 4 * c), ImaAdpcmClipIndex(block[4 * c + 2])};
    for (size_t g = 0; g < usedGroups; ++g) {
      const uint8_t *bytes = block + group + (g * (size_t)channels + (size_t)c) * 4;
      for (int position = 0; position < 8; ++position) Apply(&channel, (bytes[position / 2] >> (4 * (position & 1))) & 15);
    }
    // The nibbles that stay nearest the last sample decoded.
    const int held = channel.Predictor;
    for (size_t g = usedGroups; g < groups; ++g) {
      uint8_t *bytes = block + group + (g * (size_t)channels + (size_t)c) * 4;
      for (int position = 0; position < 8; ++position) {
        int best = 0;
        long long bestError = -1;
        for (int nibble = 0; nibble < 16; ++nibble) {
          long long e = Squared(held - Reconstructed(channel, nibble));
          if (bestError < 0 || e < bestError) {
            bestError = e;
            best = nibble;
          }
        }
        Apply(&channel, best);
        ImaAdpcmPutNibble(bytes, position, best);
      }
    }
  }
}

}  // namespace

int ImaAdpcmStep(int index) { return IMA_ADPCM_STEPS[ImaAdpcmClipIndex(index)]; }

int ImaAdpcmDecodeNibble(int nibble, int *predictor, int *index) {
  Channel channel = {ImaAdpcmClip16(*predictor), ImaAdpcmClipIndex(*index)};
  Apply(&channel, nibble & 15);
  *predictor = channel.Predictor;
  *index = channel.Index;
  return channel.Predictor;
}

void ImaAdpcmEncode(const int16_t *samples, size_t frames, int channels, int blockBytes, uint8_t *out) {
  ImaAdpcmEncodeWithEffort(samples, frames, channels, blockBytes, IMA_ADPCM_EFFORT_BEST, out);
}

void ImaAdpcmEncodeWithEffort(const int16_t *samples, size_t frames, int channels, int blockBytes,
                              ImaAdpcmEffort effort, uint8_t *out) {
  const size_t perBlock = ImaAdpcmFramesPerBlock(channels, blockBytes);
  if (perBlock == 0 || frames == 0) return;
  // Every block is searched from its own header, so blocks are encoded
  // apart, a run of them a piece, each into its own bytes: the same bytes
  // on any number of threads.
  const size_t blocks = (frames + perBlock - 1) / perBlock;
  const size_t pieces = (blocks + kBlocksPerPiece - 1) / kBlocksPerPiece;
  RunPieces(pieces, [&](size_t piece) {
    ImaAdpcmSearchScratch scratch;
    const size_t firstBlock = piece * kBlocksPerPiece;
    const size_t endBlock = firstBlock + kBlocksPerPiece < blocks ? firstBlock + kBlocksPerPiece : blocks;
    for (size_t b = firstBlock; b < endBlock; ++b) {
      const size_t first = b * perBlock;
      const size_t count = frames - first < perBlock ? frames - first : perBlock;
      uint8_t *block = out + b * (size_t)blockBytes;
      EncodeBlock(samples + first * (size_t)channels, count, channels, effort, block, &scratch);
      // The last block is whole too: padded from the group of its last
      // frame to its end.
      if (count < perBlock) FillBlock(block, (size_t)(4 * channels) * (1 + (count - 1 + 7) / 8), channels, blockBytes);
    }
  });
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
