// The open resource files: opening, creating, writing back, closing, the
// chain and the current file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/files/Catalog.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceState.h"

namespace resources_detail {

namespace {

// Reference numbers of resource files come from their own range, so one is
// not mistaken for a data-fork reference number of the files service.
constexpr SInt16 kFirstResRefNum = 0x4000;

// Kept per thread, so a call on one thread does not overwrite the result another thread is about
// to read with ResError.
thread_local OSErr t_resErr = noErr;

// Callers must pass `errno` before another system call can change it. Codes without a case of
// their own become ioErr.
OSErr FromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return fnfErr;
    case EACCES:
    case EPERM:
      return permErr;
    case EROFS:
      return vLckdErr;
    case ENOSPC:
    case EDQUOT:
      return dskFulErr;
    case EMFILE:
    case ENFILE:
      return tmfoErr;
    case EISDIR:
      return notAFileErr;
    default:
      return ioErr;
  }
}

// One writer per resource file: a whole-file lock on the open file
// description, which conflicts between openings inside this process too.
// False when another opening holds it; a file system without such locks
// is left unlocked.
bool LockForWriting(int fd) {
  // Zeroed fields matter: start 0 with length 0 covers the file to its end however far it grows,
  // and open file description locks require `l_pid` to be 0.
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
  // Only these two codes mean that another opening holds a conflicting lock. Other failures count
  // as success, which lets a file system without such locks be written.
  return errno != EAGAIN && errno != EACCES;
}

OSErr ReadAll(int fd, std::vector<uint8_t>* bytes) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return notAFileErr;
  // Offsets in the layout are 32-bit; a larger file cannot be one.
  if (st.st_size > INT32_MAX) return mapReadErr;
  bytes->resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes->size()) {
    // Reads at an explicit offset, so the descriptor's own position is neither used nor moved. A
    // short read just continues from `done`.
    const ssize_t n = ::pread(fd, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FromErrno(errno);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes->resize(done);  // the file shrank while being read
  return noErr;
}

// Writes from the descriptor's current position, so it expects a freshly opened file. A short
// write continues with the rest, and success is reported only once fsync has succeeded.
OSErr WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FromErrno(errno);
    done += static_cast<size_t>(n);
  }
  return ::fsync(fd) == 0 ? OSErr{noErr} : FromErrno(errno);
}

// Extended attributes hold the Finder information: the replacement file
// takes the old one's, so type and creator survive a write.
OSErr CopyAttributes(int from, int to) {
  struct stat st;
  if (::fstat(from, &st) == 0) (void)::fchmod(to, st.st_mode & 07777);
  // Asked once with no buffer for the size, then again for the names. A file system without
  // attributes, or a file with none, is no error.
  const ssize_t listSize = ::flistxattr(from, nullptr, 0);
  if (listSize <= 0) return noErr;
  std::string names(static_cast<size_t>(listSize), '\0');
  const ssize_t got = ::flistxattr(from, names.data(), names.size());
  if (got < 0) return noErr;
  names.resize(static_cast<size_t>(got));
  // The list is names separated by zero bytes. For "user.a" and "user.b" the first name is read at
  // 0, and adding its 6 characters and the zero byte moves `at` to 7, where the second begins.
  for (size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
    // An attribute that cannot be read is skipped and does not stop the copy.
    if (size < 0) continue;
    std::string value(static_cast<size_t>(size), '\0');
    const ssize_t n = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (n < 0) continue;
    if (::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(n), 0) != 0 &&
        name.rfind("user.", 0) == 0) {
      return FromErrno(errno);  // only the system's own namespaces may be left behind
    }
  }
  return noErr;
}

// Writes `bytes` as the file's new content: a new file beside the old one,
// locked, synced and renamed over it; the old file stays whole on failure.
OSErr ReplaceContent(ResFile* f, const std::vector<uint8_t>& bytes) {
  // A short name of its own, so a file with the longest name still gets one.
  std::string temp = f->path.substr(0, f->path.rfind('/') + 1) + ".rsrc-XXXXXX";
  // The temporary file goes in the same directory, because rename cannot cross file systems: for
  // "/a/b/File" the template is "/a/b/.rsrc-XXXXXX".
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  OSErr err = CopyAttributes(f->fd, fd);
  if (err == noErr) err = WriteAll(fd, bytes);
  // The lock is taken before the rename, so the new file is already locked when it appears under
  // the real name. The lock on the old descriptor does not carry over, as it belongs to a
  // different file.
  if (err == noErr && !LockForWriting(fd)) err = opWrErr;
  if (err == noErr && ::rename(temp.c_str(), f->path.c_str()) != 0) err = FromErrno(errno);
  struct stat st = {};
  if (err == noErr) ::fstat(fd, &st);
  if (err != noErr) {
    ::unlink(temp.c_str());
    ::close(fd);
    return err;
  }
  ::close(f->fd);
  // The replacement is a different file with its own inode. Descriptor, device and inode must
  // change together, or FindOpen would no longer recognise the file as open.
  f->fd = fd;
  f->device = static_cast<uint64_t>(st.st_dev);
  f->inode = static_cast<uint64_t>(st.st_ino);
  return noErr;
}

// Numbers run from 0x4000 to 32767 and then start over, so a closed file's number is not reused at
// once. The loop tries all 16384 of them, skipping those still open; 0 means none is free, which
// OpenResFilePath reports as tmfoErr.
SInt16 NewRefNum() {
  State& s = S();
  for (int tries = 0; tries <= SHRT_MAX - kFirstResRefNum; ++tries) {
    if (s.nextRefNum < kFirstResRefNum) s.nextRefNum = kFirstResRefNum;
    const SInt16 ref = s.nextRefNum;
    s.nextRefNum = ref == SHRT_MAX ? kFirstResRefNum : static_cast<SInt16>(ref + 1);
    if (!FindFile(ref)) return ref;
  }
  return 0;
}

// Compares device and inode, not paths, so a file reached through another hard link is still
// found.
ResFile* FindOpen(uint64_t device, uint64_t inode) {
  for (auto& f : S().chain) {
    if (f->device == device && f->inode == inode) return f.get();
  }
  return nullptr;
}

// A second opening of a file open here: its reference number, after
// taking the write lock when writing is asked for and it was read only.
SInt16 Reopen(ResFile* f, bool wantWrite, SInt8 permission) {
  // Reading, or "whatever is allowed", is satisfied by the opening as it stands. The current file
  // is left alone here, unlike after a first opening.
  if (!wantWrite || permission == fsCurPerm) {
    SetResErr(noErr);
    return f->refNum;
  }
  // A second request to write is refused even within this process, which keeps to one writer per
  // file.
  if (f->writable) {
    SetResErr(opWrErr);
    return -1;
  }
  const int fd = ::open(f->path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    SetResErr(FromErrno(errno));
    return -1;
  }
  struct stat st;
  // The path may name another file by now. The inode check keeps the new descriptor from being
  // joined to a map read from a different file.
  if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_ino) != f->inode || !LockForWriting(fd)) {
    ::close(fd);
    SetResErr(opWrErr);
    return -1;
  }
  ::close(f->fd);
  f->fd = fd;
  f->writable = true;
  SetResErr(noErr);
  return f->refNum;
}

std::vector<uint8_t> EmptyMapFile() {
  std::vector<uint8_t> bytes;
  BuildResourceFile({}, 0, &bytes);
  return bytes;
}

}  // namespace

// The shared state, built on first use. Helpers such as FindFile and SearchOrder read it without
// locking, so their callers must hold `S().mu`, which the public calls take through Guard.
State& S() {
  static State state;
  return state;
}

OSErr SetResErr(OSErr err) {
  t_resErr = err;
  return err;
}

ResFile* FindFile(SInt16 refNum) {
  for (auto& f : S().chain) {
    if (f->refNum == refNum) return f.get();
  }
  return nullptr;
}

// Files are searched from the current one back to the earliest opened. With A, B and C opened in
// that order and B current, the result is B, A; C is left out. If no open file is current the list
// is empty.
std::vector<ResFile*> SearchOrder(bool currentOnly) {
  std::vector<ResFile*> order;
  State& s = S();
  size_t i = s.chain.size();
  while (i > 0 && s.chain[i - 1]->refNum != s.current) --i;
  for (; i > 0; --i) {
    order.push_back(s.chain[i - 1].get());
    if (currentOnly) break;
  }
  return order;
}

// A change is recorded either on the map (adding, removing, renaming) or on a single resource, so
// both places are checked.
bool FileChanged(const ResFile& f) {
  if (f.mapAttrs & mapChanged) return true;
  return std::any_of(f.resources.begin(), f.resources.end(),
                     [](const auto& r) { return (r->attrs & resChanged) != 0; });
}

// Rebuilds the complete file in memory from all its resources, then replaces the one on disk.
// Memory state is updated only after the replacement succeeded. A file marked mapReadOnly answers
// noErr and is not written.
OSErr WriteFile(ResFile* f) {
  if (!FileChanged(*f) || (f->mapAttrs & mapReadOnly)) return noErr;
  if (!f->writable) return wrPermErr;
  std::vector<ResourceToWrite> out;
  out.reserve(f->resources.size());
  for (const auto& r : f->resources) {
    ResourceToWrite w{r->type, r->id, r->hasName, r->name, r->attrs, nullptr, 0};
    // A changed resource is taken from its handle, provided the handle still has a block.
    // Otherwise the bytes last read or written are used, so edits made without ChangedResource do
    // not reach the file.
    if ((r->attrs & resChanged) && r->handle && *r->handle) {
      w.data = reinterpret_cast<const uint8_t*>(*r->handle);
      w.size = static_cast<size_t>(GetHandleSize(r->handle));
    } else if (r->onDisk) {
      // This points into `f->image`, which must therefore stay untouched until BuildResourceFile
      // has assembled the new bytes.
      w.data = f->image.data() + r->diskOffset;
      w.size = r->diskLength;
    }
    out.push_back(std::move(w));
  }
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> placed;
  OSErr err = BuildResourceFile(out, f->mapAttrs, &bytes, &placed);
  if (err == noErr) err = ReplaceContent(f, bytes);
  if (err != noErr) return err;  // the changes stay marked for a later try
  f->image = std::move(bytes);
  // `out` and `placed` follow the order of `f->resources`, so one index serves all three. The new
  // offsets refer to the image just stored and must be updated with it.
  for (size_t i = 0; i < f->resources.size(); ++i) {
    Resource& r = *f->resources[i];
    r.onDisk = true;
    r.diskOffset = placed[i];
    r.diskLength = static_cast<uint32_t>(out[i].size);
    r.attrs &= ~resChanged;
  }
  f->mapAttrs &= ~mapChanged;
  return noErr;
}

}  // namespace resources_detail

using namespace resources_detail;

OSErr ResError() { return t_resErr; }

// Makes the file the current one when it is newly opened. Returns -1 on failure, with the reason
// in ResError.
SInt16 OpenResFilePath(const char* path, SInt8 permission) {
  Guard g(S().mu);
  if (!path || !*path || permission < fsCurPerm || permission > fsRdWrShPerm) {
    SetResErr(paramErr);
    return -1;
  }
  // Links are resolved first, because ReplaceContent renames over the stored path: with a link's
  // path it would replace the link instead of the file it leads to.
  char* resolved = ::realpath(path, nullptr);
  if (!resolved) {
    SetResErr(FromErrno(errno));
    return -1;
  }
  const std::string real = resolved;
  std::free(resolved);

  // One writer per resource file: shared writing counts as writing.
  const bool wantWrite = permission != fsRdPerm;
  struct stat st;
  if (::stat(real.c_str(), &st) != 0) {
    SetResErr(FromErrno(errno));
    return -1;
  }
  // Checked before opening, as a second descriptor's write lock would conflict with the one this
  // process already holds.
  if (ResFile* open = FindOpen(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino))) {
    return Reopen(open, wantWrite, permission);
  }

  int fd = ::open(real.c_str(), (wantWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  bool writable = wantWrite;
  // Only fsCurPerm falls back to reading, and only when writing is forbidden. A missing file or an
  // explicit request to write fails as it is.
  if (fd < 0 && permission == fsCurPerm && (errno == EACCES || errno == EROFS)) {
    fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    writable = false;
  }
  if (fd < 0) {
    SetResErr(FromErrno(errno));
    return -1;
  }
  if (writable && !LockForWriting(fd)) {
    if (permission != fsCurPerm) {
      ::close(fd);
      SetResErr(opWrErr);
      return -1;
    }
    writable = false;  // someone else writes it: "whatever is allowed" is reading
  }

  auto file = std::make_unique<ResFile>();
  file->path = real;
  file->fd = fd;
  file->writable = writable;
  OSErr err = ReadAll(fd, &file->image);
  ResourceMap map;
  if (err == noErr) err = ParseResourceFile(file->image.data(), file->image.size(), &map);
  // Taken again from the open descriptor, since the path could have come to name another file
  // after the earlier stat.
  if (err == noErr && ::fstat(fd, &st) != 0) err = FromErrno(errno);
  if (err == noErr && (file->refNum = NewRefNum()) == 0) err = tmfoErr;
  if (err != noErr) {
    ::close(fd);
    SetResErr(err);
    return -1;
  }
  file->device = static_cast<uint64_t>(st.st_dev);
  file->inode = static_cast<uint64_t>(st.st_ino);
  // Change marks found in the file are cleared here and on each resource below, so opening and
  // closing a file without edits does not rewrite it.
  file->mapAttrs = map.attrs & ~mapChanged;
  for (ResourceMapEntry& e : map.entries) {
    auto r = std::make_unique<Resource>();
    r->file = file.get();
    r->type = e.type;
    r->id = e.id;
    r->hasName = e.hasName;
    r->name = std::move(e.name);
    r->attrs = e.attrs & ~resChanged;
    r->onDisk = true;
    r->diskOffset = e.dataOffset;
    r->diskLength = e.dataLength;
    file->resources.push_back(std::move(r));
  }
  ResFile* f = file.get();
  S().chain.push_back(std::move(file));
  S().current = f->refNum;
  // Resources marked for preloading are read now; a shortage leaves them
  // to be read on first use.
  for (auto& r : f->resources) {
    if (r->attrs & resPreload) HandleFor(r.get(), true);
  }
  // Set after preloading, so a resource that could not be read early does not make a successful
  // opening look failed.
  SetResErr(noErr);
  return f->refNum;
}

// Writes an empty resource map into a new file or an existing empty one. A file with content is
// left alone and answers dupFNErr.
void CreateResFilePath(const char* path) {
  Guard g(S().mu);
  if (!path || !*path) {
    SetResErr(paramErr);
    return;
  }
  // O_EXCL makes creation fail if the name exists, so an existing file is noticed and looked at
  // before anything is written.
  int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    fd = ::open(path, O_RDWR | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
      ::close(fd);
      SetResErr(dupFNErr);
      return;
    }
  }
  if (fd < 0) {
    SetResErr(FromErrno(errno));
    return;
  }
  OSErr err = LockForWriting(fd) ? WriteAll(fd, EmptyMapFile()) : OSErr{opWrErr};
  ::close(fd);
  SetResErr(err);
}

SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission) {
  std::string path;
  const OSErr err = spec ? FSpGetPOSIXPath(spec, &path) : OSErr{paramErr};
  if (err != noErr) {
    SetResErr(err);
    return -1;
  }
  return OpenResFilePath(path.c_str(), permission);
}

SInt16 HOpenResFile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission) {
  FSSpec spec;
  const OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
  if (err != noErr) {
    SetResErr(err);
    return -1;
  }
  return FSpOpenResFile(&spec, permission);
}

SInt16 OpenResFile(ConstStr255Param fileName) {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  // A bare name is looked up in the default directory, with fsCurPerm, so a file that may not be
  // written still opens for reading.
  HGetVol(nullptr, &vRefNum, &dirID);
  return HOpenResFile(vRefNum, dirID, fileName, fsCurPerm);
}

void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag) {
  std::string path;
  OSErr err = spec ? FSpGetPOSIXPath(spec, &path) : OSErr{paramErr};
  // fnfErr with a path means that only the file itself is missing. FSpCreate then makes it with
  // its type and creator, and CreateResFilePath fills it. For an existing file this step is
  // skipped, leaving its type and creator unchanged.
  if (err == fnfErr && !path.empty()) err = FSpCreate(spec, creator, fileType, scriptTag);
  if (err != noErr) {
    SetResErr(err);
    return;
  }
  CreateResFilePath(path.c_str());
}

void HCreateResFile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName) {
  FSSpec spec;
  const OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
  // A missing file is expected here, unlike in HOpenResFile, where fnfErr ends the call.
  if (err != noErr && err != fnfErr) {
    SetResErr(err);
    return;
  }
  std::string path;
  const OSErr perr = FSpGetPOSIXPath(&spec, &path);
  if (perr != noErr && !(perr == fnfErr && !path.empty())) {
    SetResErr(perr);
    return;
  }
  CreateResFilePath(path.c_str());
}

void UpdateResFile(SInt16 refNum) {
  Guard g(S().mu);
  ResFile* f = FindFile(refNum);
  SetResErr(f ? WriteFile(f) : OSErr{resFNotFound});
}

// Closes the file even when writing it back fails. The error is reported, but the unsaved changes
// are gone, so a caller who wants to try again should call UpdateResFile first.
void CloseResFile(SInt16 refNum) {
  Guard g(S().mu);
  State& s = S();
  auto it = std::find_if(s.chain.begin(), s.chain.end(), [&](const auto& f) { return f->refNum == refNum; });
  if (it == s.chain.end()) {
    SetResErr(resFNotFound);
    return;
  }
  ResFile* f = it->get();
  // A read-only file's changes were refused when they were made.
  const OSErr err = f->writable ? WriteFile(f) : OSErr{noErr};
  // Handles are dropped only after the write, which reads changed data through them, and before
  // the erase destroys their resources.
  for (auto& r : f->resources) DropHandle(r.get(), false);
  ::close(f->fd);
  // The file opened just before becomes current, or the latest one if the first is closed. With A,
  // B and C open, closing a current B selects A and closing a current A selects C. Closing the
  // last file leaves 0.
  if (s.current == refNum) {
    if (it != s.chain.begin()) {
      s.current = (*(it - 1))->refNum;
    } else {
      s.current = s.chain.size() > 1 ? s.chain.back()->refNum : 0;
    }
  }
  s.chain.erase(it);
  SetResErr(err);
}

SInt16 CurResFile() {
  Guard g(S().mu);
  SetResErr(noErr);
  return S().current;
}

void UseResFile(SInt16 refNum) {
  Guard g(S().mu);
  // An unknown number leaves the current file as it was. ResFileScope meets this case when its
  // saved file was closed inside the scope.
  if (!FindFile(refNum)) {
    SetResErr(resFNotFound);
    return;
  }
  S().current = refNum;
  SetResErr(noErr);
}

SInt16 HomeResFile(Handle theResource) {
  Guard g(S().mu);
  Resource* r = FindHandle(theResource);
  SetResErr(r ? noErr : resNotFound);
  return r ? r->file->refNum : -1;
}

SInt16 GetResFileAttrs(SInt16 refNum) {
  Guard g(S().mu);
  ResFile* f = FindFile(refNum);
  SetResErr(f ? noErr : resFNotFound);
  if (!f) return 0;
  // mapChanged is also reported when only a resource's data changed, though the stored map
  // attributes do not have the bit then.
  return static_cast<SInt16>(FileChanged(*f) ? (f->mapAttrs | mapChanged) : f->mapAttrs);
}

void SetResFileAttrs(SInt16 refNum, SInt16 attrs) {
  Guard g(S().mu);
  ResFile* f = FindFile(refNum);
  // Replaces all the attributes: setting mapChanged makes the next update write the file, and
  // setting mapReadOnly makes WriteFile skip it.
  if (f) f->mapAttrs = static_cast<UInt16>(attrs);
  SetResErr(f ? noErr : resFNotFound);
}

bool GetResFilePath(SInt16 refNum, std::string* path) {
  Guard g(S().mu);
  ResFile* f = FindFile(refNum);
  // The path has its links resolved, so it can differ from the one given at opening. A null `path`
  // just asks whether the file is open.
  if (f && path) *path = f->path;
  SetResErr(f ? noErr : resFNotFound);
  return f != nullptr;
}
