// Work split over the processors. A job is a count of pieces, each done on
// its own (it writes only its own part of the result), so that the result is
// the same whichever thread does which piece, and however many there are.
// The helper threads come from one budget for the whole process: a bank's
// sounds, each converted on a thread of its own, and the pieces of one sound
// share the processors rather than each taking them all. The helpers are
// threads kept parked from one job to the next (sound/helper_pool.h), so a
// job of many short runs does not pay a thread's start for each.
#ifndef QUENDREL_SOUND_PARALLEL_WORK_H
#define QUENDREL_SOUND_PARALLEL_WORK_H

#include <stddef.h>

#include <functional>

// Does work(piece) for every piece from 0 to count - 1, on the calling
// thread and on as many helper threads as the budget has spare (none when
// it has none, or a thread cannot be started). Returns once every piece is
// done.
void RunPieces(size_t count, const std::function<void(size_t piece)> &work);

// Makes count pieces on the calling thread and the helpers, at most slots
// of them ahead of the next to be put, and puts them in order on the calling
// thread: make(piece, slot) leaves its result in the caller's storage slot
// (slot < slots), put(piece, slot) takes it from there, and the slot is
// made again only after. put returns 0 to stop: no piece after it is put,
// and RunOrderedPieces returns 0; 1 once every piece is put.
int RunOrderedPieces(size_t count, unsigned slots, const std::function<void(size_t piece, unsigned slot)> &make,
                     const std::function<int(size_t piece, unsigned slot)> &put);

// The threads the process works on at most, the caller's included: one for
// each processor, or threads when SetWorkThreads gave a number.
unsigned WorkThreads();

// Sets the threads the process works on at most (0: one for each
// processor), and stops the kept helpers beyond the new budget. For tests
// that hold the results of any count alike; call it while no work runs.
void SetWorkThreads(unsigned threads);

// Takes up to wanted helper threads from the budget for a caller that runs
// threads of its own (the bank's), and returns how many it got, 0 when none
// is spare; each is given back with GiveBackThreads once its thread is done.
unsigned TakeThreads(unsigned wanted);
void GiveBackThreads(unsigned count);

#endif
