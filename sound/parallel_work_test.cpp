/*
 * Runs real helper threads through RunPieces and RunOrderedPieces, then checks which threads did
 * the work, how many worked at once and what they wrote. The budget and the pool belong to the
 * whole process, so each fixture test sets its own thread count first and the teardown restores
 * the default. Exact helper counts rest on pieces that sleep: each lent helper then has time to
 * take one before the run is drained.
 */
#include "parallel_work.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "helper_pool.h"

namespace {

// Pieces that last long enough for every helper to take some.
void Linger() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

// The threads that ran pieces of one run, beside the caller.
std::set<std::thread::id> HelpersOfRun(size_t count) {
  std::mutex lock;
  std::set<std::thread::id> seen;
  RunPieces(count, [&](size_t) {
    // Sleeps before taking the lock; under it the pieces would run one at a time.
    Linger();
    std::lock_guard<std::mutex> hold(lock);
    seen.insert(std::this_thread::get_id());
  });
  // The caller takes pieces too, so its id goes and the size left is the number of helpers.
  seen.erase(std::this_thread::get_id());
  return seen;
}

// Counts the threads at work at once, and the most there were.
struct Crowd {
  std::atomic<unsigned> Now{0};
  std::atomic<unsigned> Most{0};
  void Enter() {
    const unsigned now = ++Now;
    unsigned most = Most.load();
    // A failed exchange reloads most, so the loop ends once this count is stored or a higher one
    // is there: with now 3 and most 2, another thread storing 4 ends it.
    while (now > most && !Most.compare_exchange_weak(most, now)) {
    }
  }
  void Leave() { --Now; }
};

class ParallelWorkTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has left the test body early, so no budget leaks into the next test.
  void TearDown() override { SetWorkThreads(0); }
};

TEST_F(ParallelWorkTest, HelpersAreTheSameThreadsFromOneRunToTheNext) {
  SetWorkThreads(4);
  // A value a thread keeps for itself: set by the first run's threads, seen
  // again by the second's only where they are the same threads.
  static thread_local int ranBefore = 0;
  std::atomic<unsigned> firstRunHelpers(0), secondRunStrangers(0), secondRunHelpers(0);
  const std::thread::id caller = std::this_thread::get_id();
  RunPieces(24, [&](size_t) {
    Linger();
    // The flag is set just after this check, so a helper counts once however many pieces it takes.
    if (std::this_thread::get_id() != caller && !ranBefore) ++firstRunHelpers;
    ranBefore = 1;
  });
  EXPECT_EQ(firstRunHelpers.load(), 3u);
  RunPieces(24, [&](size_t) {
    Linger();
    if (std::this_thread::get_id() == caller) return;
    ++secondRunHelpers;
    if (!ranBefore) ++secondRunStrangers;
  });
  // Without a helper in the second run, finding no strangers would prove nothing.
  EXPECT_GT(secondRunHelpers.load(), 0u);
  EXPECT_EQ(secondRunStrangers.load(), 0u);
  EXPECT_EQ(PoolThreads(), 3u);
}

TEST_F(ParallelWorkTest, NestedRunsFinishWithinTheBudget) {
  for (unsigned threads : {1u, 2u, 4u}) {
    SetWorkThreads(threads);
    Crowd crowd;
    // The first 64 cells belong to the inner plain runs, the last 64 to the ordered ones: outer 2,
    // inner 3 writes cells 19 and 83.
    std::vector<int> cells(8 * 8 * 2, 0);
    RunPieces(8, [&](size_t outer) {
      RunPieces(8, [&](size_t inner) {
        crowd.Enter();
        Linger();
        cells[outer * 8 + inner] += 1;
        crowd.Leave();
      });
      // An ordered run inside a piece: its helpers come from the same budget.
      std::vector<size_t> made(3);
      RunOrderedPieces(
          8, 3,
          [&](size_t inner, unsigned slot) {
            crowd.Enter();
            made[slot] = inner;
            crowd.Leave();
          },
          [&](size_t inner, unsigned slot) {
            // Adds 1 only if the slot still holds this piece's number; a slot made again too early
            // leaves the cell at 0.
            cells[64 + outer * 8 + inner] += made[slot] == inner;
            return 1;
          });
    });
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i], 1) << "threads " << threads << ", cell " << i;
    // A nested run's caller is already one of the counted threads, so nesting must not raise the
    // peak.
    EXPECT_LE(crowd.Most.load(), threads);
    EXPECT_LE(PoolThreads(), threads - 1);
  }
}

TEST_F(ParallelWorkTest, ThreadsTakenByACallerAreNotLentToRuns) {
  SetWorkThreads(4);
  EXPECT_FALSE(HelpersOfRun(24).empty());  // the pool has threads parked
  // Takes the whole spare budget, 4 less the caller, so the next run gets no helper though threads
  // are parked.
  ASSERT_EQ(TakeThreads(3), 3u);
  EXPECT_TRUE(HelpersOfRun(24).empty());
  GiveBackThreads(2);
  EXPECT_EQ(HelpersOfRun(24).size(), 2u);
  GiveBackThreads(1);
  EXPECT_EQ(HelpersOfRun(24).size(), 3u);
}

TEST_F(ParallelWorkTest, SetWorkThreadsWhileIdleResizesThePool) {
  SetWorkThreads(6);
  EXPECT_EQ(HelpersOfRun(40).size(), 5u);
  EXPECT_EQ(PoolThreads(), 5u);
  SetWorkThreads(2);
  // Read with no run in between, so SetWorkThreads itself must have shrunk the pool.
  EXPECT_EQ(PoolThreads(), 1u);
  EXPECT_EQ(HelpersOfRun(40).size(), 1u);
  SetWorkThreads(1);
  EXPECT_EQ(PoolThreads(), 0u);
  EXPECT_TRUE(HelpersOfRun(40).empty());
  SetWorkThreads(3);
  EXPECT_EQ(HelpersOfRun(40).size(), 2u);
}

TEST_F(ParallelWorkTest, CallersOnManyThreadsShareTheHelpers) {
  SetWorkThreads(4);
  Crowd crowd;
  std::vector<std::vector<int>> cells(3, std::vector<int>(200 * 16, 0));
  std::vector<std::thread> callers;
  for (size_t c = 0; c < cells.size(); ++c) {
    // The index is captured by value because the loop changes it while the threads run; the rest
    // outlives them through the joins below.
    callers.emplace_back([&, c]() {
      for (size_t run = 0; run < 200; ++run)
        RunPieces(16, [&](size_t piece) {
          crowd.Enter();
          cells[c][run * 16 + piece] += 1;
          crowd.Leave();
        });
    });
  }
  for (std::thread &caller : callers) caller.join();
  for (const std::vector<int> &of : cells)
    for (int cell : of) ASSERT_EQ(cell, 1);
  // The callers' own threads are not in the budget, the helpers are.
  EXPECT_LE(crowd.Most.load(), 3u + 3u);
  EXPECT_LE(PoolThreads(), 3u);
}

TEST_F(ParallelWorkTest, OrderedPiecesArePutInOrderAndStopWhenPutRefuses) {
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    SetWorkThreads(threads);
    // One slot leaves no room for a helper, so the caller makes and puts in turn.
    for (unsigned slots : {1u, 2u, 5u}) {
      std::vector<size_t> made(slots);
      std::vector<size_t> put;
      EXPECT_EQ(RunOrderedPieces(
                    50, slots, [&](size_t piece, unsigned slot) { made[slot] = piece; },
                    [&](size_t piece, unsigned slot) {
                      EXPECT_EQ(slot, piece % slots);
                      EXPECT_EQ(made[slot], piece);
                      // Needs no lock, since put runs only on the calling thread.
                      put.push_back(piece);
                      return 1;
                    }),
                1);
      ASSERT_EQ(put.size(), 50u);
      for (size_t i = 0; i < put.size(); ++i) EXPECT_EQ(put[i], i);
      put.clear();
      EXPECT_EQ(RunOrderedPieces(
                    50, slots, [&](size_t, unsigned) {},
                    [&](size_t piece, unsigned) {
                      put.push_back(piece);
                      // Piece 20 is recorded before it is refused, so 0 to 20 makes 21 entries.
                      return piece < 20 ? 1 : 0;
                    }),
                0);
      EXPECT_EQ(put.size(), 21u) << "threads " << threads << ", slots " << slots;
    }
  }
}

// The process ends with its helpers parked: they are stopped and joined,
// and the exit is a clean one.
TEST(ParallelWorkExitTest, TheProcessEndsCleanlyWithHelpersParked) {
  // This style runs the child as a fresh start of the test program, not as a bare fork of a
  // process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Code 7 needs three helpers in the pool at exit, so neither a plain 0 nor the 1 of a wrong
  // count passes.
  EXPECT_EXIT(
      {
        SetWorkThreads(4);
        HelpersOfRun(24);
        exit(PoolThreads() == 3 ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
