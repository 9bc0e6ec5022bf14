#include "helper_pool.h"

#include <mutex>
#include <new>
#include <thread>

struct PoolHelper {
  std::thread Thread;
  std::condition_variable Wake;   // told when given a loan or stopped
  HelperLoan *Loan = nullptr;     // the loan given, until the helper begins it
  bool Stop = false;              // ends the thread once it is parked
  PoolHelper *NextInPool = nullptr;
  PoolHelper *NextParked = nullptr;
  PoolHelper *NextLent = nullptr;  // in the loan's list
};

namespace {

// Every list is linked through the helpers themselves, so that lending
// allocates nothing.
struct HelperPool {
  std::mutex Lock;
  std::condition_variable FirstParked;  // told when a new thread has parked
  PoolHelper *All = nullptr;
  PoolHelper *Parked = nullptr;
  unsigned Threads = 0;
  unsigned ParkedCount = 0;
  unsigned Starting = 0;  // started, not yet parked
  bool Closed = false;    // the process is ending: nothing more is lent

  // At the process's end: each thread stopped once parked, and joined, so
  // that none is left running (or still starting) when the process goes.
  ~HelperPool() {
    std::unique_lock<std::mutex> hold(Lock);
    Closed = true;
    PoolHelper *all = All;
    All = nullptr;
    Parked = nullptr;
    for (PoolHelper *helper = all; helper; helper = helper->NextInPool) {
      helper->Stop = true;
      helper->Wake.notify_one();
    }
    hold.unlock();
    while (all) {
      PoolHelper *next = all->NextInPool;
      all->Thread.join();
      delete all;
      all = next;
    }
  }
};

HelperPool &Pool() {
  static HelperPool pool;
  return pool;
}

void Park(HelperPool &pool, PoolHelper *helper) {
  helper->NextParked = pool.Parked;
  pool.Parked = helper;
  ++pool.ParkedCount;
}

// A helper's life: parked until given a loan, whose task it runs once, then
// parked again; it ends when stopped while parked.
void Serve(PoolHelper *self) {
  HelperPool &pool = Pool();
  std::unique_lock<std::mutex> hold(pool.Lock);
  --pool.Starting;
  if (!pool.Closed) Park(pool, self);
  pool.FirstParked.notify_all();
  for (;;) {
    while (!self->Loan && !self->Stop) self->Wake.wait(hold);
    if (!self->Loan) return;
    HelperLoan *loan = self->Loan;
    self->Loan = nullptr;
    hold.unlock();
    (*loan->Task)();
    hold.lock();
    // Parked before the caller hears, so that its next run finds it.
    if (!self->Stop) Park(pool, self);
    if (--loan->Running == 0) loan->Done.notify_all();
  }
}

}  // namespace

unsigned LendHelpers(HelperLoan *loan, unsigned helpers, const std::function<void()> &task) {
  loan->Task = &task;
  loan->Lent = nullptr;
  loan->Running = 0;
  if (helpers == 0) return 0;
  HelperPool &pool = Pool();
  std::unique_lock<std::mutex> hold(pool.Lock);
  if (pool.Closed) return 0;
  if (pool.ParkedCount < helpers) {
    const unsigned missing = helpers - pool.ParkedCount;
    for (unsigned t = 0; t < missing; ++t) {
      PoolHelper *helper = new (std::nothrow) PoolHelper;
      if (!helper) break;
      ++pool.Starting;
      try {
        helper->Thread = std::thread(Serve, helper);
      } catch (...) {
        --pool.Starting;
        delete helper;
        break;  // fewer helpers: the others take the rest
      }
      helper->NextInPool = pool.All;
      pool.All = helper;
      ++pool.Threads;
    }
    // A thread is lent only once it has parked.
    while (pool.ParkedCount < helpers && pool.Starting > 0) pool.FirstParked.wait(hold);
  }
  while (loan->Running < helpers && pool.Parked) {
    PoolHelper *helper = pool.Parked;
    pool.Parked = helper->NextParked;
    --pool.ParkedCount;
    helper->Loan = loan;
    helper->NextLent = loan->Lent;
    loan->Lent = helper;
    ++loan->Running;
    helper->Wake.notify_one();
  }
  return loan->Running;
}

void EndLoan(HelperLoan *loan) {
  if (!loan->Lent) return;
  HelperPool &pool = Pool();
  std::unique_lock<std::mutex> hold(pool.Lock);
  // A helper that has not woken yet would find nothing left to do.
  for (PoolHelper *helper = loan->Lent; helper; helper = helper->NextLent) {
    if (helper->Loan != loan) continue;
    helper->Loan = nullptr;
    Park(pool, helper);
    --loan->Running;
  }
  while (loan->Running > 0) loan->Done.wait(hold);
  loan->Lent = nullptr;
}

void TrimHelpers(unsigned keep) {
  HelperPool &pool = Pool();
  std::unique_lock<std::mutex> hold(pool.Lock);
  PoolHelper *stopped = nullptr;
  while (pool.Threads > keep && pool.Parked) {
    PoolHelper *helper = pool.Parked;
    pool.Parked = helper->NextParked;
    --pool.ParkedCount;
    PoolHelper **link = &pool.All;
    while (*link != helper) link = &(*link)->NextInPool;
    *link = helper->NextInPool;
    --pool.Threads;
    helper->Stop = true;
    helper->Wake.notify_one();
    helper->NextInPool = stopped;
    stopped = helper;
  }
  hold.unlock();
  while (stopped) {
    PoolHelper *next = stopped->NextInPool;
    stopped->Thread.join();
    delete stopped;
    stopped = next;
  }
}

unsigned PoolThreads() {
  HelperPool &pool = Pool();
  std::lock_guard<std::mutex> hold(pool.Lock);
  return pool.Threads;
}
