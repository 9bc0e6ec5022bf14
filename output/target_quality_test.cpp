// The live Quality's measure: each figure MeasureSectionQuality's as the
// options change (the converted section kept while only the encoding
// changes), what the figure does not depend on left out of its key, and the
// worker: its figure, a newer ask that wins over an older one, waiting or
// running, and a worker stopped while it measures.
#include "target_quality_worker.h"

#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "made_sounds.h"
#include "parallel_work.h"
#include "test_sound.h"

namespace {

// frames of made music in a 16-bit stereo mix at rate, a little quiet lead
// at each end for the trim.
struct MusicMix {
  // Mix is built on this vector's data, so leave the vector its size and contents while a measure
  // may read Mix.
  std::vector<int16_t> Samples;
  SoundData Mix;
  MusicMix(size_t frames, unsigned rate) : Samples(MakeSound(MADE_MUSIC, frames, 2, rate)) {
    // i counts samples, not frames: 600 samples are 300 stereo frames, set from the front and from
    // the back at once. A value of 3 is about -81 dBFS, well under the -50 of the trim in
    // Settings. The second condition keeps a shorter mix within its bounds.
    for (size_t i = 0; i < 2 * 300 && i < Samples.size(); ++i) Samples[i] = Samples[Samples.size() - 1 - i] = 3;
    Mix = TestSoundOver(16, 2, (int)frames, (BYTE *)Samples.data(), rate);
  }
};

// Options not passed, such as the sign, dither and effort, stay 0 from the memset. A trim is at
// -50 dBFS, and a rate of 0 keeps the mix's.
TargetSettings Settings(SoundCodec codec, int bits, unsigned rate, int trim, int normalize) {
  TargetSettings settings;
  memset(&settings, 0, sizeof settings);
  settings.TrimGiven = trim;
  settings.TrimDb = trim ? -50 : 0;
  settings.Normalize = normalize;
  settings.Rate = rate;
  settings.Encoding.Codec = codec;
  settings.Encoding.Bits = bits;
  settings.Encoding.Block = IMA_ADPCM_DEFAULT_BLOCK;
  return settings;
}

// The reference that the cached and the worker's figures are held against: it is given neither
// cache nor worker, so nothing kept from an earlier step can reach it.
double Measured(const SoundData *mix, size_t first, size_t last, const TargetSettings &settings) {
  double snr = 0;
  char error[ERROR_TEXT_CAPACITY];
  EXPECT_TRUE(MeasureSectionQuality(mix, first, last, &settings, &snr, error)) << error;
  return snr;
}

// One cache goes through all the steps, so a converted section kept when it should have been
// dropped would show as a wrong figure. The first four steps share a conversion and the next two
// another; each of the last five needs its own. The last returns to the first step's conversion,
// but the cache holds only one at a time, so it is converted again: 7 conversions for 11 measures.
TEST(TargetQuality, EachFigureOfAChangingChoiceIsTheWholeMeasures) {
  MusicMix music(3 * 44100, 44100);
  // Starts and ends a few frames inside the mix, so that a measure of the whole mix instead of the
  // section would not pass unseen.
  const size_t first = 5, last = 3 * 44100 - 10;
  // In the order a user might go: codecs at one conversion (kept), then
  // the rate, the trim and the level, then back.
  const TargetSettings steps[] = {
      Settings(SOUND_CODEC_PCM, 8, 0, 0, 0),         Settings(SOUND_CODEC_IMA_ADPCM, 8, 0, 0, 0),
      Settings(SOUND_CODEC_QOA, 8, 0, 0, 0),         Settings(SOUND_CODEC_ULAW, 8, 0, 0, 0),
      Settings(SOUND_CODEC_ULAW, 8, 22050, 0, 0),    Settings(SOUND_CODEC_QOA, 8, 22050, 0, 0),
      Settings(SOUND_CODEC_QOA, 8, 22050, 1, 0),     Settings(SOUND_CODEC_QOA, 8, 22050, 1, 1),
      Settings(SOUND_CODEC_IMA_ADPCM, 8, 8000, 1, 1), Settings(SOUND_CODEC_PCM, 8, 0, 0, 1),
      Settings(SOUND_CODEC_PCM, 8, 0, 0, 0),
  };
  TargetQualityCache cache;
  InitTargetQualityCache(&cache);
  for (const TargetSettings &settings : steps) {
    const TargetQualityKey key = QualityKeyOf(&music.Mix, first, last, &settings);
    double snr = 0;
    char error[ERROR_TEXT_CAPACITY];
    ASSERT_TRUE(MeasureTargetQuality(&cache, &key, &settings, nullptr, &snr, error)) << error;
    // Compared exactly, with no tolerance: keeping the converted section must not alter the figure
    // in its last bit.
    EXPECT_EQ(Measured(&music.Mix, first, last, settings), snr) << settings.Encoding.Codec << " " << settings.Rate;
  }
  FreeTargetQualityCache(&cache);
}

TEST(TargetQuality, TheKeyHoldsWhatTheFigureDependsOn) {
  MusicMix music(1000, 8000);
  TargetSettings base = Settings(SOUND_CODEC_PCM, 16, 0, 0, 0);
  const TargetQualityKey key = QualityKeyOf(&music.Mix, 0, 999, &base);
  // Same tells whether the key must stay equal after the change. Make is a plain function pointer,
  // which a lambda converts to only while it captures nothing.
  struct Change {
    const char *What;
    void (*Make)(TargetSettings *);
    bool Same;
  } changes[] = {
      {"sign", [](TargetSettings *s) { s->Encoding.Signed = 1; }, true},
      {"dither at 16 bits", [](TargetSettings *s) { s->Encoding.Dither = 1; }, true},
      {"block of PCM", [](TargetSettings *s) { s->Encoding.Block = 512; }, true},
      {"trim's level without a trim", [](TargetSettings *s) { s->TrimDb = -30; }, true},
      {"bits", [](TargetSettings *s) { s->Encoding.Bits = 8; }, false},
      {"dither at 8 bits", [](TargetSettings *s) { s->Encoding.Bits = 8, s->Encoding.Dither = 1; }, false},
      {"codec", [](TargetSettings *s) { s->Encoding.Codec = SOUND_CODEC_QOA; }, false},
      {"rate", [](TargetSettings *s) { s->Rate = 4000; }, false},
      {"trim", [](TargetSettings *s) { s->TrimGiven = 1; }, false},
      {"normalise", [](TargetSettings *s) { s->Normalize = 1; }, false},
  };
  for (const Change &change : changes) {
    // Each change is made on a fresh copy of base, so that the changes do not add up.
    TargetSettings changed = base;
    change.Make(&changed);
    const TargetQualityKey other = QualityKeyOf(&music.Mix, 0, 999, &changed);
    EXPECT_EQ(change.Same, SameQualityKey(&key, &other) != 0) << change.What;
  }
  TargetSettings ima = Settings(SOUND_CODEC_IMA_ADPCM, 8, 0, 0, 0), imaDefault = ima;
  imaDefault.Encoding.Block = 0;
  const TargetQualityKey a = QualityKeyOf(&music.Mix, 0, 999, &ima), b = QualityKeyOf(&music.Mix, 0, 999, &imaDefault);
  EXPECT_TRUE(SameQualityKey(&a, &b)) << "block 0 is the default block";
  const TargetQualityKey section = QualityKeyOf(&music.Mix, 1, 999, &base);
  EXPECT_FALSE(SameQualityKey(&key, &section));
}

// What the worker told, as the dialog hears it.
struct Heard {
  // Guards Generations: Notify may run on the worker's thread while the test reads the list.
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<unsigned> Generations;
  // Static, so that it can be handed over as a plain function; the Heard to write to comes back as
  // context. The generation is added under the lock before waiters are woken, so that they find it
  // when they look.
  static void Notify(void *context, unsigned generation) {
    Heard *heard = (Heard *)context;
    std::lock_guard<std::mutex> hold(heard->Lock);
    heard->Generations.push_back(generation);
    heard->Changed.notify_all();
  }
  // Looks once and returns at once, unlike WaitFor, which makes it fit for a polling loop.
  bool Told(unsigned generation) {
    std::lock_guard<std::mutex> hold(Lock);
    for (unsigned g : Generations)
      if (g == generation) return true;
    return false;
  }
  // Waits for generation (with a deadline that only a hung worker meets).
  bool WaitFor(unsigned generation) {
    std::unique_lock<std::mutex> hold(Lock);
    // The list is looked at before the wait begins, so a generation told earlier is not missed.
    // The lock is released while waiting, which lets Notify in. False means that 60 seconds went
    // by.
    return Changed.wait_for(hold, std::chrono::seconds(60), [&] {
      for (unsigned g : Generations)
        if (g == generation) return true;
      return false;
    });
  }
};

TEST(TargetQualityWorker, ItsFigureIsTheWholeMeasureAndIsKeptForItsOptions) {
  MusicMix music(2 * 22050, 22050);
  const TargetSettings settings = Settings(SOUND_CODEC_QOA, 8, 8000, 1, 1);
  const TargetQualityKey key = QualityKeyOf(&music.Mix, 0, 2 * 22050 - 1, &settings);
  Heard heard;
  TargetQualityWorker *worker = StartTargetQualityWorker(Heard::Notify, &heard);
  ASSERT_NE(nullptr, worker);
  double snr = 0;
  unsigned generation = 0;
  // 0 means that the figure is not known yet and generation says which result to wait for; 1, as
  // further down, means that it is in the double already and nothing need be waited for.
  ASSERT_EQ(0, AskTargetQuality(worker, &key, &settings, &snr, &generation));
  ASSERT_NE(0u, generation);
  ASSERT_TRUE(heard.WaitFor(generation));
  char error[ERROR_TEXT_CAPACITY];
  ASSERT_EQ(1, TargetQualityResult(worker, generation, &snr, error)) << error;
  EXPECT_EQ(Measured(&music.Mix, 0, 2 * 22050 - 1, settings), snr);
  // -1 is the answer for a generation that was not asked for, distinct from the 1 of a figure that
  // is there.
  EXPECT_EQ(-1, TargetQualityResult(worker, generation + 1, &snr, error));
  // Asked again, and with a new name's or sign's settings: known at once.
  TargetSettings signedPcm = settings;
  signedPcm.Encoding.Signed = 1;
  double again = 0;
  // The key is the one asked before and the settings differ in Signed alone, which no key holds,
  // so the kept figure must answer.
  EXPECT_EQ(1, AskTargetQuality(worker, &key, &signedPcm, &again, &generation));
  EXPECT_EQ(snr, again);
  StopTargetQualityWorker(worker);
}

// Only the u-law figure is asked for. The others are at the same rate, trim and level, so the same
// converted section serves them all, and each must turn up without an ask.
TEST(TargetQualityWorker, OnceItsFigureIsThereTheOtherCodecsAreMeasuredAhead) {
  MusicMix music(3 * 22050, 22050);
  const size_t last = 3 * 22050 - 1;
  const TargetSettings asked = Settings(SOUND_CODEC_ULAW, 8, 16000, 1, 1);
  const TargetQualityKey key = QualityKeyOf(&music.Mix, 0, last, &asked);
  Heard heard;
  TargetQualityWorker *worker = StartTargetQualityWorker(Heard::Notify, &heard);
  ASSERT_NE(nullptr, worker);
  double snr = 0;
  unsigned generation = 0;
  ASSERT_EQ(0, AskTargetQuality(worker, &key, &asked, &snr, &generation));
  ASSERT_TRUE(heard.WaitFor(generation));
  const struct {
    SoundCodec Codec;
    int Bits;
  } others[] = {{SOUND_CODEC_IMA_ADPCM, 8}, {SOUND_CODEC_QOA, 8}, {SOUND_CODEC_PCM, 8}, {SOUND_CODEC_PCM, 16}};
  for (const auto &other : others) {
    const TargetSettings settings = Settings(other.Codec, other.Bits, 16000, 1, 1);
    const TargetQualityKey otherKey = QualityKeyOf(&music.Mix, 0, last, &settings);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polled, because a figure measured ahead sends no notice to wait for. Each codec gets its own
    // 60 seconds.
    while (!TargetQualityKnown(worker, &otherKey, &snr) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Looked up again, since the loop also ends at the deadline, with no figure.
    ASSERT_TRUE(TargetQualityKnown(worker, &otherKey, &snr)) << other.Codec;
    EXPECT_EQ(Measured(&music.Mix, 0, last, settings), snr) << other.Codec;
    double asKnown = 0;
    EXPECT_EQ(1, AskTargetQuality(worker, &otherKey, &settings, &asKnown, &generation)) << other.Codec;
  }
  // Stopped before the list is read: the count below takes no lock and relies on no further
  // Notify.
  StopTargetQualityWorker(worker);
  // Measured ahead, none was told.
  EXPECT_EQ(1u, heard.Generations.size());
}

TEST(TargetQualityWorker, ANewerAskWinsOverAnOlderOneWaitingOrRunning) {
  MusicMix music(60 * 8000, 8000);
  const size_t last = 60 * 8000 - 1;
  const TargetSettings older = Settings(SOUND_CODEC_IMA_ADPCM, 8, 0, 0, 0);
  const TargetSettings newer = Settings(SOUND_CODEC_ULAW, 8, 0, 0, 0);
  const TargetQualityKey olderKey = QualityKeyOf(&music.Mix, 0, last, &older);
  const TargetQualityKey newerKey = QualityKeyOf(&music.Mix, 0, last, &newer);
  Heard heard;
  TargetQualityWorker *worker = StartTargetQualityWorker(Heard::Notify, &heard);
  ASSERT_NE(nullptr, worker);
  double snr = 0;
  unsigned first = 0, second = 0;
  // Waiting: the older never starts.
  HoldTargetQualityWorker(worker, 1);
  // The worker is held, so both asks are in before it can start on either; once let go it must
  // take the second.
  ASSERT_EQ(0, AskTargetQuality(worker, &olderKey, &older, &snr, &first));
  ASSERT_EQ(0, AskTargetQuality(worker, &newerKey, &newer, &snr, &second));
  EXPECT_NE(first, second);
  HoldTargetQualityWorker(worker, 0);
  ASSERT_TRUE(heard.WaitFor(second));
  char error[ERROR_TEXT_CAPACITY];
  ASSERT_EQ(1, TargetQualityResult(worker, second, &snr, error)) << error;
  EXPECT_EQ(Measured(&music.Mix, 0, last, newer), snr);
  const unsigned won = second;
  // Running: a measure on one thread, long enough to be caught running,
  // stopped by the newer ask.
  SetWorkThreads(1);
  // The trim makes this another conversion than the two asks above, so figures already measured,
  // asked for or ahead, cannot answer it and the ask must return 0. The quick settings below have
  // the trim for the same reason.
  const TargetSettings slow = Settings(SOUND_CODEC_QOA, 8, 0, 1, 0);
  const TargetQualityKey slowKey = QualityKeyOf(&music.Mix, 0, last, &slow);
  ASSERT_EQ(0, AskTargetQuality(worker, &slowKey, &slow, &snr, &first));
  while (TargetQualityMeasuring(worker) != first && !heard.Told(first)) std::this_thread::yield();
  // A measure that has ended cannot be stopped by the next ask, so the test would prove nothing;
  // it fails here instead.
  ASSERT_FALSE(heard.Told(first)) << "the measure ended before it was seen running";
  const TargetSettings quick = Settings(SOUND_CODEC_PCM, 8, 0, 1, 0);
  const TargetQualityKey quickKey = QualityKeyOf(&music.Mix, 0, last, &quick);
  ASSERT_EQ(0, AskTargetQuality(worker, &quickKey, &quick, &snr, &second));
  ASSERT_TRUE(heard.WaitFor(second));
  ASSERT_EQ(1, TargetQualityResult(worker, second, &snr, error)) << error;
  EXPECT_EQ(Measured(&music.Mix, 0, last, quick), snr);
  {
    // The worker still runs at this point, so the list is read under its lock.
    std::lock_guard<std::mutex> hold(heard.Lock);
    // The exact list, in order: neither the older ask that waited nor the slow one that ran may
    // appear in it.
    EXPECT_EQ(std::vector<unsigned>({won, second}), heard.Generations) << "the stopped one is not told";
  }
  SetWorkThreads(0);
  StopTargetQualityWorker(worker);
}

TEST(TargetQualityWorker, StoppedWhileItMeasuresOrWaitsOrIdle) {
  MusicMix music(60 * 8000, 8000);
  const TargetSettings slow = Settings(SOUND_CODEC_QOA, 8, 0, 0, 1);
  const TargetQualityKey key = QualityKeyOf(&music.Mix, 0, 60 * 8000 - 1, &slow);
  SetWorkThreads(1);
  // 0 stops the worker in the middle of a measure, 1 while an ask waits behind a hold, and 2 when
  // nothing was asked. Each pass has a Heard and a worker of its own.
  for (int when = 0; when < 3; ++when) {
    Heard heard;
    TargetQualityWorker *worker = StartTargetQualityWorker(Heard::Notify, &heard);
    ASSERT_NE(nullptr, worker);
    double snr = 0;
    unsigned generation = 0;
    // Held before the ask, or the worker could start measuring and the pass would repeat case 0.
    if (when == 1) HoldTargetQualityWorker(worker, 1);
    if (when < 2) {
      ASSERT_EQ(0, AskTargetQuality(worker, &key, &slow, &snr, &generation));
    }
    // Spins until the measure is seen running. The look at Told keeps it from spinning forever if
    // the measure ends first; the check on the empty list then fails.
    if (when == 0) {
      while (TargetQualityMeasuring(worker) != generation && !heard.Told(generation)) std::this_thread::yield();
    }
    // Must come back with a hold still on and a long measure under way, and before heard, which
    // the worker's notices write to, goes out of scope.
    StopTargetQualityWorker(worker);
    std::lock_guard<std::mutex> hold(heard.Lock);
    EXPECT_TRUE(heard.Generations.empty()) << when;
  }
  SetWorkThreads(0);
}

}  // namespace
