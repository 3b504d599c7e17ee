// The user's special folders: where settings live and where temporary files
// go. Preferences: $XDG_CONFIG_HOME/Mentova, else ~/.config/Mentova, made
// with mode 0700 when asked to create it. Temporary: $TMPDIR, else /tmp.
#pragma once

#include <string>

#include "platform/base/Types.h"

enum : OSType {
  kPreferencesFolderType = 'pref',
  kTemporaryFolderType = 'temp',
};
enum : SInt16 { kOnSystemDisk = -32768 };
enum : Boolean { kDontCreateFolder = false, kCreateFolder = true };

// The folder of `folderType` as a volume and folder ID; fnfErr when it is
// missing and `createFolder` is false, dirNFErr when it cannot be made or
// is no directory, paramErr for an unknown type. `vRefNum` is ignored: there
// is one system disk.
OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum,
                 SInt32* foundDirID);
// The POSIX path FindFolder designates for `folderType` (empty for an
// unknown type), whether or not it exists.
std::string SpecialFolderPath(OSType folderType);
