// Catalog operations over the host's directories. Finder information is
// carried along by hand where the host would lose it: a sidecar is renamed
// and deleted with its file, and an exchange puts each name's information
// back after the contents swapped.
#include "platform/files/Catalog.h"

#include "platform/time/DateTime.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "platform/files/FileResolve.h"
#include "platform/text/PascalStrings.h"

using namespace files_detail;

namespace {

// The items of a folder in name order, without "." "..", and without the
// sidecars of items that exist.
std::vector<std::string> ListItems(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened gives an empty list, not an error: its valence reads 0 and
  // GetIndexedItem answers fnfErr for every index.
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // A copy of the names as read, so that the lookups below do not depend on a vector that is being
  // erased from.
  const std::set<std::string> all(names.begin(), names.end());
  // With "a" and "._a" in the folder only "a" is listed; a "._b" without a "b" stays in the list
  // as an item of its own.
  std::erase_if(names, [&](const std::string& n) { return n.rfind("._", 0) == 0 && all.count(n.substr(2)); });
  // readdir promises no order. Sorting by byte value gives an unchanged folder the same indexes on
  // each call.
  std::sort(names.begin(), names.end());
  return names;
}

// Looks at the name itself with lstat, so a symbolic link whose target is gone still counts as
// existing.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The real ID of the folder a target lies in (plain paths included).
SInt32 HoldingFolderID(const Target& t) {
  if (t.vRefNum != kPlainPathVRefNum) return t.parID;
  SInt32 id = 0;
  GetPOSIXFolderID(t.folder, nullptr, &id);
  return id;
}

// The ID a folder has for itself, where HoldingFolderID gives its parent's; 0 when the target lies
// inside no volume.
SInt32 OwnFolderID(const Target& t) {
  if (t.isVolumeRoot) return fsRtDirID;
  VolumeInfo volume;
  std::string inside;
  if (!ItemInside(t, &volume, &inside)) return 0;
  return FolderID(volume.vRefNum, inside);
}

// IDs of a folder renamed or moved to `newPath`, and of everything below
// it, follow it when it stays on its volume.
void NoteFolderMove(const Target& from, const std::string& newPath) {
  VolumeInfo volume;
  std::string oldInside;
  if (!ItemInside(from, &volume, &oldInside)) return;
  const std::string path = NormalisePath(newPath);
  // The closing slash keeps a sibling from matching: with the root "/mnt/a", "/mnt/a/x/y" is
  // inside as "x/y", but "/mnt/ab/x" is not. A root of "/" already ends in one.
  const std::string prefix = volume.root == "/" ? "/" : volume.root + "/";
  if (path.rfind(prefix, 0) != 0) return;
  FolderMoved(volume.vRefNum, oldInside, path.substr(prefix.size()));
}

// Called after the item itself has been renamed. The result of the rename is not reported, and a
// sidecar already at the new place is replaced.
void MoveSidecar(const std::string& from, const std::string& to) {
  const std::string sidecar = SidecarPath(from);
  if (Exists(sidecar)) ::rename(sidecar.c_str(), SidecarPath(to).c_str());
}

// rename(2) that never replaces an existing item.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two mean that the file system or the kernel lacks the flag, so a plain rename is tried.
  // EINVAL also stands for a folder moved into itself; the plain rename then fails with it again,
  // and the caller still sees it.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (Exists(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

OSErr FSpGetCatInfo(const FSSpec* spec, CatInfo* info) {
  Target t;
  OSErr err = ResolveExisting(*spec, &t);
  if (err != noErr) return err;
  struct statx stx;
  // statx, because stat has no creation time. With flags of 0 a symbolic link is followed, so the
  // size and dates are the target's.
  if (::statx(AT_FDCWD, t.path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0) {
    return ErrnoToOSErr(errno);
  }
  *info = CatInfo{};
  info->vRefNum = spec->vRefNum;
  info->parID = t.isVolumeRoot ? fsRtParID : HoldingFolderID(t);
  info->isFolder = S_ISDIR(stx.stx_mode);
  if (t.isVolumeRoot) {
    GetVolumeName(spec->vRefNum, info->name);
  } else {
    StringToPString(DiskNameToMacName(t.diskName), info->name);
  }
  info->modDate = UnixToMacTime(stx.stx_mtime.tv_sec);
  // Not every file system keeps a birth time; the mask tells whether this one did, and the
  // modification date stands in when it did not.
  info->createDate =
      (stx.stx_mask & STATX_BTIME) ? UnixToMacTime(stx.stx_btime.tv_sec) : info->modDate;
  if (info->isFolder) {
    info->dirID = OwnFolderID(t);
    // Counted with the same list that GetIndexedItem uses, so the valid indexes run from 1 to this
    // number.
    info->valence = static_cast<SInt32>(ListItems(t.path).size());
  } else {
    info->dataLength = static_cast<SInt64>(stx.stx_size);
    err = GetPOSIXFinderInfo(t.path, &info->finderInfo);
    if (err != noErr) return err;
  }
  return noErr;
}

OSErr FSpSetModDate(const FSSpec* spec, UInt32 modDate) {
  Target t;
  const OSErr err = ResolveExisting(*spec, &t);
  if (err != noErr) return err;
  struct timespec times[2];
  // Leaves the access time as it is; tv_sec is ignored with this value.
  times[0].tv_nsec = UTIME_OMIT;
  times[0].tv_sec = 0;
  times[1].tv_sec = static_cast<time_t>(MacToUnixTime(modDate));
  times[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, t.path.c_str(), times, 0) != 0) return ErrnoToOSErr(errno);
  return noErr;
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 /*scriptTag*/) {
  Target t;
  OSErr err = ResolveSpec(*spec, &t);
  if (err != noErr) return err;
  if (t.exists) return dupFNErr;
  // O_EXCL makes the open fail if another process created the name after ResolveSpec looked,
  // instead of taking over that file.
  const int fd = ::open(t.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoToOSErr(errno);
  ::close(fd);
  ::unlink(SidecarPath(t.path).c_str());  // a leftover of an earlier file of this name
  FInfo info;
  info.fdType = fileType;
  info.fdCreator = creator;
  err = SetPOSIXFinderInfo(t.path, &info);
  if (err != noErr) {
    ::unlink(t.path.c_str());  // a file without its type is not what was asked for
    return err;
  }
  return noErr;
}

OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator, OSType fileType) {
  FSSpec spec;
  const OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
  if (err == noErr) return dupFNErr;
  // fnfErr is the answer wanted here: the spec then names an item that does not exist yet, and
  // FSpCreate can use it.
  if (err != fnfErr) return err;
  return FSpCreate(&spec, creator, fileType, 0);
}

OSErr FSpDirCreate(const FSSpec* spec, SInt16 /*scriptTag*/, SInt32* createdDirID) {
  Target t;
  const OSErr err = ResolveSpec(*spec, &t);
  if (err != noErr) return err;
  if (t.exists) return dupFNErr;
  if (::mkdir(t.path.c_str(), 0777) != 0) return ErrnoToOSErr(errno);
  if (createdDirID) *createdDirID = OwnFolderID(t);
  return noErr;
}

OSErr FSpDelete(const FSSpec* spec) {
  Target t;
  const OSErr err = ResolveExisting(*spec, &t);
  if (err != noErr) return err;
  if (t.isVolumeRoot) return fBsyErr;
  struct stat st;
  // lstat, so that a symbolic link to a folder is removed as a link and does not go to rmdir.
  if (::lstat(t.path.c_str(), &st) != 0) return ErrnoToOSErr(errno);
  if (S_ISDIR(st.st_mode)) {
    if (::rmdir(t.path.c_str()) != 0) return errno == EEXIST ? static_cast<OSErr>(fBsyErr) : ErrnoToOSErr(errno);
    return noErr;
  }
  // The host would unlink an open file without complaint, so the busy answer has to come from
  // here. Device and inode identify the file whatever name it was opened by.
  if (IsFileOpen(st.st_dev, st.st_ino)) return fBsyErr;
  if (::unlink(t.path.c_str()) != 0) return ErrnoToOSErr(errno);
  ::unlink(SidecarPath(t.path).c_str());
  return noErr;
}

OSErr HDelete(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName) {
  FSSpec spec;
  const OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
  return err != noErr ? err : FSpDelete(&spec);
}

OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName) {
  Target t;
  OSErr err = ResolveExisting(*spec, &t);
  if (err != noErr) return err;
  if (t.isVolumeRoot) return paramErr;
  const std::string newMac = PStringToString(newName);
  if (CheckMacName(newMac) != noErr) return bdNamErr;
  const std::string newDisk = MacNameToDiskName(newMac);
  // Must come before the rename, which would find the item's own name taken and fail with EEXIST.
  if (newDisk == t.diskName) return noErr;
  // The name may already be taken in another case, unless by this item.
  const std::string taken = FindInFolder(t.folder, newDisk);
  if (!taken.empty() && taken != t.diskName) return dupFNErr;
  const std::string newPath = JoinPath(t.folder, newDisk);
  if (const int e = RenameNoReplace(t.path, newPath)) return ErrnoToOSErr(e);
  // Only after the file has moved, so that a failed rename leaves the two together.
  MoveSidecar(t.path, newPath);
  if (t.isFolder) NoteFolderMove(t, newPath);
  return noErr;
}

OSErr HRename(SInt16 vRefNum, SInt32 dirID, ConstStr255Param oldName, ConstStr255Param newName) {
  FSSpec spec;
  const OSErr err = FSMakeFSSpec(vRefNum, dirID, oldName, &spec);
  return err != noErr ? err : FSpRename(&spec, newName);
}

OSErr FSpCatMove(const FSSpec* source, const FSSpec* destFolder) {
  Target from, to;
  OSErr err = ResolveExisting(*source, &from);
  if (err != noErr) return err;
  err = ResolveExisting(*destFolder, &to);
  // For the destination, a missing item means a missing folder.
  if (err != noErr) return err == fnfErr ? static_cast<OSErr>(dirNFErr) : err;
  if (!to.isFolder) return dirNFErr;
  if (from.isVolumeRoot) return badMovErr;
  if (source->vRefNum != destFolder->vRefNum) return diffVolErr;
  // A move to the folder the item is already in also ends here, since the item finds itself.
  if (!FindInFolder(to.path, from.diskName).empty()) return dupFNErr;
  const std::string newPath = JoinPath(to.path, from.diskName);
  // Refuses a folder moved into itself or below. Moving "/v/a" into "/v/a/b" compares "/v/a/b/a/"
  // with "/v/a/" and matches; moving it into "/v/ab" gives "/v/ab/a/", which the closing slash
  // keeps apart.
  if (from.isFolder && (NormalisePath(newPath) + "/").rfind(NormalisePath(from.path) + "/", 0) == 0) {
    return badMovErr;
  }
  if (const int e = RenameNoReplace(from.path, newPath)) return e == EINVAL ? static_cast<OSErr>(badMovErr) : ErrnoToOSErr(e);
  MoveSidecar(from.path, newPath);
  if (from.isFolder) NoteFolderMove(from, newPath);
  return noErr;
}

OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest) {
  Target a, b;
  OSErr err = ResolveExisting(*source, &a);
  if (err != noErr) return err;
  err = ResolveExisting(*dest, &b);
  if (err != noErr) return err;
  if (a.isFolder || b.isFolder) return notAFileErr;
  if (NormalisePath(a.path) == NormalisePath(b.path)) return noErr;
  unsigned char infoA[32], infoB[32];
  // Read before the swap, while each path still leads to its own information.
  const bool hadA = ReadStoredFinderInfo(a.path, infoA);
  const bool hadB = ReadStoredFinderInfo(b.path, infoB);
  if (::renameat2(AT_FDCWD, a.path.c_str(), AT_FDCWD, b.path.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return ErrnoToOSErr(errno);
    // No atomic exchange here: three renames through a name of our own.
    const std::string temp = a.path + ".exchange-" + std::to_string(::getpid());
    if (::rename(a.path.c_str(), temp.c_str()) != 0) return ErrnoToOSErr(errno);
    if (::rename(b.path.c_str(), a.path.c_str()) != 0) {
      // Saved first, because the rename that undoes the step may overwrite errno.
      const int e = errno;
      ::rename(temp.c_str(), a.path.c_str());
      return ErrnoToOSErr(e);
    }
    if (::rename(temp.c_str(), b.path.c_str()) != 0) {
      // Undone in reverse: b's file leaves a's name first, which frees that name for the file
      // waiting under the temporary one.
      const int e = errno;
      ::rename(a.path.c_str(), b.path.c_str());
      ::rename(temp.c_str(), a.path.c_str());
      return ErrnoToOSErr(e);
    }
  }
  // The attributes travelled with the contents; each name takes its own back.
  RemoveStoredFinderInfo(a.path);
  // Both are cleared before either is written, so a name that had no information ends with none
  // instead of keeping the other's.
  RemoveStoredFinderInfo(b.path);
  if (hadA) err = WriteStoredFinderInfo(a.path, infoA);
  if (hadB && err == noErr) err = WriteStoredFinderInfo(b.path, infoB);
  return err;
}

OSErr GetIndexedItem(SInt16 vRefNum, SInt32 dirID, SInt16 index, FSSpec* item) {
  std::string folder;
  const OSErr err = GetFolderPOSIXPath(vRefNum, dirID, &folder);
  if (err != noErr) return err;
  const std::vector<std::string> names = ListItems(folder);
  // Indexes start at 1. The answer past the end is what stops a caller counting upwards.
  if (index < 1 || static_cast<size_t>(index) > names.size()) return fnfErr;
  SInt32 realID = dirID;
  if (realID == 0) GetPOSIXFolderID(folder, nullptr, &realID);
  item->vRefNum = vRefNum;
  item->parID = realID;
  StringToPString(DiskNameToMacName(names[index - 1]), item->name);
  return noErr;
}
