#include "parallel_work.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The threads the budget was made for, and the helpers spare now: the
// threads less the callers' own and the helpers at work.
std::mutex gBudgetLock;
unsigned gThreads = 0;  // 0 until first asked
unsigned gSpare = 0;

unsigned ProcessorThreads() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors ? processors : 1;
}

// The budget, made at the first use. Called with the lock held.
void MakeBudget() {
  if (gThreads) return;
  gThreads = ProcessorThreads();
  gSpare = gThreads - 1;
}

}  // namespace

unsigned WorkThreads() {
  std::lock_guard<std::mutex> hold(gBudgetLock);
  MakeBudget();
  return gThreads;
}

void SetWorkThreads(unsigned threads) {
  std::lock_guard<std::mutex> hold(gBudgetLock);
  gThreads = threads ? threads : ProcessorThreads();
  gSpare = gThreads - 1;
}

unsigned TakeThreads(unsigned wanted) {
  std::lock_guard<std::mutex> hold(gBudgetLock);
  MakeBudget();
  const unsigned taken = wanted < gSpare ? wanted : gSpare;
  gSpare -= taken;
  return taken;
}

void GiveBackThreads(unsigned count) {
  std::lock_guard<std::mutex> hold(gBudgetLock);
  gSpare += count;
}

void RunPieces(size_t count, const std::function<void(size_t piece)> &work) {
  if (count == 0) return;
  std::atomic<size_t> next(0);
  auto take = [&]() {
    for (size_t piece = next++; piece < count; piece = next++) work(piece);
  };
  // No more helpers than pieces that another thread could take.
  const size_t others = count - 1;
  unsigned helpers = TakeThreads(others < 256 ? (unsigned)others : 256u);
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (unsigned t = 0; t < helpers; ++t) {
    try {
      threads.emplace_back(take);
    } catch (...) {
      break;  // fewer helpers: the others take the rest
    }
  }
  GiveBackThreads(helpers - (unsigned)threads.size());
  take();
  for (std::thread &thread : threads) thread.join();
  GiveBackThreads((unsigned)threads.size());
}
