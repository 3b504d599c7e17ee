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

// The local offset is the one in force at that moment, so dates on either
// side of a daylight-saving change read as the wall clock showed them.
UInt32 UnixToMacTime(int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  struct tm local;
  long offset = 0;
  if (localtime_r(&t, &local)) offset = local.tm_gmtoff;
  const int64_t mac = unixSeconds + kSecondsFrom1904To1970 + offset;
  if (mac < 0) return 0;
  if (mac > static_cast<int64_t>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<UInt32>(mac);
}

int64_t MacToUnixTime(UInt32 macSeconds) {
  const int64_t guess = static_cast<int64_t>(macSeconds) - kSecondsFrom1904To1970;
  // The offset depends on the moment itself: take it at the first guess,
  // then once more at the corrected time.
  int64_t unix = guess;
  for (int i = 0; i < 2; ++i) {
    const time_t t = static_cast<time_t>(unix);
    struct tm local;
    long offset = 0;
    if (localtime_r(&t, &local)) offset = local.tm_gmtoff;
    unix = guess - offset;
  }
  return unix;
}

}  // namespace files_detail
