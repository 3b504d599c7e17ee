// Opening files the program was handed by name: only regular files (a
// link is followed to one), and never blocking, so a pipe, a device or a
// socket by that name is refused at once instead of holding the process
// in open() or waking a device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/FileResolve.h"

namespace files_detail {

OSErr CheckRegularFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return ErrnoToOSErr(errno);
  return S_ISREG(st.st_mode) ? OSErr{noErr} : OSErr{notAFileErr};
}

int OpenRegularFile(const std::string& path, int flags, OSErr* err) {
  // Looked at before the open, so a device is never opened at all.
  *err = CheckRegularFile(path);
  if (*err != noErr) return -1;
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A pipe put in the file's place since: no reader gives ENXIO.
    *err = errno == ENXIO || errno == ENODEV ? OSErr{notAFileErr} : ErrnoToOSErr(errno);
    return -1;
  }
  // What was opened is what counts: the name may have changed hands
  // between the look and the open.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *err = notAFileErr;
    ::close(fd);
    return -1;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

}  // namespace files_detail
