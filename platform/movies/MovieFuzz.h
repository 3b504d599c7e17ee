// The movie reader over arbitrary bytes, for damage tests and fuzzing: a
// libFuzzer target calls FuzzMovieReader from LLVMFuzzerTestOneInput.
#pragma once

#include <cstddef>
#include <cstdint>

// How far the reader got, for tests that check the damage reaches past
// the first checks.
struct MovieFuzzReport {
  bool opened = false;
  int framesShown = 0;  // steps that ended with a frame to show and no error
  size_t soundFrames = 0;
};

// Opens `data` as a movie file and, when it opens, decodes and renders its
// frames forward and back and reads its sound. Always 0; a fault shows
// as a crash or a sanitizer report.
int FuzzMovieReader(const uint8_t* data, size_t size, MovieFuzzReport* report = nullptr);
