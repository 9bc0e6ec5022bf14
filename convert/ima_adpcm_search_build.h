// How the IMA ADPCM encoder's search is built for this target (convert/
// only): whether its block's opening is built twice for the processor to
// choose between, and whether the search runs in vector lanes or path by
// path. The tests build the search again the other ways some processor runs
// it and hold every build to the same bytes (testing/ima_adpcm_search_builds.h),
// through these switches, which the program's own build leaves unset:
//   QUENDREL_SEARCH_NAMESPACE  the search's entry points in that namespace,
//                              so that the builds link into one test;
//   QUENDREL_SEARCH_NO_CLONES  the opening built once, for the compiler's
//                              default target (on x86-64, SSE2);
//   QUENDREL_SEARCH_PLAIN      the plain search, as without SSE2.
#ifndef QUENDREL_CONVERT_IMA_ADPCM_SEARCH_BUILD_H
#define QUENDREL_CONVERT_IMA_ADPCM_SEARCH_BUILD_H

// The opening's lanes built twice on x86-64 Linux, for the processors with
// AVX2 (four 64-bit lanes a vector, where SSE2 has two) and for the rest,
// the processor choosing at the start: the same integer arithmetic either
// way, a tenth less time on the benchmark's music.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(QUENDREL_SEARCH_NO_CLONES)
#define QUENDREL_SEARCH_CLONES __attribute__((target_clones("avx2", "default")))
inline constexpr bool kImaAdpcmSearchHasClones = true;
#elif defined(QUENDREL_SEARCH_NO_CLONES)
// Out of line as a clone is, so that the code is the default clone's.
#define QUENDREL_SEARCH_CLONES __attribute__((noinline))
inline constexpr bool kImaAdpcmSearchHasClones = false;
#else
#define QUENDREL_SEARCH_CLONES
inline constexpr bool kImaAdpcmSearchHasClones = false;
#endif

// Without SSE2 (the 32-bit Windows build) the compiler does the lanes one
// by one, and the plain search is the faster.
#if defined(__SSE2__) && !defined(QUENDREL_SEARCH_PLAIN)
inline constexpr bool kImaAdpcmSearchInLanes = true;
#else
inline constexpr bool kImaAdpcmSearchInLanes = false;
#endif

#endif
