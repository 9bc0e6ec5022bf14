// The player header on the host, against its plain twin (testing/
// player_reference): one voice at unity gain gives quendrel_decode's
// samples, gains and saturation, loops wrapping at each codec's block
// edges (QOA's slices and frames), voices full, stop, sounds at other
// rates. The player here plays QOA (QUENDREL_PLAYER_QOA, defined for the
// test and its twin); testing/player_without_qoa.c is built without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player_reference.h"
#include "player_without_qoa.h"
#include "quendrel_player.h"
#include "sound_descriptor.h"
#include "target_test_sound.h"

#if !defined(QUENDREL_PLAYER_QOA)
#error "the player's tests play QOA: QUENDREL_PLAYER_QOA comes from the build"
#endif

namespace {

// A sound of the table, its descriptor over bytes of its own (and over
// the copy's, in a copy).
struct PlayerSound {
  std::string Name;
  TestEncodedSound Encoded;
  quendrel_sound Sound;

  PlayerSound() : Sound() {}
  PlayerSound(const PlayerSound &other) : Name(other.Name), Encoded(other.Encoded), Sound(other.Sound) {
    Sound.data = Encoded.Sound.Data;
  }
  PlayerSound &operator=(const PlayerSound &other) = delete;
};

// Every codec and layout, about frames frames each, at rate.
std::vector<PlayerSound> Sounds(size_t frames, unsigned rate) {
  struct Made {
    const char *Name;
    SoundCodec Codec;
    int Channels, Bits, Signed, Block;
  };
  const Made made[] = {
      {"pcm8", SOUND_CODEC_PCM, 1, 8, 0, 0},         {"pcm8 signed", SOUND_CODEC_PCM, 1, 8, 1, 0},
      {"pcm8 stereo", SOUND_CODEC_PCM, 2, 8, 0, 0},  {"pcm16", SOUND_CODEC_PCM, 1, 16, 1, 0},
      {"pcm16 unsigned stereo", SOUND_CODEC_PCM, 2, 16, 0, 0},
      {"ulaw", SOUND_CODEC_ULAW, 1, 8, 0, 0},         {"ulaw stereo", SOUND_CODEC_ULAW, 2, 8, 0, 0},
      {"ima mono", SOUND_CODEC_IMA_ADPCM, 1, 4, 0, 36}, {"ima stereo", SOUND_CODEC_IMA_ADPCM, 2, 4, 0, 72},
      {"qoa mono", SOUND_CODEC_QOA, 1, 3, 0, 0},        {"qoa stereo", SOUND_CODEC_QOA, 2, 3, 0, 0},
  };
  std::vector<PlayerSound> sounds;
  unsigned seed = 1;
  for (const Made &m : made) {
    PlayerSound p;
    p.Name = m.Name;
    p.Encoded = EncodedSamples(RandomSamples(seed++, frames, m.Channels), m.Channels, rate, m.Codec, m.Bits, m.Signed,
                               m.Block);
    p.Sound = DescriptorOf(p.Encoded.Sound, 0, 0);
    EXPECT_GT(p.Sound.frames, 0u) << m.Name;
    sounds.push_back(p);
  }
  return sounds;
}

// The player's output for the voices, each started, stopped and given its
// gain at its sample numbers, count samples in all; fill instead of next
// in runs of the given length when fillRun is not 0.
std::vector<int16_t> Play(const std::vector<ReferenceVoice> &voices, uint32_t rate, long count, size_t fillRun = 0) {
  quendrel_player player;
  quendrel_player_init(&player, rate);
  std::vector<int> numbers(voices.size(), -1);
  std::vector<int16_t> out((size_t)count);
  for (long n = 0; n < count;) {
    for (size_t v = 0; v < voices.size(); ++v) {
      if (voices[v].Start == n) numbers[v] = quendrel_player_start(&player, voices[v].Sound, voices[v].Gain);
      if (voices[v].Stop == n) quendrel_player_stop(&player, numbers[v]);
    }
    if (fillRun) {
      long run = (long)fillRun;
      // A run ends where a voice starts or stops.
      for (const ReferenceVoice &voice : voices) {
        if (voice.Start > n && voice.Start - n < run) run = voice.Start - n;
        if (voice.Stop > n && voice.Stop - n < run) run = voice.Stop - n;
      }
      if (run > count - n) run = count - n;
      quendrel_player_fill(&player, out.data() + n, (size_t)run);
      n += run;
    } else {
      out[(size_t)n++] = quendrel_player_next(&player);
    }
  }
  return out;
}

TEST(Player, OneVoiceAtUnityGainPlaysTheDecodedSamplesThenFreesItsVoice) {
  for (const PlayerSound &p : Sounds(300, 8000)) {
    const std::vector<int16_t> frames = MonoFrames(p.Sound);
    ASSERT_EQ(p.Sound.frames, frames.size()) << p.Name;
    quendrel_player player;
    quendrel_player_init(&player, 8000);
    int voice = quendrel_player_start(&player, &p.Sound, 256);
    ASSERT_EQ(0, voice) << p.Name;
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_TRUE(quendrel_player_busy(&player, voice)) << p.Name << " frame " << i;
      ASSERT_EQ(frames[i], quendrel_player_next(&player)) << p.Name << " frame " << i;
    }
    EXPECT_FALSE(quendrel_player_busy(&player, voice)) << p.Name;
    EXPECT_EQ(0, quendrel_player_next(&player)) << p.Name;
  }
}

TEST(Player, MixesEveryCaseAsThePlainReferenceDoes) {
  std::vector<PlayerSound> sounds = Sounds(700, 8000);
  const quendrel_sound *pcm8 = &sounds[0].Sound, *pcm16 = &sounds[3].Sound, *ulaw = &sounds[5].Sound,
                       *ima = &sounds[7].Sound, *imaStereo = &sounds[8].Sound, *qoa = &sounds[9].Sound,
                       *qoaStereo = &sounds[10].Sound;
  // The same sounds at other rates than the player's.
  quendrel_sound fast = *ima, slow = *pcm16, odd = *imaStereo, qoaOdd = *qoaStereo;
  fast.rate = 16000;
  slow.rate = 3000;
  odd.rate = 11025;
  qoaOdd.rate = 11025;
  struct Case {
    const char *Name;
    std::vector<ReferenceVoice> Voices;
    uint32_t Rate;
  };
  const Case cases[] = {
      {"two voices at other gains, overlapping", {{pcm8, 100, 0, -1}, {ima, 300, 250, -1}}, 8000},
      {"four voices, one started late and stopped", {{pcm16, 256, 0, -1}, {ulaw, 64, 10, 500}, {ima, 200, 0, -1},
                                                     {imaStereo, 256, 1, -1}}, 8000},
      {"saturated high and low", {{pcm16, 1024, 0, -1}, {ulaw, 1024, 0, -1}}, 8000},
      {"a gain above the highest counts as the highest", {{pcm16, 65535, 0, -1}, {pcm8, 1, 0, -1}}, 8000},
      {"gain 0 is silence", {{ima, 0, 0, -1}}, 8000},
      {"stopped at once", {{ima, 256, 0, 0}, {pcm8, 256, 5, 6}}, 8000},
      {"a sound at twice the rate", {{&fast, 256, 0, -1}}, 8000},
      {"a sound at 3 kHz on 8 kHz", {{&slow, 256, 0, -1}}, 8000},
      {"11025 Hz stereo on 8 kHz", {{&odd, 256, 0, -1}}, 8000},
      {"8 kHz sounds on 44.1 kHz", {{ima, 256, 0, -1}, {pcm8, 128, 3, -1}}, 44100},
      {"QOA mono and stereo beside IMA ADPCM", {{qoa, 300, 0, -1}, {qoaStereo, 90, 7, 650}, {ima, 128, 2, -1}}, 8000},
      {"QOA saturated", {{qoa, 1024, 0, -1}, {qoaStereo, 2000, 0, -1}}, 8000},
      {"QOA stereo at 11025 Hz, and on 22050 Hz", {{&qoaOdd, 256, 0, -1}, {qoa, 256, 100, -1}}, 22050},
  };
  for (const Case &c : cases) {
    const long count = 2200;
    EXPECT_EQ(ReferenceMix(c.Voices, c.Rate, count), Play(c.Voices, c.Rate, count)) << c.Name;
    EXPECT_EQ(ReferenceMix(c.Voices, c.Rate, count), Play(c.Voices, c.Rate, count, 37)) << c.Name << ", by fill";
  }
}

TEST(Player, LoopsWrapAtEveryCodecsBlockEdgesUntilStopped) {
  for (const PlayerSound &p : Sounds(400, 8000)) {
    // The IMA ADPCM blocks (36 bytes mono, 72 stereo) hold 65 frames each,
    // 8 frames a group after the header's, and QOA's slices 20: the edges
    // of blocks, groups and slices, and the ends of the sound.
    const uint32_t held = p.Sound.frames;
    const uint32_t block = p.Sound.codec == QUENDREL_IMA_ADPCM ? quendrel_block_frames(&p.Sound)
                           : p.Sound.codec == QUENDREL_QOA     ? 20
                                                               : 64;
    const uint32_t starts[] = {0, 1, 8, block - 1, block, block + 1, held - 1};
    const uint32_t ends[] = {block, block + 1, 2 * block, 2 * block + 9, held, held + 50};
    for (uint32_t start : starts) {
      for (uint32_t end : ends) {
        if (end <= start) continue;
        quendrel_sound looped = p.Sound;
        looped.loop_start = start;
        looped.loop_end = end;
        const uint32_t length = (end < held ? end : held) - start;
        // Through three loops, then stopped.
        const long stop = (long)(end < held ? end : held) + 3 * (long)length;
        const std::vector<ReferenceVoice> voices = {{&looped, 256, 0, stop}};
        EXPECT_EQ(ReferenceMix(voices, 8000, stop + 20), Play(voices, 8000, stop + 20))
            << p.Name << " loop " << start << " to " << end;
      }
    }
  }
}

TEST(Player, CountsTheFramesOfLongSoundsAndLoopsPast16Bits) {
  // A voice counts its frames to the next turn 16 bits at a time: sounds
  // and loops of 65536 frames and more, around each multiple of it.
  TestEncodedSound encoded = EncodedSamples(RandomSamples(31, 140000, 1), 1, 8000, SOUND_CODEC_PCM, 8, 0, 0);
  TestEncodedSound ima = EncodedSamples(RandomSamples(32, 140000, 1), 1, 8000, SOUND_CODEC_IMA_ADPCM, 4, 0, 256);
  TestEncodedSound qoa = EncodedSamples(RandomSamples(33, 140000, 1), 1, 8000, SOUND_CODEC_QOA, 3, 0, 0);
  struct Case {
    const char *Name;
    uint32_t LoopStart, LoopEnd;
    uint32_t Rate;
  };
  const Case cases[] = {
      {"no loop, to the end", 0, 0, 8000},
      {"a loop of 65536 frames", 1000, 66536, 8000},
      {"a loop of 65535 frames from 65537", 65537, 131072, 8000},
      {"a loop of 131072 frames from 0", 0, 131072, 8000},
      {"a loop of 65537 frames, stepped", 65535, 131072, 11025},
  };
  for (const TestEncodedSound *made : {&encoded, &ima, &qoa}) {
    ASSERT_EQ(140000u, MonoFrames(DescriptorOf(made->Sound, 0, 0)).size());
    for (const Case &c : cases) {
      const quendrel_sound sound = DescriptorOf(made->Sound, c.LoopStart, c.LoopEnd);
      const std::vector<ReferenceVoice> voices = {{&sound, 256, 0, -1}};
      const long count = c.LoopEnd ? (long)c.LoopEnd + 2 * (long)(c.LoopEnd - c.LoopStart) + 5 : 140010;
      // The first sample that differs, where a whole vector would be too
      // long to print.
      const std::vector<int16_t> expected = ReferenceMix(voices, c.Rate, count), played = Play(voices, c.Rate, count);
      const long first = std::mismatch(expected.begin(), expected.end(), played.begin()).first - expected.begin();
      EXPECT_EQ(count, first) << c.Name << (made == &ima ? ", IMA ADPCM" : made == &qoa ? ", QOA" : ", pcm8")
                              << ": sample " << first;
    }
  }
}

TEST(Player, StartsOnAFreeVoiceOnlyAndRefusesWhatItCannotPlay) {
  std::vector<PlayerSound> sounds = Sounds(100, 8000);
  quendrel_player player;
  quendrel_player_init(&player, 8000);
  for (int v = 0; v < QUENDREL_PLAYER_VOICES; ++v) EXPECT_EQ(v, quendrel_player_start(&player, &sounds[0].Sound, 256));
  EXPECT_EQ(-1, quendrel_player_start(&player, &sounds[1].Sound, 256)) << "every voice is busy";
  quendrel_player_stop(&player, 2);
  EXPECT_FALSE(quendrel_player_busy(&player, 2));
  EXPECT_EQ(2, quendrel_player_start(&player, &sounds[1].Sound, 256));
  // Voice numbers out of range are no voice.
  quendrel_player_stop(&player, -1);
  quendrel_player_stop(&player, QUENDREL_PLAYER_VOICES);
  quendrel_player_set_gain(&player, QUENDREL_PLAYER_VOICES, 0);
  EXPECT_FALSE(quendrel_player_busy(&player, -1));
  EXPECT_FALSE(quendrel_player_busy(&player, QUENDREL_PLAYER_VOICES));

  quendrel_player_init(&player, 8000);
  quendrel_sound broken = sounds[7].Sound;
  broken.channels = 3;
  EXPECT_EQ(-1, quendrel_player_start(&player, &broken, 256)) << "three channels";
  broken = sounds[7].Sound;
  broken.block = 7;
  EXPECT_EQ(-1, quendrel_player_start(&player, &broken, 256)) << "a block too small for its header";
  broken = sounds[0].Sound;
  broken.data = nullptr;
  EXPECT_EQ(-1, quendrel_player_start(&player, &broken, 256)) << "no data";
  EXPECT_EQ(-1, quendrel_player_start(&player, nullptr, 256)) << "no sound";
  broken = sounds[9].Sound;
  broken.bytes = 8 + 8 + 16 + 7;
  EXPECT_EQ(-1, quendrel_player_start(&player, &broken, 256)) << "QOA without a whole slice";
  // A sound of a bank image, its data behind the firmware's read.
  const quendrel_source image = {[](void *, uint32_t, uint8_t *, size_t) -> size_t { return 0; }, nullptr};
  for (size_t made : {0, 9}) {
    broken = sounds[made].Sound;
    broken.data = nullptr;
    broken.source = &image;
    EXPECT_EQ(-1, quendrel_player_start(&player, &broken, 256)) << sounds[made].Name << " of a bank image";
  }
  EXPECT_FALSE(quendrel_player_busy(&player, 0));
}

TEST(Player, PlaysQoaAcrossItsFramesAndLoopsOverTheirEdges) {
  // About two and a half QOA frames of 5120, mono and stereo: the samples
  // quendrel_decode gives at unity gain, loops whose ends fall on a
  // frame's edge, a slice's within it and beside them, and the sound
  // stepped to other rates.
  for (int channels = 1; channels <= 2; ++channels) {
    const TestEncodedSound made =
        EncodedSamples(RandomSamples(60 + channels, 12000, channels), channels, 8000, SOUND_CODEC_QOA, 3, 0, 0);
    const quendrel_sound sound = DescriptorOf(made.Sound, 0, 0);
    const std::string name = channels == 2 ? "stereo" : "mono";
    const std::vector<int16_t> frames = MonoFrames(sound);
    ASSERT_EQ(12000u, frames.size()) << name;
    std::vector<int16_t> expected = frames;
    expected.resize(frames.size() + 5, 0);
    EXPECT_EQ(expected, Play({{&sound, 256, 0, -1}}, 8000, (long)expected.size())) << name;
    const uint32_t starts[] = {0, 19, 5100, 5119, 5120, 5121, 5140, 10239};
    const uint32_t ends[] = {5120, 5121, 5141, 10240, 10260, 12000};
    for (uint32_t start : starts) {
      for (uint32_t end : ends) {
        if (end <= start) continue;
        const quendrel_sound looped = DescriptorOf(made.Sound, start, end);
        const std::vector<ReferenceVoice> voices = {{&looped, 256, 0, -1}};
        const long count = (long)end + 2 * (long)(end - start) + 20;
        EXPECT_EQ(ReferenceMix(voices, 8000, count), Play(voices, 8000, count))
            << name << " loop " << start << " to " << end;
      }
    }
    quendrel_sound other = sound;
    for (uint32_t rate : {11025u, 3000u}) {
      other.rate = rate;
      const std::vector<ReferenceVoice> voices = {{&other, 256, 0, -1}};
      EXPECT_EQ(ReferenceMix(voices, 8000, 33000), Play(voices, 8000, 33000, 64)) << name << " at " << rate << " Hz";
    }
  }
}

TEST(Player, PlaysQoaOnlyWhereQuendrelPlayerQoaIsDefined) {
  // Built without the macro, the player refuses a QOA sound and plays the
  // others as the tests' player does.
  std::vector<PlayerSound> sounds = Sounds(500, 8000);
  for (const PlayerSound &p : sounds) {
    std::vector<int16_t> without(520, 0x5A5A);
    const int voice = PlayWithoutQoa(&p.Sound, 8000, without.data(), without.size());
    if (p.Sound.codec == QUENDREL_QOA) {
      EXPECT_EQ(-1, voice) << p.Name;
      EXPECT_EQ(std::vector<int16_t>(520, 0x5A5A), without) << p.Name;
    } else {
      EXPECT_EQ(0, voice) << p.Name;
      EXPECT_EQ(Play({{&p.Sound, 256, 0, -1}}, 8000, 520), without) << p.Name;
    }
  }
}

TEST(Player, SetGainTakesEffectAtTheNextSample) {
  std::vector<PlayerSound> sounds = Sounds(200, 8000);
  const std::vector<int16_t> frames = MonoFrames(sounds[3].Sound);
  quendrel_player player;
  quendrel_player_init(&player, 8000);
  int voice = quendrel_player_start(&player, &sounds[3].Sound, 256);
  for (size_t i = 0; i < frames.size(); ++i) {
    const uint16_t gain = (uint16_t)(i < 50 ? 256 : i < 100 ? 128 : 512);
    if (i == 50 || i == 100) quendrel_player_set_gain(&player, voice, gain);
    int32_t expected = (int32_t)frames[i] * gain >> 8;
    expected = expected > 32767 ? 32767 : expected < -32768 ? -32768 : expected;
    ASSERT_EQ(expected, quendrel_player_next(&player)) << "frame " << i;
  }
}

}  // namespace
