// The temporary file of a document and its fault injection.
#include "platform/print/PdfOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/FileResolve.h"
#include "platform/print/PrintFaults.h"

namespace {

// The one fault in force, shared by every PdfOutput; setting another replaces it.
struct Fault {
  PrintFaultStep step = PrintFaultStep::kNone;
  int hostErr = 0;
  int64_t afterBytes = 0;
};
Fault g_fault;

// The host error the step is made to fail with, or 0.
int Injected(PrintFaultStep step) { return g_fault.step == step ? g_fault.hostErr : 0; }

// Purely textual: "/a/b.pdf" gives "/a", "/b.pdf" gives "/", and a bare "b.pdf" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void SetPrintOutputFault(PrintFaultStep step, int hostErr, int64_t afterBytes) {
  g_fault = Fault{step, hostErr, afterBytes};
}

void ClearPrintOutputFault() { g_fault = Fault{}; }

PdfOutput::~PdfOutput() { Discard(); }

OSErr PdfOutput::Fail(int hostErr) {
  error_ = files_detail::ErrnoToOSErr(hostErr);
  // A host error that maps to noErr must still stop Write and Commit, so it becomes ioErr.
  if (error_ == noErr) error_ = ioErr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  return error_;
}

OSErr PdfOutput::Open(const std::string& destination) {
  if (fd_ >= 0) return error_ = ioErr;
  destination_ = destination;
  written_ = 0;
  discarding_ = false;
  error_ = noErr;
  struct stat old {};
  const bool replacing = ::stat(destination.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return Fail(EISDIR);
  if (int err = Injected(PrintFaultStep::kCreate)) return Fail(err);
  // A name of our own in the destination's folder, so the final rename
  // stays on one file system and replaces the old file in one step.
  static unsigned counter = 0;
  const std::string folder = FolderOf(destination);
  // O_EXCL refuses a name already taken, and the counter moves on at each try, so only EEXIST is
  // worth another round.
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath_ = folder + "/.print-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
    fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    // Saves errno before other calls can change it. The path is cleared because no file was
    // created here, so Fail must not unlink whatever bears that name.
    const int err = errno;
    tempPath_.clear();
    return Fail(err);
  }
  // A replaced file keeps its permissions.
  if (replacing && ::fchmod(fd_, old.st_mode & 07777) != 0) return Fail(errno);
  return noErr;
}

bool PdfOutput::Write(const uint8_t* data, size_t length) {
  // Tested before error_, so a writer can run to its end after Discard even if an earlier write
  // failed.
  if (discarding_) return true;
  if (error_ != noErr || fd_ < 0) return false;
  size_t allowed = length;
  int injected = Injected(PrintFaultStep::kWrite);
  if (injected) {
    // With afterBytes 1000 and 900 bytes written, a block of 300 puts 100 in the file and then
    // fails; a block of 100 still passes whole.
    const int64_t room = g_fault.afterBytes - written_;
    if (room >= int64_t(length))
      injected = 0;
    else
      allowed = room > 0 ? size_t(room) : 0;
  }
  size_t done = 0;
  while (done < allowed) {
    const ssize_t n = ::write(fd_, data + done, allowed - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return false;
    }
    done += size_t(n);
    written_ += n;
  }
  if (injected) {
    Fail(injected);
    return false;
  }
  return true;
}

OSErr PdfOutput::Commit() {
  if (error_ != noErr) return error_;
  if (fd_ < 0) return error_ = ioErr;
  if (int err = Injected(PrintFaultStep::kSync)) return Fail(err);
  // Flushed before the rename, so the destination's name is not given to data still waiting to
  // reach the disk.
  if (::fsync(fd_) != 0) return Fail(errno);
  // fd_ is reset before the close, so Fail cannot close the same descriptor a second time.
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail(errno);
  if (int err = Injected(PrintFaultStep::kRename)) return Fail(err);
  if (::rename(tempPath_.c_str(), destination_.c_str()) != 0) return Fail(errno);
  // The temporary name is gone after the rename; clearing it leaves the destructor's Discard
  // nothing to unlink.
  tempPath_.clear();
  return noErr;
}

// Can be called repeatedly and after Commit; error_ is kept, and bytes are dropped until the next
// Open.
void PdfOutput::Discard() {
  discarding_ = true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}
