// Free space of the volume holding a folder, from statvfs, with a seam so
// tests can play a nearly full disk.
#include "platform/files/VolumeSpace.h"

#include <sys/statvfs.h>

#include <string>

#include "platform/files/FileSpec.h"

namespace {

std::optional<uint64_t> g_fakeBytes;
OSErr g_fakeErr = noErr;

}  // namespace

OSErr GetVolumeFreeBytes(SInt16 vRefNum, SInt32 dirID, uint64_t* freeBytes) {
  if (g_fakeErr != noErr) return g_fakeErr;
  if (g_fakeBytes) {
    *freeBytes = *g_fakeBytes;
    return noErr;
  }
  std::string path;
  const OSErr err = GetFolderPOSIXPath(vRefNum, dirID, &path);
  if (err != noErr) return err;
  struct statvfs info;
  if (::statvfs(path.c_str(), &info) != 0) return ioErr;
  // f_bavail, not f_bfree: the blocks kept for root are no room for data.
  *freeBytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
  return noErr;
}

namespace volume_space_test {
void SetFreeBytes(std::optional<uint64_t> bytes, OSErr err) {
  g_fakeBytes = bytes;
  g_fakeErr = err;
}
}  // namespace volume_space_test
