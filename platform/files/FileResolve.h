// Internal to the files service: how designations become host paths, the
// volume and folder tables, and the mapping of host errors.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/FileSpec.h"

namespace files_detail {

// Where a designation points on the host.
struct Target {
  SInt16 vRefNum = 0;      // 0 for a plain path
  SInt32 parID = 0;        // the real folder ID (never 0) on a volume
  std::string folder;      // POSIX path of the holding folder ("" for a volume root)
  std::string diskName;    // the item's name on disk (UTF-8)
  std::string path;        // POSIX path of the item
  bool exists = false;
  bool isFolder = false;
  bool isVolumeRoot = false;
};

// Resolves a designation. noErr when the holding folder exists (the item
// itself may not: see `exists`); dirNFErr, nsvErr, bdNamErr or fnfErr (no
// file at all) otherwise. The leaf name is matched ignoring case when the
// exact name is missing.
OSErr ResolveSpec(const FSSpec& spec, Target* target);
// The same, but the item must exist (fnfErr otherwise).
OSErr ResolveExisting(const FSSpec& spec, Target* target);

// Checks a Mac name for storing on disk: bdNamErr for an empty name, "."
// or "..", a colon or NUL, or a disk name longer than the host allows.
OSErr CheckMacName(std::string_view macName);

// The disk name in `folder` that names `diskName`: itself when present,
// else an entry equal to it ignoring case; empty when none.
std::string FindInFolder(const std::string& folder, const std::string& diskName);

// Volume table.
struct VolumeInfo {
  SInt16 vRefNum = 0;
  std::string macName;
  std::string root;  // normalised POSIX path
};
bool FindVolume(SInt16 vRefNum, VolumeInfo* volume);
bool FindVolumeByName(std::string_view macName, VolumeInfo* volume);
// The volume holding an absolute normalised path, and the path inside it.
VolumeInfo VolumeOfPath(const std::string& path, std::string* inside);

// Folder table: a folder given by its path inside its volume ("" the root).
SInt32 FolderID(SInt16 vRefNum, const std::string& inside);
// The path inside the volume of a folder ID; false when unknown. ID 0 is
// the default folder when it is on this volume, else the root.
bool FolderInside(SInt16 vRefNum, SInt32 dirID, std::string* inside);
// A folder was renamed or moved: IDs follow it and everything below it.
void FolderMoved(SInt16 vRefNum, const std::string& oldInside, const std::string& newInside);

// Paths.
std::string NormalisePath(std::string_view path);  // absolute, lexical
std::string JoinPath(const std::string& folder, const std::string& name);
std::string InsideToPath(const VolumeInfo& volume, const std::string& inside);

// Whether this process has the file (device, inode) open through a refNum.
bool IsFileOpen(uint64_t device, uint64_t inode);

// The inside path of an item of a resolved target, and its volume; false
// for a volume root.
bool ItemInside(const Target& target, VolumeInfo* volume, std::string* inside);

// Host error to result code.
OSErr ErrnoToOSErr(int err);

// noErr when `path` is a regular file after links; notAFileErr for a
// folder, pipe, device or socket; the host's error otherwise.
OSErr CheckRegularFile(const std::string& path);
// Opens a regular file (`flags` O_RDONLY, O_RDWR, ...) without blocking:
// the descriptor, or -1 with `*err` as CheckRegularFile answers.
int OpenRegularFile(const std::string& path, int flags, OSErr* err);

}  // namespace files_detail
