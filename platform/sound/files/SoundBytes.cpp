// Bounded reads from buffers and files, and the extended float of AIFF.
#include "platform/sound/files/SoundBytes.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

// Buffers and files share one rule: the range is checked by subtraction before anything is copied,
// so a huge offset or count cannot wrap round and pass.
bool BufferSource::ReadAt(UInt64 offset, void* to, size_t count) const {
  if (offset > size_ || count > size_ - offset) return false;
  if (count) std::memcpy(to, bytes_ + offset, count);
  return true;
}

bool FileSource::ReadAt(UInt64 offset, void* to, size_t count) const {
  if (offset > size_ || count > size_ - offset) return false;
  auto* out = static_cast<uint8_t*>(to);
  size_t done = 0;
  // pread may give fewer bytes than asked, so the loop goes on from what is done; 0 means the file
  // ended before size_.
  while (done < count) {
    ssize_t n = pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

double Extended80ToDouble(const uint8_t* p) {
  const int sign = p[0] & 0x80;
  const int exponent = ((p[0] & 0x7F) << 8) | p[1];
  UInt64 mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa = (mantissa << 8) | p[2 + i];
  if (sign || exponent == 0 || exponent == 0x7FFF || mantissa == 0) return 0;
  // The mantissa's top bit counts as one, hence the 63: for 44100 the exponent is 16398, giving
  // 44100 * 2^48 * 2^-48.
  double value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return std::isfinite(value) ? value : 0;
}
