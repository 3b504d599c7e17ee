// The movie reader: the input as a movie file, its frames decoded and
// drawn forward and back and its sound read from two places.
#include <cstdio>
#include <cstdlib>

#include "platform/movies/MovieFuzz.h"

namespace {

// What the reader may do at most with one input (see MovieFuzz.cpp).
constexpr int kMostFramesShown = 49 + 7;
constexpr size_t kMostSoundFrames = 2 * 8000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MovieFuzzReport report;
  FuzzMovieReader(data, size, &report);
  if (report.framesShown > kMostFramesShown || report.soundFrames > kMostSoundFrames) {
    fprintf(stderr, "movie: the reader went past its bounds (%d frames, %zu sound frames)\n", report.framesShown,
            report.soundFrames);
    abort();
  }
  return 0;
}
