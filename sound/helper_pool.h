// The helper threads of the process, kept parked from one run of pieces to
// the next: a thread costs about a millisecond to start under Wine (13 ms
// for a round of 14), and a job of many short runs paid it for each. A
// thread is started only when no parked one is free, and counts as free only
// once it has started and parked, so that no thread is ever left starting
// when the caller returns (under Wine 8 a process that ends while one of its
// threads is still starting is killed). The threads are stopped and joined
// when the process ends. How many helpers a run may have is the budget's
// business (parallel_work.cpp): the pool only lends them.
#ifndef QUENDREL_SOUND_HELPER_POOL_H
#define QUENDREL_SOUND_HELPER_POOL_H

#include <condition_variable>
#include <functional>

struct PoolHelper;

// One lending of helpers to a caller, on the caller's stack from
// LendHelpers to EndLoan.
struct HelperLoan {
  const std::function<void()> *Task = nullptr;  // what each helper runs once
  PoolHelper *Lent = nullptr;                   // the helpers given the task, a list
  unsigned Running = 0;                         // of them, those not yet done
  std::condition_variable Done;                 // told when Running falls to 0
};

// Gives task to up to helpers parked threads, starting threads where too
// few are parked; each runs it once. Returns how many were lent (fewer when
// a thread cannot be started).
unsigned LendHelpers(HelperLoan *loan, unsigned helpers, const std::function<void()> &task);

// Takes back the helpers that have not yet begun the task and waits for the
// others to finish it; then the loan may go.
void EndLoan(HelperLoan *loan);

// Stops and joins parked threads until at most keep are left (for a smaller
// budget); threads at work are left alone.
void TrimHelpers(unsigned keep);

// The threads the pool holds, parked or at work (for tests).
unsigned PoolThreads();

#endif
