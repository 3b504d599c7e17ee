// The user's special folders (see the header).
#include "platform/files/Folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files/FileSpec.h"
#include "platform/files/Files.h"

namespace {

// Turns a folder type into a host path taken from the environment, and that path into a volume and
// folder ID. SpecialFolderPath only builds the string and touches no disk; FindFolder checks the
// folder, creates it on request and hands the path to GetPOSIXFolderID. An environment value
// replaces its fallback only if it begins with a slash.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value == '/' ? std::string(value) : fallback;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string SpecialFolderPath(OSType folderType) {
  switch (folderType) {
    case kPreferencesFolderType: {
      const char* home = std::getenv("HOME");
      const std::string fallback = std::string(home && *home ? home : "") + "/.config";
      return EnvOr("XDG_CONFIG_HOME", fallback) + "/Mentova";
    }
    case kTemporaryFolderType:
      return EnvOr("TMPDIR", "/tmp");
    default:
      return {};
  }
}

OSErr FindFolder(SInt16, OSType folderType, Boolean createFolder, SInt16* foundVRefNum, SInt32* foundDirID) {
  const std::string path = SpecialFolderPath(folderType);
  if (path.empty()) return paramErr;
  if (!IsDirectory(path)) {
    if (!createFolder) return fnfErr;
    // The parent (~/.config) may be missing on a fresh account.
    const std::string parent = path.substr(0, path.rfind('/'));
    if (!parent.empty() && !IsDirectory(parent)) ::mkdir(parent.c_str(), 0700);
    // EEXIST is let through because another process may have made the folder since the check; the
    // next test then refuses anything there that is no directory.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return dirNFErr;
    if (!IsDirectory(path)) return dirNFErr;
  }
  return GetPOSIXFolderID(path, foundVRefNum, foundDirID);
}
