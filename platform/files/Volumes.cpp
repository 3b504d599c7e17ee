// The volume table, the folder-ID table and the default folder.
//
// Both tables live for the process. A folder ID names a path inside its
// volume; IDs are handed out once and never reused, so a designation kept
// by a caller keeps pointing at the same folder.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/files/FileResolve.h"
#include "platform/text/MacRoman.h"
#include "platform/text/PascalStrings.h"

namespace files_detail {
namespace {

// Translates between host paths and the pair of volume number and folder ID that callers hold.
// GetPOSIXFolderID normalises a path, finds the volume with the longest matching root and gives
// the remainder an ID; GetFolderPOSIXPath goes back from the pair to a path and checks that it is
// a directory. One mutex guards the tables and the default folder. Functions ending in Locked
// expect it to be held; those that take it must not be called under it, since std::mutex is not
// recursive.
constexpr SInt16 kRootVRefNum = -100;
constexpr SInt32 kFirstFolderID = 16;

// byID and byPath are inverses and must change together. The first volume is the root one, which
// UnmountVolume refuses to remove, so the list is never empty.
struct State {
  std::mutex mu;
  std::vector<VolumeInfo> volumes{{kRootVRefNum, "Macintosh HD", "/"}};
  SInt16 nextVRefNum = kRootVRefNum - 1;
  std::map<SInt32, std::pair<SInt16, std::string>> byID;
  std::map<std::pair<SInt16, std::string>, SInt32> byPath;
  SInt32 nextID = kFirstFolderID;
  bool haveDefault = false;
  SInt16 defaultVRefNum = kRootVRefNum;
  SInt32 defaultDirID = fsRtDirID;
};

State& S() {
  static State state;
  return state;
}

// The pointer leads into the volume vector, so it is good only until the list changes or the mutex
// is released.
const VolumeInfo* FindLocked(SInt16 vRefNum) {
  for (const VolumeInfo& v : S().volumes) {
    if (v.vRefNum == vRefNum) return &v;
  }
  return nullptr;
}

// With roots "/" and "/mnt/a", the path "/mnt/a/b" belongs to the second with inside "b", while
// "/mnt/ab" stays with "/" because the character after the root is no slash. The path must be
// normalised.
VolumeInfo VolumeOfPathLocked(const std::string& path, std::string* inside) {
  const VolumeInfo* best = &S().volumes.front();
  for (const VolumeInfo& v : S().volumes) {
    const bool within = v.root == "/" || path == v.root ||
                        (path.size() > v.root.size() && path.compare(0, v.root.size(), v.root) == 0 &&
                         path[v.root.size()] == '/');
    // The >= lets the volume mounted later win when two have the same root.
    if (within && v.root.size() >= best->root.size()) best = &v;
  }
  if (inside) {
    if (path.size() <= best->root.size()) {
      inside->clear();
    } else {
      *inside = path.substr(best->root == "/" ? 1 : best->root.size() + 1);
    }
  }
  return *best;
}

// The volume's own folder has the fixed ID fsRtDirID and no table entry. Another path gets a new
// ID on first sight, without a check that it exists.
SInt32 FolderIDLocked(SInt16 vRefNum, const std::string& inside) {
  if (inside.empty()) return fsRtDirID;
  State& s = S();
  auto it = s.byPath.find({vRefNum, inside});
  if (it != s.byPath.end()) return it->second;
  const SInt32 id = s.nextID++;
  s.byPath[{vRefNum, inside}] = id;
  s.byID[id] = {vRefNum, inside};
  return id;
}

// The current directory becomes the default only on first need, and again after the default's
// volume was unmounted.
void EnsureDefaultLocked() {
  State& s = S();
  if (s.haveDefault) return;
  std::string inside;
  const VolumeInfo v = VolumeOfPathLocked(NormalisePath("."), &inside);
  s.defaultVRefNum = v.vRefNum;
  s.defaultDirID = FolderIDLocked(v.vRefNum, inside);
  s.haveDefault = true;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Works on the text alone and resolves no links. "/a/./b//../c" becomes "/a/c"; ".." at the top is
// dropped, and a trailing slash goes, except in "/" itself.
std::string NormalisePath(std::string_view path) {
  std::string full;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    full = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    full += '/';
  }
  full += path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string InsideToPath(const VolumeInfo& volume, const std::string& inside) {
  return inside.empty() ? volume.root : JoinPath(volume.root, inside);
}

bool FindVolume(SInt16 vRefNum, VolumeInfo* volume) {
  std::lock_guard lock(S().mu);
  const VolumeInfo* v = FindLocked(vRefNum);
  if (v && volume) *volume = *v;
  return v != nullptr;
}

bool FindVolumeByName(std::string_view macName, VolumeInfo* volume) {
  std::lock_guard lock(S().mu);
  for (const VolumeInfo& v : S().volumes) {
    if (MacRomanEqualIgnoringCase(v.macName, macName)) {
      if (volume) *volume = v;
      return true;
    }
  }
  return false;
}

VolumeInfo VolumeOfPath(const std::string& path, std::string* inside) {
  std::lock_guard lock(S().mu);
  return VolumeOfPathLocked(path, inside);
}

SInt32 FolderID(SInt16 vRefNum, const std::string& inside) {
  std::lock_guard lock(S().mu);
  return FolderIDLocked(vRefNum, inside);
}

// A dirID of 0 stands for the default folder when that lies on this volume, else for the volume's
// root. An ID that belongs to another volume is refused.
bool FolderInside(SInt16 vRefNum, SInt32 dirID, std::string* inside) {
  std::lock_guard lock(S().mu);
  State& s = S();
  if (!FindLocked(vRefNum)) return false;
  if (dirID == 0) {
    EnsureDefaultLocked();
    if (s.defaultVRefNum == vRefNum) {
      dirID = s.defaultDirID;
    } else {
      dirID = fsRtDirID;
    }
  }
  if (dirID == fsRtDirID) {
    inside->clear();
    return true;
  }
  auto it = s.byID.find(dirID);
  if (it == s.byID.end() || it->second.first != vRefNum) return false;
  *inside = it->second.second;
  return true;
}

// Keeps the IDs of a moved folder and of the known folders below it valid. Moving "a" to "z" turns
// "a/b" into "z/b" and leaves "ab" alone.
void FolderMoved(SInt16 vRefNum, const std::string& oldInside, const std::string& newInside) {
  std::lock_guard lock(S().mu);
  State& s = S();
  for (auto& [id, where] : s.byID) {
    if (where.first != vRefNum) continue;
    std::string& inside = where.second;
    const bool below = inside.size() > oldInside.size() &&
                       inside.compare(0, oldInside.size(), oldInside) == 0 && inside[oldInside.size()] == '/';
    if (inside != oldInside && !below) continue;
    // The old path is the key in byPath, so it has to go before inside is overwritten.
    s.byPath.erase({vRefNum, inside});
    inside = newInside + inside.substr(oldInside.size());
    s.byPath[{vRefNum, inside}] = id;
  }
}

}  // namespace files_detail

using namespace files_detail;

SInt16 RootVolumeRefNum() { return kRootVRefNum; }

OSErr MountVolume(std::string_view macName, std::string_view posixRoot, SInt16* vRefNum) {
  // A Str255 holds at most 255 characters, and the colon separates the parts of a Mac path.
  if (macName.empty() || macName.size() > 255 || macName.find(':') != std::string_view::npos ||
      macName.find('\0') != std::string_view::npos) {
    return bdNamErr;
  }
  const std::string root = NormalisePath(posixRoot);
  if (!IsDirectory(root)) return dirNFErr;
  std::lock_guard lock(S().mu);
  State& s = S();
  for (const VolumeInfo& v : s.volumes) {
    if (MacRomanEqualIgnoringCase(v.macName, macName)) return dupFNErr;
  }
  // Numbers count down from -101 and are not given out again, so a kept number cannot come to mean
  // another volume.
  if (s.nextVRefNum == kNoFileVRefNum || s.nextVRefNum <= INT16_MIN + 1) return tmfoErr;
  const SInt16 ref = s.nextVRefNum--;
  s.volumes.push_back({ref, std::string(macName), root});
  if (vRefNum) *vRefNum = ref;
  return noErr;
}

OSErr UnmountVolume(SInt16 vRefNum) {
  if (vRefNum == kRootVRefNum) return paramErr;
  std::lock_guard lock(S().mu);
  State& s = S();
  auto it = s.volumes.begin();
  while (it != s.volumes.end() && it->vRefNum != vRefNum) ++it;
  if (it == s.volumes.end()) return nsvErr;
  s.volumes.erase(it);
  for (auto i = s.byID.begin(); i != s.byID.end();) {
    if (i->second.first == vRefNum) {
      // Uses the byID value as the key, so it must come before that entry is erased.
      s.byPath.erase(i->second);
      i = s.byID.erase(i);
    } else {
      ++i;
    }
  }
  if (s.defaultVRefNum == vRefNum) s.haveDefault = false;
  return noErr;
}

OSErr GetVolumeName(SInt16 vRefNum, Str255 name) {
  VolumeInfo v;
  if (!FindVolume(vRefNum, &v)) return nsvErr;
  StringToPString(v.macName, name);
  return noErr;
}

OSErr GetVolumeRefNum(ConstStr255Param name, SInt16* vRefNum) {
  std::string n = PStringToString(name);
  // Accepts "Macintosh HD:" as well as the bare name.
  if (!n.empty() && n.back() == ':') n.pop_back();
  VolumeInfo v;
  if (!FindVolumeByName(n, &v)) return nsvErr;
  *vRefNum = v.vRefNum;
  return noErr;
}

OSErr GetIndVolume(SInt16 index, SInt16* vRefNum) {
  std::lock_guard lock(S().mu);
  // Counts from 1, so index 1 is the root volume; removing a volume shifts those after it down.
  if (index < 1 || static_cast<size_t>(index) > S().volumes.size()) return nsvErr;
  *vRefNum = S().volumes[index - 1].vRefNum;
  return noErr;
}

OSErr HGetVol(StringPtr volName, SInt16* vRefNum, SInt32* dirID) {
  std::lock_guard lock(S().mu);
  State& s = S();
  EnsureDefaultLocked();
  if (volName) StringToPString(FindLocked(s.defaultVRefNum)->macName, volName);
  if (vRefNum) *vRefNum = s.defaultVRefNum;
  if (dirID) *dirID = s.defaultDirID;
  return noErr;
}

OSErr HSetVol(ConstStr255Param volName, SInt16 vRefNum, SInt32 dirID) {
  if (vRefNum == 0 && volName) {
    if (GetVolumeRefNum(volName, &vRefNum) != noErr) return nsvErr;
  }
  std::string path;
  // Here 0 means the root of the volume; passed on as 0, it would be taken by FolderInside as the
  // current default folder.
  if (dirID == 0) dirID = fsRtDirID;
  // Called before the mutex is taken, because it takes the mutex itself.
  const OSErr err = GetFolderPOSIXPath(vRefNum, dirID, &path);
  if (err != noErr) return err;
  std::lock_guard lock(S().mu);
  State& s = S();
  s.defaultVRefNum = vRefNum;
  s.defaultDirID = dirID;
  s.haveDefault = true;
  return noErr;
}

OSErr GetFolderPOSIXPath(SInt16 vRefNum, SInt32 dirID, std::string* posixPath) {
  VolumeInfo v;
  if (!FindVolume(vRefNum, &v)) return nsvErr;
  std::string inside;
  if (!FolderInside(vRefNum, dirID, &inside)) return dirNFErr;
  const std::string path = InsideToPath(v, inside);
  if (!IsDirectory(path)) return dirNFErr;
  *posixPath = path;
  return noErr;
}

OSErr GetPOSIXFolderID(std::string_view posixPath, SInt16* vRefNum, SInt32* dirID) {
  const std::string path = NormalisePath(posixPath);
  if (!IsDirectory(path)) return dirNFErr;
  std::string inside;
  const VolumeInfo v = VolumeOfPath(path, &inside);
  if (vRefNum) *vRefNum = v.vRefNum;
  if (dirID) *dirID = FolderID(v.vRefNum, inside);
  return noErr;
}
