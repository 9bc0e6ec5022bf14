#include "target_quality_worker.h"

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "qoa.h"
#include "rate_encoding.h"

struct TargetQualityWorker {
  TargetQualityNotify Notify;
  void *Context;
  std::thread Thread;
  std::atomic<int> Stop;  // read by the measure that runs
  std::mutex Lock;
  std::condition_variable Changed;
  // Under Lock:
  int Quit;
  int Held;
  unsigned LastGeneration;      // of the last ask that started a measure
  int Waiting;                  // 1: WaitingKey is to be measured next
  unsigned WaitingGeneration;
  TargetQualityKey WaitingKey;
  TargetSettings WaitingSettings;
  unsigned Running;             // the generation that runs, 0 when none does
  TargetQualityKey RunningKey;
  unsigned Ended;               // the last generation to end, 0 before any
  int EndedOk;
  double EndedSnr;
  char EndedError[ERROR_TEXT_CAPACITY];
  unsigned Asked;               // the last generation an ask was given
  TargetQualityFigures Figures;
  int Guessing;                 // 1: GuessSettings' other encodings are still to be measured
  TargetSettings GuessSettings; // the settings of the last ask's measure that ended
  std::chrono::steady_clock::time_point GuessFrom;  // not measured ahead before, while changes may follow
  // The thread's own:
  TargetQualityCache Cache;
};

namespace {

// The encodings measured ahead, once the figure asked for is there and
// nothing waits, at the conversion kept: a change of the codec or of PCM's
// width then finds its figure known. Not before TARGET_QUALITY_GUESS_DELAY
// milliseconds have passed without an ask, so that a change that follows
// soon (a rate typed a digit at a time) does not wait for one.
constexpr int TARGET_QUALITY_GUESS_DELAY = 300;
const struct {
  SoundCodec Codec;
  int Bits;
} kGuesses[] = {{SOUND_CODEC_IMA_ADPCM, 4}, {SOUND_CODEC_QOA, 3}, {SOUND_CODEC_ULAW, 8},
                {SOUND_CODEC_PCM, 8},       {SOUND_CODEC_PCM, 16}};

// The next encoding to measure ahead, into key and settings: 0 when every
// one is known, or the conversion they would take is not kept. Under Lock.
int NextGuess(TargetQualityWorker *worker, TargetQualityKey *key, TargetSettings *settings) {
  if (!worker->Guessing || !worker->Cache.ConvertedKept) return 0;
  const TargetQualityKey &kept = worker->Cache.ConvertedFor;
  for (const auto &guess : kGuesses) {
    *settings = worker->GuessSettings;
    settings->Encoding.Codec = guess.Codec;
    settings->Encoding.Bits = guess.Bits;
    settings->Encoding.Dither = 0;
    *key = QualityKeyOf(kept.Mix, kept.First, kept.Last, settings);
    double snr = 0;
    if (SameQualityConversion(&kept, key) && !KnownTargetQuality(&worker->Figures, key, &snr)) return 1;
  }
  worker->Guessing = 0;
  return 0;
}

void Work(TargetQualityWorker *worker) {
  std::unique_lock<std::mutex> hold(worker->Lock);
  for (;;) {
    TargetQualityKey key;
    TargetSettings settings;
    for (;;) {
      if (worker->Quit || (!worker->Held && worker->Waiting)) break;
      if (!worker->Held && NextGuess(worker, &key, &settings)) {
        if (std::chrono::steady_clock::now() >= worker->GuessFrom) break;
        worker->Changed.wait_until(hold, worker->GuessFrom);
        continue;
      }
      worker->Changed.wait(hold);
    }
    if (worker->Quit) return;
    unsigned generation = 0;
    size_t stretch = 0;
    if (worker->Waiting) {
      generation = worker->WaitingGeneration;
      key = worker->WaitingKey;
      settings = worker->WaitingSettings;
      worker->Waiting = 0;
    } else {
      // Measured ahead; an ask of its options while it runs takes it.
      generation = ++worker->LastGeneration;
      if (generation == 0) generation = ++worker->LastGeneration;
      // In short stretches, so that an ask that stops it waits little.
      stretch = settings.Encoding.Codec == SOUND_CODEC_QOA ? QOA_RUN_FRAMES : RATE_ENCODING_PIECE_FRAMES;
    }
    worker->Running = generation;
    worker->RunningKey = key;
    worker->Stop.store(0);
    hold.unlock();
    double snr = 0;
    char error[ERROR_TEXT_CAPACITY] = "";
    const int ok = MeasureTargetQuality(&worker->Cache, &key, &settings, &worker->Stop, &snr, error, stretch);
    hold.lock();
    worker->Running = 0;
    // A figure is kept for its options even when newer ones are wanted now.
    if (ok) KeepTargetQuality(&worker->Figures, &key, snr);
    if (worker->Stop.load() || generation != worker->Asked) continue;
    if (ok) {
      worker->Guessing = 1;
      worker->GuessSettings = settings;
      worker->GuessFrom = std::chrono::steady_clock::now() + std::chrono::milliseconds(TARGET_QUALITY_GUESS_DELAY);
    }
    worker->Ended = generation;
    worker->EndedOk = ok;
    worker->EndedSnr = snr;
    snprintf(worker->EndedError, sizeof worker->EndedError, "%s", error);
    hold.unlock();
    worker->Notify(worker->Context, generation);
    hold.lock();
  }
}

}  // namespace

TargetQualityWorker *StartTargetQualityWorker(TargetQualityNotify notify, void *context) {
  TargetQualityWorker *worker = new (std::nothrow) TargetQualityWorker();
  if (!worker) return nullptr;
  worker->Notify = notify;
  worker->Context = context;
  worker->Stop.store(0);
  InitTargetQualityCache(&worker->Cache);
  try {
    worker->Thread = std::thread(Work, worker);
  } catch (...) {
    delete worker;
    return nullptr;
  }
  return worker;
}

void StopTargetQualityWorker(TargetQualityWorker *worker) {
  if (!worker) return;
  {
    std::lock_guard<std::mutex> hold(worker->Lock);
    worker->Quit = 1;
    worker->Stop.store(1);
  }
  worker->Changed.notify_all();
  worker->Thread.join();
  FreeTargetQualityCache(&worker->Cache);
  delete worker;
}

int AskTargetQuality(TargetQualityWorker *worker, const TargetQualityKey *key, const TargetSettings *settings,
                     double *snr, unsigned *generation) {
  std::lock_guard<std::mutex> hold(worker->Lock);
  if (KnownTargetQuality(&worker->Figures, key, snr)) {
    worker->Waiting = 0;
    if (worker->Running) worker->Stop.store(1);
    return 1;
  }
  if (worker->Running && !worker->Stop.load() && SameQualityKey(&worker->RunningKey, key)) {
    worker->Waiting = 0;
    *generation = worker->Asked = worker->Running;
    return 0;
  }
  if (worker->Waiting && SameQualityKey(&worker->WaitingKey, key)) {
    *generation = worker->Asked = worker->WaitingGeneration;
    if (worker->Running) worker->Stop.store(1);
    return 0;
  }
  worker->WaitingGeneration = ++worker->LastGeneration;
  if (worker->WaitingGeneration == 0) worker->WaitingGeneration = ++worker->LastGeneration;
  worker->WaitingKey = *key;
  worker->WaitingSettings = *settings;
  worker->Waiting = 1;
  worker->Guessing = 0;
  if (worker->Running) worker->Stop.store(1);
  worker->Changed.notify_all();
  *generation = worker->Asked = worker->WaitingGeneration;
  return 0;
}

void CancelTargetQuality(TargetQualityWorker *worker) {
  std::lock_guard<std::mutex> hold(worker->Lock);
  worker->Waiting = 0;
  worker->Guessing = 0;
  worker->Asked = 0;
  if (worker->Running) worker->Stop.store(1);
}

int TargetQualityResult(TargetQualityWorker *worker, unsigned generation, double *snr, char *error) {
  std::lock_guard<std::mutex> hold(worker->Lock);
  if (generation == 0 || worker->Ended != generation) return -1;
  *snr = worker->EndedSnr;
  snprintf(error, ERROR_TEXT_CAPACITY, "%s", worker->EndedError);
  return worker->EndedOk;
}

int TargetQualityKnown(TargetQualityWorker *worker, const TargetQualityKey *key, double *snr) {
  std::lock_guard<std::mutex> hold(worker->Lock);
  return KnownTargetQuality(&worker->Figures, key, snr);
}

void HoldTargetQualityWorker(TargetQualityWorker *worker, int hold) {
  {
    std::lock_guard<std::mutex> lock(worker->Lock);
    worker->Held = hold;
  }
  worker->Changed.notify_all();
}

unsigned TargetQualityMeasuring(TargetQualityWorker *worker) {
  std::lock_guard<std::mutex> hold(worker->Lock);
  return worker->Running;
}
