// The bytes of a movie file: a descriptor this layer opened on a regular
// file, or a copy in memory (a movie loaded into RAM, or bytes under test).
// Reads are positioned, so several readers share one source.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Types.h"

class MovieSource {
 public:
  virtual ~MovieSource() = default;
  // The length when the source was made.
  virtual int64_t Size() const = 0;
  // Reads up to `count` bytes at `offset`: the bytes read, 0 at the end,
  // -1 on an error.
  virtual int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t count) const = 0;
};

// Takes the descriptor (closed with the source); null when it is no
// regular file.
std::shared_ptr<const MovieSource> NewDescriptorMovieSource(int fd);
std::shared_ptr<const MovieSource> NewMemoryMovieSource(std::vector<uint8_t> bytes);

// The most a movie may hold in memory.
constexpr int64_t kMaxMovieBytesInRam = int64_t{1} << 30;

// A copy of the whole source in memory; memFullErr beyond
// kMaxMovieBytesInRam or when memory is short, ioErr when it cannot be read.
OSErr LoadMovieSourceIntoMemory(const MovieSource& source, std::shared_ptr<const MovieSource>* copy);
