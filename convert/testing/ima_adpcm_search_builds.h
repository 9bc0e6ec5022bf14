// Tests only: the builds of the IMA ADPCM encoder's search that some
// processor runs besides the one the program runs here, so that the tests
// hold every build to the same bytes. Each is the search's own source built
// again (convert/CMakeLists.txt), its entry points in a namespace of its own:
//   - where the opening is built twice for the processor to choose (x86-64
//     Linux with gcc), its default clone, which processors without AVX2 run
//     and a machine with AVX2 never reaches through the program's search;
//   - where the search runs in vector lanes, the plain search, which the
//     32-bit Windows build runs (there it is the program's own, and left out).
#ifndef QUENDREL_CONVERT_TESTING_IMA_ADPCM_SEARCH_BUILDS_H
#define QUENDREL_CONVERT_TESTING_IMA_ADPCM_SEARCH_BUILDS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "ima_adpcm.h"
#include "ima_adpcm_search.h"

struct ImaAdpcmSearchBuild {
  const char *Name;  // what the build is and who runs it
  void (*SearchChannel)(const int16_t *own, size_t count, int channels, int channel, ImaAdpcmEffort effort,
                        uint8_t *out, ImaAdpcmSearchScratch *scratch);  // its ImaAdpcmSearchChannel
};

// The builds other than the program's, as above; none where the program's is
// the only one.
std::vector<ImaAdpcmSearchBuild> ImaAdpcmOtherSearchBuilds();

// What the program's search is here: the clone the processor chose, or its
// one build.
const char *ImaAdpcmProgramSearchName();

// ImaAdpcmEncodeWithEffort's bytes with that build's search, on the calling
// thread.
void ImaAdpcmEncodeWithBuild(const ImaAdpcmSearchBuild &build, const int16_t *samples, size_t frames, int channels,
                             int blockBytes, ImaAdpcmEffort effort, uint8_t *out);

#endif
