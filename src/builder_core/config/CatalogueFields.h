// Reading the fields of one designer catalogue resource: length-prefixed
// texts and 16-bit numbers, taken from a copy of the resource's bytes and
// never read beyond them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class CatalogueFields {
 public:
  explicit CatalogueFields(std::vector<UInt8> bytes) : bytes_(std::move(bytes)) {}

  // The next text into `dest` (NUL-ended, or length-prefixed when
  // `pascal`) of at most `size` - 1 characters. A text that does not fit,
  // or that runs past the resource's end, is reported once and stored
  // empty; every later field of the resource then reads empty.
  void Text(char* dest, size_t size, bool pascal = false);
  // The next text of any length (up to 255), as a string.
  std::string AnyText();
  short Short();

  bool Failed() const { return failed_; }

 private:
  void Fail(const std::string& text);
  std::vector<UInt8> bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

// Reports a configuration text too long for its place: the message
// offers only the exit button, and is logged.
void ReportCatalogueTextTooLong(const std::string& text);

// A copy of a resource's bytes (empty for a null handle).
std::vector<UInt8> ResourceBytes(Handle h);
