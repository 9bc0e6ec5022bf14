/*
 * Reads the words of a loop choice, turns the chosen loop into a range counted from the section's
 * first frame, then fits that range to the trim and the new rate. The steps after parsing rewrite
 * one SoundLoop in place, so they run in the order section, trim, rate, each taking the numbers
 * the one before left. A dropped loop is zeroed, and a later step answers it with LOOP_KEPT and an
 * empty text, so the caller has to hold on to an earlier warning.
 */
#include "sound_loop.h"

#include <stdio.h>
#include <string.h>

#include "resampler.h"

namespace {

// A frame number of digits only, up to the stop character.
int ParseFrame(const char *text, char stop, size_t *frame, const char **end) {
  unsigned long long n = 0;
  const char *p = text;
  if (*p < '0' || *p > '9') return 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (unsigned)(*p - '0');
    // Tested after each digit, so n cannot wrap however long the text is: 2147483647 passes,
    // 2147483648 does not.
    if (n > 0x7FFFFFFFull) return 0;
  }
  if (*p != stop) return 0;
  *frame = (size_t)n;
  *end = p;
  return 1;
}

LoopFate Drop(SoundLoop *loop, LoopFate fate) {
  loop->Start = 0;
  loop->End = 0;
  return fate;
}

}  // namespace

int ParseLoopChoice(const char *text, LoopChoice *choice) {
  if (strcmp(text, "section") == 0 || strcmp(text, "none") == 0) {
    choice->Mode = text[0] == 's' ? LOOP_SECTION : LOOP_NONE;
    choice->First = 0;
    choice->Last = 0;
    return 1;
  }
  size_t first = 0, last = 0;
  const char *colon = nullptr, *end = nullptr;
  // colon is set only when the first parse succeeds, so the order of these tests matters.
  if (!ParseFrame(text, ':', &first, &colon) || !ParseFrame(colon + 1, '\0', &last, &end) || first > last) return 0;
  choice->Mode = LOOP_FRAMES;
  choice->First = first;
  choice->Last = last;
  return 1;
}

LoopFate SectionLoop(const LoopChoice *choice, const SoundData *input, size_t first, size_t last, SoundLoop *loop,
                     char *text) {
  text[0] = '\0';
  // Cleared first, so that the early returns below leave no loop behind.
  Drop(loop, LOOP_KEPT);
  size_t loopFirst = 0, loopLast = 0;
  switch (choice->Mode) {
    case LOOP_NONE: return LOOP_KEPT;
    case LOOP_SECTION:
      if (last >= first) loop->End = last - first + 1;
      return LOOP_KEPT;
    case LOOP_FRAMES:
      loopFirst = choice->First;
      loopLast = choice->Last;
      break;
    default:
      if (!input->LoopFound) return LOOP_KEPT;
      if (!HasLoopWithinSound(input)) {
        snprintf(text, SOUND_LOOP_TEXT_CAPACITY,
                 "the file's loop of frames %lu to %lu runs past its last frame, %ld: the sound does not loop",
                 (unsigned long)input->LoopFirst, (unsigned long)input->LoopLast, (long)input->NumSamples - 1);
        return LOOP_PAST_END;
      }
      loopFirst = input->LoopFirst;
      loopLast = input->LoopLast;
      break;
  }
  // Past this test loopFirst - first cannot wrap below zero.
  if (last < first || loopFirst < first || loopLast > last) {
    snprintf(text, SOUND_LOOP_TEXT_CAPACITY,
             "the %s of frames %lu to %lu does not lie inside the section, frames %lu to %lu: the sound does not loop",
             choice->Mode == LOOP_FRAMES ? "loop" : "file's loop", (unsigned long)loopFirst,
             (unsigned long)loopLast, (unsigned long)first, (unsigned long)last);
    return LOOP_OUTSIDE;
  }
  loop->Start = loopFirst - first;
  loop->End = loopLast - first + 1;
  return LOOP_KEPT;
}

LoopFate TrimmedLoop(SoundLoop *loop, int whole, size_t keepFirst, size_t keepFrames, char *text) {
  text[0] = '\0';
  if (!IsLoop(*loop)) return LOOP_KEPT;
  // Clipping would give the same range but report LOOP_CUT: a section of 3000 frames trimmed by 10
  // is simply 0 to 2990 here, with no warning.
  if (whole) {
    loop->Start = 0;
    loop->End = keepFrames;
    return LOOP_KEPT;
  }
  const size_t keepEnd = keepFirst + keepFrames;
  if (loop->End <= keepFirst || loop->Start >= keepEnd) {
    snprintf(text, SOUND_LOOP_TEXT_CAPACITY, "the trim drops every frame of the loop: the sound does not loop");
    return Drop(loop, LOOP_TRIMMED_AWAY);
  }
  // Worked out before Start and End are overwritten below.
  const int cut = loop->Start < keepFirst || loop->End > keepEnd;
  // Clamped before the subtraction, as size_t would wrap: 1000 to 3000 with frames 1500 to 3499
  // kept becomes 0 to 1500.
  loop->Start = (loop->Start < keepFirst ? keepFirst : loop->Start) - keepFirst;
  loop->End = (loop->End > keepEnd ? keepEnd : loop->End) - keepFirst;
  if (!cut) return LOOP_KEPT;
  snprintf(text, SOUND_LOOP_TEXT_CAPACITY,
           "the trim drops some frames of the loop: frames %lu to %lu of the trimmed sound loop",
           (unsigned long)loop->Start, (unsigned long)loop->End - 1);
  return LOOP_CUT;
}

LoopFate RatedLoop(SoundLoop *loop, unsigned fromRate, unsigned toRate, char *text) {
  text[0] = '\0';
  if (!IsLoop(*loop) || toRate == 0 || toRate == fromRate) return LOOP_KEPT;
  // The exclusive end is scaled, not the last frame: 10 to 11 at doubled rate gives 20 to 22, two
  // frames for one.
  loop->Start = ResampledFrames(loop->Start, fromRate, toRate);
  loop->End = ResampledFrames(loop->End, fromRate, toRate);
  if (IsLoop(*loop)) return LOOP_KEPT;
  snprintf(text, SOUND_LOOP_TEXT_CAPACITY, "at %u Hz the loop holds no frame: the sound does not loop", toRate);
  return Drop(loop, LOOP_TOO_SHORT);
}
