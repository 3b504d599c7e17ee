// File designations, volumes, folder IDs and colon paths.
//
// A designation (`FSSpec`) is a volume, the ID of the folder that holds the
// item, and the item's name in Mac Roman. The layer maps:
// - volumes to directories of the host: the root volume, named
//   "Macintosh HD" (a fixed name, so absolute paths read the same on every
//   host), holds the whole file system; more volumes can be mounted on any
//   directory. A POSIX path belongs to the volume with the longest root that
//   contains it.
// - folder IDs to directories, through a table kept for the life of the
//   process: 2 is the root folder of every volume, 1 the parent of the
//   roots, other folders get IDs from 16 up the first time they are met.
//   A folder renamed through this layer keeps its ID.
// - names to disk names: Mac Roman becomes UTF-8, and a '/' in a Mac name
//   is stored as ':' on disk (and back), as the classic bridge did. A name
//   can therefore never reach outside its folder; "." and ".." are refused.
// A lookup by name that finds nothing retries ignoring case (ASCII and the
// accented Mac Roman letters), as scripts written for the original machine
// expect; the designation then carries the name as it is on disk.
//
// Volume 0 means the name is a plain POSIX path (Mac Roman, converted to
// UTF-8 as it stands); volume -1 designates no file at all and every call
// answers fnfErr for it. Folder ID 0 is the default folder (`HSetVol`).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/Types.h"

// Codes the files service answers beyond the common ones.
enum : OSErr {
  diffVolErr = -1303,   // the two items are on different file systems
  notAFileErr = -1302,  // a folder where a file is needed
  badMovErr = -122,     // a folder moved into itself
};

enum : SInt16 {
  kPlainPathVRefNum = 0,
  kNoFileVRefNum = -1,
};

enum : SInt32 {
  fsRtParID = 1,  // the parent of every volume's root
  fsRtDirID = 2,  // the root folder of a volume
};

struct FSSpec {
  SInt16 vRefNum = 0;
  SInt32 parID = 0;
  Str255 name = {0};  // Mac Roman, length-prefixed
};

// Volumes.
SInt16 RootVolumeRefNum();
// Makes `posixRoot` (an existing directory) the root of a new volume called
// `macName` (Mac Roman, no colon); dupFNErr when the name is taken.
OSErr MountVolume(std::string_view macName, std::string_view posixRoot, SInt16* vRefNum);
// Forgets a mounted volume and its folder IDs; the root volume stays.
OSErr UnmountVolume(SInt16 vRefNum);
// The volume's name, or nsvErr.
OSErr GetVolumeName(SInt16 vRefNum, Str255 name);
// The volume of that name (case ignored, a trailing colon allowed), or nsvErr.
OSErr GetVolumeRefNum(ConstStr255Param name, SInt16* vRefNum);
// The index-th volume from 1 (the root volume first); nsvErr past the end.
OSErr GetIndVolume(SInt16 index, SInt16* vRefNum);

// The default folder, used for folder ID 0. Starts as the process's current
// directory. `volName` may be null.
OSErr HGetVol(StringPtr volName, SInt16* vRefNum, SInt32* dirID);
OSErr HSetVol(ConstStr255Param volName, SInt16 vRefNum, SInt32 dirID);

// The directory of a folder ID, or dirNFErr (nsvErr for an unknown volume).
OSErr GetFolderPOSIXPath(SInt16 vRefNum, SInt32 dirID, std::string* posixPath);
// The volume and folder ID of an existing directory (dirNFErr otherwise).
OSErr GetPOSIXFolderID(std::string_view posixPath, SInt16* vRefNum, SInt32* dirID);

// Designations. `fileName` is a name, a colon path relative to `dirID`
// (":a:name", each extra leading colon one folder up) or an absolute one
// ("Vol:a:name"); empty or null designates the folder `dirID` itself. A path
// that ends in a colon names a folder. Answers noErr when the item exists,
// fnfErr when only its folder does (the designation is still filled, ready
// for creating), dirNFErr when a folder on the way is missing, nsvErr for an
// unknown volume, bdNamErr for a name that cannot be stored.
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
// The same for a path of any length.
OSErr MakeFSSpecFromPath(SInt16 vRefNum, SInt32 dirID, std::string_view macPath, FSSpec* spec);
// The designation of a POSIX path (UTF-8); answers as FSMakeFSSpec.
OSErr FSPathMakeFSSpec(std::string_view posixPath, FSSpec* spec);

// The POSIX path of a designation, also for an item not yet created whose
// folder exists (then fnfErr with the path filled), so the system can use
// standard I/O on it.
OSErr FSpGetPOSIXPath(const FSSpec* spec, std::string* posixPath);

// Colon paths to and from POSIX paths. A relative colon path starts from
// the folder (`vRefNum`, `dirID`); volume 0 here means the default folder,
// as a colon path is never a plain path. Missing items are allowed at every step
// (their names are converted as written); existing ones are matched
// ignoring case. A folder's colon path has no colon at its end, except a
// volume's root ("Vol:").
OSErr ColonPathToPOSIXPath(std::string_view macPath, SInt16 vRefNum, SInt32 dirID,
                           std::string* posixPath);
OSErr POSIXPathToColonPath(std::string_view posixPath, std::string* macPath);
// The absolute colon path of a designation (its folder must exist).
OSErr FSSpecToColonPath(const FSSpec* spec, std::string* macPath);

// Name conversion between the program and the disk.
std::string MacNameToDiskName(std::string_view macName);
std::string DiskNameToMacName(std::string_view diskName);
