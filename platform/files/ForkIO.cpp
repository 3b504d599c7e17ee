// The table of open files. Each refNum owns one host descriptor; the write
// lock is an open-file-description lock, which conflicts between two
// openings even inside one process and goes away with the descriptor.
#include "platform/files/ForkIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>

#include "platform/files/FileResolve.h"

using namespace files_detail;

namespace {

// Opens files under positive reference numbers and reads, writes and sizes them through the host
// descriptors behind those numbers. FSpOpenDF resolves, opens, locks and identifies a file before
// entering it in the table; later calls find the entry through Lookup, and FSClose removes it. The
// mark is the descriptor's own offset, so the table does not store it. A mutex guards the table
// but is not held during reads and writes.
struct OpenFile {
  int fd = -1;
  bool writable = false;
  uint64_t device = 0;
  uint64_t inode = 0;
};

struct Table {
  std::mutex mu;
  std::map<SInt16, OpenFile> files;
  SInt16 next = 1;
};

Table& T() {
  static Table table;
  return table;
}

bool Lookup(SInt16 refNum, OpenFile* file) {
  std::lock_guard lock(T().mu);
  auto it = T().files.find(refNum);
  if (it == T().files.end()) return false;
  *file = it->second;
  return true;
}

// Locks the whole file: exclusive writers take a write lock, shared
// writers a read lock, so shared openings live together and exclude an
// exclusive one. False when another opening holds a conflicting lock; a
// file system without such locks is opened unlocked.
bool LockForWriting(int fd, bool shared) {
  // Start and length stay zero, which covers the file to its end however far it grows; an
  // open-file-description lock also requires l_pid to be 0.
  struct flock fl = {};
  fl.l_type = shared ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
  return errno != EAGAIN && errno != EACCES;
}

}  // namespace

namespace files_detail {

// Compares device and inode, so a file opened through another hard link is found too, whether for
// reading or writing.
bool IsFileOpen(uint64_t device, uint64_t inode) {
  std::lock_guard lock(T().mu);
  for (const auto& [ref, file] : T().files) {
    if (file.device == device && file.inode == inode) return true;
  }
  return false;
}

}  // namespace files_detail

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
  if (permission < fsCurPerm || permission > fsRdWrShPerm) return paramErr;
  Target t;
  OSErr err = ResolveExisting(*spec, &t);
  if (err != noErr) return err;
  if (t.isFolder) return notAFileErr;
  const bool wantWrite = permission != fsRdPerm;
  int fd = OpenRegularFile(t.path, wantWrite ? O_RDWR : O_RDONLY, &err);
  bool writable = wantWrite;
  // Only fsCurPerm may settle for less, and only when permission or a read-only disk stood in the
  // way.
  if (fd < 0 && permission == fsCurPerm && (err == permErr || err == wPrErr)) {
    fd = OpenRegularFile(t.path, O_RDONLY, &err);
    writable = false;
  }
  if (fd < 0) return err;
  // fsRdPerm takes no lock, so a reader can open a file that a writer holds. fsCurPerm asks for
  // the exclusive lock.
  if (writable && !LockForWriting(fd, permission == fsRdWrShPerm)) {
    if (permission != fsCurPerm) {
      ::close(fd);
      return opWrErr;
    }
    // The descriptor is still open for writing; this flag is what makes FSWrite and SetEOF refuse.
    writable = false;  // someone writes it: read only, as asked for "whatever is allowed"
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    err = ErrnoToOSErr(errno);
    ::close(fd);
    return err;
  }
  std::lock_guard lock(T().mu);
  Table& table = T();
  // With fewer than 32767 entries, some number from 1 to 32767 is free, so the search below ends.
  if (table.files.size() >= static_cast<size_t>(SHRT_MAX)) {
    ::close(fd);
    return tmfoErr;
  }
  while (table.files.count(table.next)) table.next = table.next == SHRT_MAX ? 1 : table.next + 1;
  const SInt16 ref = table.next;
  // Moving past the number just given delays its reuse after a close, so a stale refNum tends to
  // get rfNumErr rather than another file.
  table.next = table.next == SHRT_MAX ? 1 : table.next + 1;
  table.files[ref] = {fd, writable, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  *refNum = ref;
  return noErr;
}

OSErr HOpenDF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16* refNum) {
  FSSpec spec;
  const OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
  return err != noErr ? err : FSpOpenDF(&spec, permission, refNum);
}

OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer) {
  OpenFile f;
  if (!Lookup(refNum, &f)) return rfNumErr;
  if (*count < 0) return paramErr;
  SInt32 done = 0;
  while (done < *count) {
    const ssize_t n = ::read(f.fd, static_cast<char*>(buffer) + done, static_cast<size_t>(*count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *count = done;
      return ErrnoToOSErr(errno);
    }
    if (n == 0) break;
    done += static_cast<SInt32>(n);
  }
  // Asking for 100 bytes with 40 left gives a count of 40 and eofErr; asking for 0 gives noErr
  // even at the end.
  const bool short_read = done < *count;
  *count = done;
  return short_read ? eofErr : noErr;
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer) {
  OpenFile f;
  if (!Lookup(refNum, &f)) return rfNumErr;
  if (*count < 0) return paramErr;
  if (!f.writable) {
    *count = 0;
    return wrPermErr;
  }
  const off_t mark = ::lseek(f.fd, 0, SEEK_CUR);
  // Checked before any byte goes out, since marks must fit 32 bits: a mark of 2147483600 plus 100
  // bytes passes 2147483647, so nothing is written.
  if (mark < 0 || mark + static_cast<off_t>(*count) > INT32_MAX) {
    *count = 0;
    return dskFulErr;
  }
  SInt32 done = 0;
  while (done < *count) {
    const ssize_t n = ::write(f.fd, static_cast<const char*>(buffer) + done, static_cast<size_t>(*count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *count = done;
      return n < 0 ? ErrnoToOSErr(errno) : static_cast<OSErr>(ioErr);
    }
    done += static_cast<SInt32>(n);
  }
  *count = done;
  return noErr;
}

OSErr GetEOF(SInt16 refNum, SInt32* logEOF) {
  OpenFile f;
  if (!Lookup(refNum, &f)) return rfNumErr;
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return ErrnoToOSErr(errno);
  if (st.st_size > INT32_MAX) return ioErr;
  *logEOF = static_cast<SInt32>(st.st_size);
  return noErr;
}

OSErr SetEOF(SInt16 refNum, SInt32 logEOF) {
  OpenFile f;
  if (!Lookup(refNum, &f)) return rfNumErr;
  if (logEOF < 0) return paramErr;
  if (!f.writable) return wrPermErr;
  if (::ftruncate(f.fd, logEOF) != 0) return ErrnoToOSErr(errno);
  // ftruncate leaves the mark alone, and a write from beyond the new end would leave a gap of
  // zeros.
  if (::lseek(f.fd, 0, SEEK_CUR) > logEOF) ::lseek(f.fd, logEOF, SEEK_SET);
  return noErr;
}

OSErr GetFPos(SInt16 refNum, SInt32* filePos) {
  OpenFile f;
  if (!Lookup(refNum, &f)) return rfNumErr;
  const off_t mark = ::lseek(f.fd, 0, SEEK_CUR);
  if (mark < 0) return ErrnoToOSErr(errno);
  if (mark > INT32_MAX) return ioErr;
  *filePos = static_cast<SInt32>(mark);
  return noErr;
}

OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff) {
  OpenFile f;
  if (!Lookup(refNum, &f)) return rfNumErr;
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return ErrnoToOSErr(errno);
  const int64_t mark = ::lseek(f.fd, 0, SEEK_CUR);
  int64_t target;
  switch (posMode) {
    case fsAtMark: target = mark; break;
    case fsFromStart: target = posOff; break;
    // An offset of -20 in a 100-byte file gives 80. The sum is 64-bit, so it does not wrap before
    // the range checks.
    case fsFromLEOF: target = static_cast<int64_t>(st.st_size) + posOff; break;
    case fsFromMark: target = mark + posOff; break;
    default: return paramErr;
  }
  if (target < 0) return posErr;
  if (target > st.st_size) {
    ::lseek(f.fd, st.st_size, SEEK_SET);
    return eofErr;
  }
  if (::lseek(f.fd, static_cast<off_t>(target), SEEK_SET) < 0) return ErrnoToOSErr(errno);
  return noErr;
}

OSErr FSFlushFork(SInt16 refNum) {
  OpenFile f;
  if (!Lookup(refNum, &f)) return rfNumErr;
  if (::fsync(f.fd) != 0 && errno != EINVAL) return ErrnoToOSErr(errno);
  return noErr;
}

OSErr FSClose(SInt16 refNum) {
  int fd;
  {
    std::lock_guard lock(T().mu);
    auto it = T().files.find(refNum);
    if (it == T().files.end()) return rfNumErr;
    fd = it->second.fd;
    T().files.erase(it);
  }
  // The entry is already gone, so the refNum is invalid even when close fails. EINTR is not
  // retried: Linux has released the descriptor by then, and its number may belong to another open
  // file.
  if (::close(fd) != 0 && errno != EINTR) return ErrnoToOSErr(errno);
  return noErr;
}
