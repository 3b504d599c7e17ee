// Fault injection for the PDF output, so tests can show that a document
// that cannot be written leaves no file behind and keeps the old one. A
// fault stays set until cleared.
#pragma once

#include <cstdint>

enum class PrintFaultStep {
  kNone,
  kCreate,  // creating the temporary file
  kWrite,   // writing the document, once `afterBytes` bytes are written
  kSync,    // flushing the finished file to the disk
  kRename,  // putting the finished file in place
};

// Makes `step` fail with the host error `hostErr` (an errno value).
void SetPrintOutputFault(PrintFaultStep step, int hostErr, int64_t afterBytes = 0);
void ClearPrintOutputFault();

// Sets a fault for the life of a scope.
class ScopedPrintOutputFault {
 public:
  ScopedPrintOutputFault(PrintFaultStep step, int hostErr, int64_t afterBytes = 0) {
    SetPrintOutputFault(step, hostErr, afterBytes);
  }
  ~ScopedPrintOutputFault() { ClearPrintOutputFault(); }
  ScopedPrintOutputFault(const ScopedPrintOutputFault&) = delete;
  ScopedPrintOutputFault& operator=(const ScopedPrintOutputFault&) = delete;
};
