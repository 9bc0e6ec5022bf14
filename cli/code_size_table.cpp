// The table of the decoder's and player's flash. Measured with avr-gcc -Os
// for an ATmega328P and arm-none-eabi-gcc -Os -mthumb, each firmware linking
// the sound's unit built on its own, as a project builds it: the compiler
// does not see the codec the descriptor names, so every codec's code is in,
// and the rows of one part agree today, but for the player of QOA, which
// the firmware builds with QUENDREL_PLAYER_QOA and so with QOA's code too.
// code_size_test.sh rebuilds them.
#include "code_size_table.h"

#include <string.h>


namespace {

// One part and codec of the measure.
typedef struct CodeSize {
  const char *Part;   // avr (ATmega328P), cortex-m0 or cortex-m3
  const char *Codec;  // pcm8, pcm16, ulaw, ima-adpcm or qoa, as info --compare names it
  unsigned Decoder;   // bytes of quendrel_decode and quendrel_stream
  unsigned Player;    // bytes of those and the player's (for qoa, built with QUENDREL_PLAYER_QOA)
} CodeSize;

constexpr CodeSize kCodeSizes[] = {
    {"avr", "pcm8", 8750, 15250},
    {"avr", "pcm16", 8750, 15250},
    {"avr", "ulaw", 8750, 15250},
    {"avr", "ima-adpcm", 8750, 15250},
    {"avr", "qoa", 8750, 18216},
    {"cortex-m0", "pcm8", 3992, 6892},
    {"cortex-m0", "pcm16", 3992, 6892},
    {"cortex-m0", "ulaw", 3992, 6892},
    {"cortex-m0", "ima-adpcm", 3992, 6892},
    {"cortex-m0", "qoa", 3992, 8472},
    {"cortex-m3", "pcm8", 3140, 5956},
    {"cortex-m3", "pcm16", 3140, 5956},
    {"cortex-m3", "ulaw", 3140, 5956},
    {"cortex-m3", "ima-adpcm", 3140, 5956},
    {"cortex-m3", "qoa", 3140, 7472},
};

const char *RowName(SoundCodec codec, int bits) {
  switch (codec) {
    case SOUND_CODEC_PCM: return bits == 16 ? "pcm16" : "pcm8";
    case SOUND_CODEC_ULAW: return "ulaw";
    case SOUND_CODEC_IMA_ADPCM: return "ima-adpcm";
    default: return "qoa";
  }
}

unsigned PartCodeBytes(const char *part, const char *codec, int withPlayer) {
  for (const CodeSize &row : kCodeSizes)
    if (strcmp(row.Part, part) == 0 && strcmp(row.Codec, codec) == 0) return withPlayer ? row.Player : row.Decoder;
  return 0;
}

}  // namespace

unsigned TargetCodeBytes(int target, SoundCodec codec, int bits, int withPlayer) {
  const char *row = RowName(codec, bits);
  if (target == CLI_TARGET_AVR) return PartCodeBytes("avr", row, withPlayer);
  if (target != CLI_TARGET_ARM) return 0;
  // --target arm does not say which core: the larger, so the budget holds on both.
  const unsigned m0 = PartCodeBytes("cortex-m0", row, withPlayer), m3 = PartCodeBytes("cortex-m3", row, withPlayer);
  return m0 > m3 ? m0 : m3;
}
