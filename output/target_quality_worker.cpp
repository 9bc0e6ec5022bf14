#include "target_quality_worker.h"

#include <stdio.h>
#include <string.h>

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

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
  TargetQualityFigures Figures;
  // The thread's own:
  TargetQualityCache Cache;
};

namespace {

void Work(TargetQualityWorker *worker) {
  std::unique_lock<std::mutex> hold(worker->Lock);
  for (;;) {
    while (!worker->Quit && !(worker->Waiting && !worker->Held)) worker->Changed.wait(hold);
    if (worker->Quit) return;
    const unsigned generation = worker->WaitingGeneration;
    const TargetQualityKey key = worker->WaitingKey;
    const TargetSettings settings = worker->WaitingSettings;
    worker->Waiting = 0;
    worker->Running = generation;
    worker->RunningKey = key;
    worker->Stop.store(0);
    hold.unlock();
    double snr = 0;
    char error[ERROR_TEXT_CAPACITY] = "";
    const int ok = MeasureTargetQuality(&worker->Cache, &key, &settings, &worker->Stop, &snr, error);
    hold.lock();
    worker->Running = 0;
    // A figure is kept for its options even when newer ones are wanted now.
    if (ok) KeepTargetQuality(&worker->Figures, &key, snr);
    if (worker->Stop.load()) continue;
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
    *generation = worker->Running;
    return 0;
  }
  if (worker->Waiting && SameQualityKey(&worker->WaitingKey, key)) {
    *generation = worker->WaitingGeneration;
    if (worker->Running) worker->Stop.store(1);
    return 0;
  }
  worker->WaitingGeneration = ++worker->LastGeneration;
  if (worker->WaitingGeneration == 0) worker->WaitingGeneration = ++worker->LastGeneration;
  worker->WaitingKey = *key;
  worker->WaitingSettings = *settings;
  worker->Waiting = 1;
  if (worker->Running) worker->Stop.store(1);
  worker->Changed.notify_all();
  *generation = worker->WaitingGeneration;
  return 0;
}

void CancelTargetQuality(TargetQualityWorker *worker) {
  std::lock_guard<std::mutex> hold(worker->Lock);
  worker->Waiting = 0;
  if (worker->Running) worker->Stop.store(1);
}

int TargetQualityResult(TargetQualityWorker *worker, unsigned generation, double *snr, char *error) {
  std::lock_guard<std::mutex> hold(worker->Lock);
  if (generation == 0 || worker->Ended != generation) return -1;
  *snr = worker->EndedSnr;
  snprintf(error, ERROR_TEXT_CAPACITY, "%s", worker->EndedError);
  return worker->EndedOk;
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
