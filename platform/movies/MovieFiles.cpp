// Open movie files: a descriptor on a regular file, opened by this layer
// from a designation, under a reference number.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/files/Files.h"
#include "platform/movies/MovieInternal.h"

namespace {

// Sources of the open files by reference number. Each entry shares ownership, so a holder of a
// source from MovieFileSource can go on reading after CloseMovieFile erases the entry; the
// descriptor closes with the last owner.
std::map<SInt16, std::shared_ptr<const MovieSource>>& OpenFiles() {
  static std::map<SInt16, std::shared_ptr<const MovieSource>> files;
  return files;
}

// The number to try first at the next open. After 32767 is handed out the increment wraps to
// -32768, and the search in Open starts again at 1, passing over numbers still in use.
SInt16 g_nextRefNum = 1;

OSErr ErrnoToOSErr(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR: return fnfErr;
    case EACCES:
    case EPERM: return permErr;
    case EISDIR: return notAFileErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    default: return ioErr;
  }
}

OSErr Open(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission) {
  if (!fileSpec || !resRefNum) return paramErr;
  *resRefNum = 0;
  if (permission != fsCurPerm && permission != fsRdPerm) return wrPermErr;
  std::string path;
  if (OSErr err = FSpGetPOSIXPath(fileSpec, &path); err != noErr) return err;
  // Not blocking, so that a pipe by that name cannot hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return ErrnoToOSErr(errno);
  // The source owns the descriptor from here, and a refusal has already closed it, so no path
  // below closes it.
  std::shared_ptr<const MovieSource> source = NewDescriptorMovieSource(fd);
  if (!source) return notAFileErr;
  auto& files = OpenFiles();
  // Numbers run from 1 to 32767: with all of them taken the search below would never end.
  if (files.size() >= 0x7FFF) return tmfoErr;
  while (g_nextRefNum <= 0 || files.count(g_nextRefNum)) g_nextRefNum = g_nextRefNum <= 0 ? 1 : g_nextRefNum + 1;
  *resRefNum = g_nextRefNum++;
  files[*resRefNum] = std::move(source);
  return noErr;
}

}  // namespace

OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission) {
  const OSErr err = Open(fileSpec, resRefNum, permission);
  SetMoviesError(err);
  return err;
}

OSErr CloseMovieFile(SInt16 resRefNum) {
  const OSErr err = OpenFiles().erase(resRefNum) ? OSErr{noErr} : OSErr{rfNumErr};
  SetMoviesError(err);
  return err;
}

std::shared_ptr<const MovieSource> MovieFileSource(SInt16 resRefNum) {
  auto it = OpenFiles().find(resRefNum);
  return it == OpenFiles().end() ? nullptr : it->second;
}
