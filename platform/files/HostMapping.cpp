// Host errors and host times in the terms of the files service.
#include <cerrno>
#include <ctime>

#include "platform/files/FileResolve.h"

namespace files_detail {

OSErr ErrnoToOSErr(int err) {
  switch (err) {
    case 0: return noErr;
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return wPrErr;
    case ENOSPC:
    case EDQUOT: return dskFulErr;
    case ENAMETOOLONG: return bdNamErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case EBUSY:
    case ENOTEMPTY: return fBsyErr;
    case EXDEV: return diffVolErr;
    case EISDIR: return notAFileErr;
    case ENOMEM: return memFullErr;
    default: return ioErr;
  }
}

}  // namespace files_detail
