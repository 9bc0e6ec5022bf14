/*
 * Lists the separately built versions of the IMA ADPCM search and encodes with a chosen one. The
 * same two flags decide which builds are listed and how the program's own is named, so the two
 * functions have to change together. Encoding goes through the reference's block layout and
 * padding, which leaves the channel search as the only part that differs between builds.
 */
#include "ima_adpcm_search_builds.h"

#include "ima_adpcm_reference.h"
#include "ima_adpcm_search_build.h"

// The entry points of the search's other builds (convert/CMakeLists.txt).
namespace ima_adpcm_search_default_clone {
// Declared by hand, so the parameters must stay those of the SearchChannel pointer; the namespace
// keeps this function apart from the others of its name.
void ImaAdpcmSearchChannel(const int16_t *own, size_t count, int channels, int channel, ImaAdpcmEffort effort,
                           uint8_t *out, ImaAdpcmSearchScratch *scratch);
}
namespace ima_adpcm_search_plain {
void ImaAdpcmSearchChannel(const int16_t *own, size_t count, int channels, int channel, ImaAdpcmEffort effort,
                           uint8_t *out, ImaAdpcmSearchScratch *scratch);
}

std::vector<ImaAdpcmSearchBuild> ImaAdpcmOtherSearchBuilds() {
  std::vector<ImaAdpcmSearchBuild> builds;
  if (kImaAdpcmSearchHasClones) {
    builds.push_back({"the opening's default clone (SSE2: processors without AVX2)",
                      ima_adpcm_search_default_clone::ImaAdpcmSearchChannel});
  }
  if (kImaAdpcmSearchInLanes)
    builds.push_back({"the plain search (the 32-bit Windows build's)", ima_adpcm_search_plain::ImaAdpcmSearchChannel});
  return builds;
}

const char *ImaAdpcmProgramSearchName() {
#if defined(__x86_64__) && defined(__GNUC__)
  // The processor is asked at run time, through a builtin that the surrounding condition limits to
  // compilers that define __GNUC__ on x86-64.
  if (kImaAdpcmSearchHasClones)
    return __builtin_cpu_supports("avx2") ? "the program's: the opening's AVX2 clone"
                                          : "the program's: the opening's default clone (no AVX2 here)";
#endif
  return kImaAdpcmSearchInLanes ? "the program's: in lanes" : "the program's: the plain search";
}

void ImaAdpcmEncodeWithBuild(const ImaAdpcmSearchBuild &build, const int16_t *samples, size_t frames, int channels,
                             int blockBytes, ImaAdpcmEffort effort, uint8_t *out) {
  // One scratch serves every channel of every block, as the searches run one after another.
  ImaAdpcmSearchScratch scratch;
  ImaAdpcmEncodeBlocksWith(samples, frames, channels, blockBytes,
                           [&](const int16_t *own, size_t count, int stride, int channel, uint8_t *block) {
                             build.SearchChannel(own, count, stride, channel, effort, block, &scratch);
                           },
                           out);
}
