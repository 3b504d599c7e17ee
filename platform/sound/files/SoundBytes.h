// Reading the bytes of sound files and sound resources: a source of bytes
// (a buffer or an open file) that never reads outside what it holds, and the
// big-endian fields of those formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Types.h"

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual UInt64 Size() const = 0;
  // Copies `count` bytes at `offset`; false, copying nothing, when any of
  // them lies past the end or the read fails.
  virtual bool ReadAt(UInt64 offset, void* to, size_t count) const = 0;
};

class BufferSource : public ByteSource {
 public:
  BufferSource(const void* bytes, size_t size) : bytes_(static_cast<const uint8_t*>(bytes)), size_(size) {}
  UInt64 Size() const override { return size_; }
  bool ReadAt(UInt64 offset, void* to, size_t count) const override;

 private:
  const uint8_t* bytes_;
  size_t size_;
};

// Reads through a file descriptor with pread, so threads may share it.
class FileSource : public ByteSource {
 public:
  FileSource(int fd, UInt64 size) : fd_(fd), size_(size) {}
  UInt64 Size() const override { return size_; }
  bool ReadAt(UInt64 offset, void* to, size_t count) const override;

 private:
  int fd_;
  UInt64 size_;
};

inline UInt16 BigU16(const uint8_t* p) { return static_cast<UInt16>((p[0] << 8) | p[1]); }
inline UInt32 BigU32(const uint8_t* p) {
  return (UInt32{p[0]} << 24) | (UInt32{p[1]} << 16) | (UInt32{p[2]} << 8) | p[3];
}

// The 80-bit extended float of AIFF sample rates; 0 for a value that is
// not a finite positive number (a NaN, an infinity, a denormal).
double Extended80ToDouble(const uint8_t* p);
