// The file a document is written to: a temporary file beside the
// destination, renamed over it only when the whole document was written
// and flushed. Until then the destination is untouched; a failure or a
// discard removes the temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/Types.h"

class PdfOutput {
 public:
  PdfOutput() = default;
  ~PdfOutput();
  PdfOutput(const PdfOutput&) = delete;
  PdfOutput& operator=(const PdfOutput&) = delete;

  // Creates the temporary file for `destination` (a POSIX path). The
  // files' error code on failure.
  OSErr Open(const std::string& destination);
  // Appends bytes; false (and error() set) when they could not all be
  // written. After Discard, bytes are dropped and this succeeds.
  bool Write(const uint8_t* data, size_t length);
  // Flushes, closes and renames the file into place; on failure the
  // temporary file is removed and the destination left as it was.
  OSErr Commit();
  // Drops everything written; the destination is left as it was.
  void Discard();

  OSErr error() const { return error_; }
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& TemporaryPath() const { return tempPath_; }

 private:
  OSErr Fail(int hostErr);

  int fd_ = -1;
  std::string destination_;
  std::string tempPath_;
  int64_t written_ = 0;
  bool discarding_ = false;
  OSErr error_ = noErr;
};
