#include "parallel_work.h"

#include "helper_pool.h"

#include <atomic>
#include <condition_variable>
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
  unsigned helpers;
  {
    std::lock_guard<std::mutex> hold(gBudgetLock);
    gThreads = threads ? threads : ProcessorThreads();
    gSpare = gThreads - 1;
    helpers = gSpare;
  }
  // No more threads kept than a run may now have.
  TrimHelpers(helpers);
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
  const std::function<void()> take = [&]() {
    for (size_t piece = next++; piece < count; piece = next++) work(piece);
  };
  // No more helpers than pieces that another thread could take.
  const size_t others = count - 1;
  const unsigned helpers = TakeThreads(others < 256 ? (unsigned)others : 256u);
  HelperLoan loan;
  const unsigned lent = LendHelpers(&loan, helpers, take);
  GiveBackThreads(helpers - lent);
  take();
  EndLoan(&loan);
  GiveBackThreads(lent);
}

int RunOrderedPieces(size_t count, unsigned slots, const std::function<void(size_t piece, unsigned slot)> &make,
                     const std::function<int(size_t piece, unsigned slot)> &put) {
  if (count == 0) return 1;
  if (slots == 0) slots = 1;
  std::mutex lock;
  std::condition_variable changed;
  size_t nextToMake = 0, nextToPut = 0;
  int stopped = 0;
  std::vector<char> made(slots, 0);
  // A helper makes the next piece whose slot is free, until none is left.
  const std::function<void()> help = [&]() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      while (!stopped && nextToMake < count && nextToMake >= nextToPut + slots) changed.wait(hold);
      if (stopped || nextToMake >= count) return;
      const size_t piece = nextToMake++;
      hold.unlock();
      make(piece, (unsigned)(piece % slots));
      hold.lock();
      made[piece % slots] = 1;
      changed.notify_all();
    }
  };
  const size_t others = count - 1 < slots - 1 ? count - 1 : slots - 1;
  const unsigned helpers = TakeThreads(others < 256 ? (unsigned)others : 256u);
  HelperLoan loan;
  const unsigned lent = LendHelpers(&loan, helpers, help);
  GiveBackThreads(helpers - lent);
  // The caller puts each piece once it is made, and makes one itself while
  // the next to put is not.
  std::unique_lock<std::mutex> hold(lock);
  while (nextToPut < count) {
    const unsigned slot = (unsigned)(nextToPut % slots);
    if (made[slot]) {
      made[slot] = 0;
      hold.unlock();
      const int ok = put(nextToPut, slot);
      hold.lock();
      ++nextToPut;
      if (!ok) stopped = 1;
      changed.notify_all();
      if (stopped) break;
    } else if (nextToMake < count && nextToMake < nextToPut + slots) {
      const size_t piece = nextToMake++;
      hold.unlock();
      make(piece, (unsigned)(piece % slots));
      hold.lock();
      made[piece % slots] = 1;
    } else {
      changed.wait(hold);
    }
  }
  hold.unlock();
  EndLoan(&loan);
  GiveBackThreads(lent);
  return !stopped;
}
