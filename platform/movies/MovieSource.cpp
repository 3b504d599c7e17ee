// Descriptor and memory sources of movie bytes.
#include "platform/movies/MovieSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Reads through a descriptor it owns and closes. The size is the one given at creation, so if the
// file shrinks later, ReadAt returns 0 before Size() is reached. pread leaves the descriptor's own
// offset alone, so readers at different positions can share one source.
class DescriptorSource final : public MovieSource {
 public:
  DescriptorSource(int fd, int64_t size) : fd_(fd), size_(size) {}
  ~DescriptorSource() override { ::close(fd_); }
  DescriptorSource(const DescriptorSource&) = delete;
  DescriptorSource& operator=(const DescriptorSource&) = delete;

  int64_t Size() const override { return size_; }

  int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t count) const override {
    if (offset < 0 || count < 0) return -1;
    for (;;) {
      const ssize_t n = ::pread(fd_, buffer, static_cast<size_t>(count), static_cast<off_t>(offset));
      if (n >= 0) return n;
      // A signal that arrives before any byte is read is no failure: the same read is tried again.
      if (errno != EINTR) return -1;
    }
  }

 private:
  int fd_;
  int64_t size_;
};

class MemorySource final : public MovieSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }

  int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t count) const override {
    if (offset < 0 || count < 0) return -1;
    const auto size = static_cast<int64_t>(bytes_.size());
    if (offset >= size) return 0;
    // Clipped to what is left: with 10 bytes held, a read of 5 at offset 8 gives 2. Subtracting
    // from the size cannot overflow, as offset plus count could.
    const int64_t n = std::min(count, size - offset);
    std::memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(n));
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

// Takes over the descriptor whatever the outcome: a refused one is closed here, an accepted one by
// the source.
std::shared_ptr<const MovieSource> NewDescriptorMovieSource(int fd) {
  struct stat st{};
  // A pipe or a device could block the reader or never end.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::make_shared<DescriptorSource>(fd, static_cast<int64_t>(st.st_size));
}

std::shared_ptr<const MovieSource> NewMemoryMovieSource(std::vector<uint8_t> bytes) {
  return std::make_shared<MemorySource>(std::move(bytes));
}

OSErr LoadMovieSourceIntoMemory(const MovieSource& source, std::shared_ptr<const MovieSource>* copy) {
  const int64_t size = source.Size();
  if (size < 0) return ioErr;
  if (size > kMaxMovieBytesInRam) return memFullErr;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  int64_t done = 0;
  // A read may return less than was asked for, so each pass continues where the last one stopped.
  while (done < size) {
    const int64_t n = source.ReadAt(done, bytes.data() + done, size - done);
    if (n < 0) return ioErr;
    if (n == 0) break;  // the file got shorter: keep what there is
    done += n;
  }
  // If 1000 bytes were expected and 600 came, the copy's size is 600, with no zeros left at the
  // end.
  bytes.resize(static_cast<size_t>(done));
  *copy = NewMemoryMovieSource(std::move(bytes));
  return noErr;
}
