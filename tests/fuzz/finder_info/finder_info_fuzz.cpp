// Finder information from outside: the input as an AppleDouble sidecar
// ("._name", as other machines write them), as the extended attribute and
// as the file's own bytes (the type guessed from content). What is read is
// written back through the sidecar and must read back the same.
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/files/FinderInfo.h"
#include "support/FuzzSupport.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  fprintf(stderr, "finder_info: %s\n", what);
  abort();
}

bool Same(const FInfo& a, const FInfo& b) {
  return a.fdType == b.fdType && a.fdCreator == b.fdCreator && a.fdFlags == b.fdFlags &&
         a.fdLocation.v == b.fdLocation.v && a.fdLocation.h == b.fdLocation.h && a.fdFldr == b.fdFldr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ScratchPath("document");
  const std::string sidecar = files_detail::SidecarPath(path);
  if (!fuzz::WriteFile(path, data, size) || !fuzz::WriteFile(sidecar, data, size)) return 0;

  files_test::SetExtendedAttributesUnsupported(true);
  FInfo info;
  if (GetPOSIXFinderInfo(path, &info) != noErr) Fault("a file that exists has no Finder information");
  (void)GuessFileType(path);
  FInfo changed = info;
  changed.fdType = 'TEXT';
  changed.fdFlags ^= kHasBeenInited;
  if (SetPOSIXFinderInfo(path, &changed) == noErr) {
    FInfo again;
    if (GetPOSIXFinderInfo(path, &again) != noErr || !Same(again, changed))
      Fault("Finder information written to the sidecar reads back otherwise");
  }

  // The attribute, of whatever length the input has, where the file
  // system takes one.
  files_test::SetExtendedAttributesUnsupported(false);
  if (setxattr(path.c_str(), "user.com.apple.FinderInfo", data, size, 0) == 0) (void)GetPOSIXFinderInfo(path, &info);
  unlink(sidecar.c_str());
  unlink(path.c_str());
  return 0;
}
