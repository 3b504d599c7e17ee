// Designations and colon paths: how a name, a folder ID and a volume, or a
// colon path, become a place on the host, and back.
#include "platform/files/FileSpec.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/files/FileResolve.h"
#include "platform/text/MacRoman.h"
#include "platform/text/PascalStrings.h"

using namespace files_detail;

namespace {

// stat follows links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the entry itself, so a link whose target is gone still takes up its name.
bool NameExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// "a/b" gives "a" and "a" gives "", the volume root. The root gives "" again, so a caller that
// must not climb past it has to test for empty first.
std::string ParentInside(const std::string& inside) {
  const size_t slash = inside.rfind('/');
  return slash == std::string::npos ? std::string() : inside.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Inside paths carry no leading slash, so an item of the root is "a" and not "/a".
std::string AppendInside(const std::string& inside, const std::string& name) {
  return inside.empty() ? name : inside + "/" + name;
}

// A colon path walked down to the folder that holds its last part.
struct Walked {
  VolumeInfo volume;
  std::string inside;  // the folder reached, inside the volume
  std::string leaf;    // the last part (Mac Roman); empty: the folder itself
};

// Walks a colon path from (vRefNum, dirID), or from the volume it names.
// With `requireFolders` every folder on the way must exist (dirNFErr);
// without, missing folders are taken as written.
OSErr WalkColonPath(SInt16 vRefNum, SInt32 dirID, std::string_view macPath, bool requireFolders,
                    Walked* w) {
  if (vRefNum == kNoFileVRefNum) return fnfErr;
  std::string_view rest;
  const size_t colon = macPath.find(':');
  // A colon after the first position makes the path absolute: "Vol:a:name" starts at the root of
  // Vol, and the vRefNum and dirID passed in no longer matter.
  if (colon != std::string_view::npos && colon != 0) {
    if (!FindVolumeByName(macPath.substr(0, colon), &w->volume)) return nsvErr;
    w->inside.clear();
    rest = macPath.substr(colon + 1);
  } else {
    // Both values are replaced together, so a dirID passed with volume 0 is ignored in favour of
    // the default folder.
    if (vRefNum == kPlainPathVRefNum) HGetVol(nullptr, &vRefNum, &dirID);
    if (!FindVolume(vRefNum, &w->volume)) return nsvErr;
    if (!FolderInside(vRefNum, dirID, &w->inside)) return dirNFErr;
    if (requireFolders && !IsDirectory(InsideToPath(w->volume, w->inside))) return dirNFErr;
    rest = colon == 0 ? macPath.substr(1) : macPath;
  }
  size_t start = 0;
  // Each part closed by a colon is a folder to enter, and what follows the last colon is the leaf.
  // ":a:b" enters a and leaves "b"; "a:" enters a and leaves an empty leaf; "::b" loses its first
  // colon above, goes up once for the empty part and leaves "b".
  for (;;) {
    const size_t end = rest.find(':', start);
    if (end == std::string_view::npos) break;
    const std::string part(rest.substr(start, end - start));
    start = end + 1;
    if (part.empty()) {  // an extra colon: one folder up
      // Climbing above the volume root fails even when missing folders are allowed.
      if (w->inside.empty()) return dirNFErr;
      w->inside = ParentInside(w->inside);
      continue;
    }
    // This refuses "." and ".." before they become part of a host path, so an empty part is the
    // only way up.
    if (CheckMacName(part) != noErr) return bdNamErr;
    const std::string folder = InsideToPath(w->volume, w->inside);
    std::string disk = FindInFolder(folder, MacNameToDiskName(part));
    if (disk.empty()) {
      if (requireFolders) return dirNFErr;
      disk = MacNameToDiskName(part);
    } else if (requireFolders && !IsDirectory(JoinPath(folder, disk))) {
      return dirNFErr;
    }
    w->inside = AppendInside(w->inside, disk);
  }
  w->leaf = std::string(rest.substr(start));
  return noErr;
}

// Components are converted one by one, so a separator becomes a colon while a ':' inside a disk
// name becomes '/': on Vol, "a/b:c" gives "Vol:a:b/c". An empty inside path gives "Vol:".
std::string ColonPathOfInside(const VolumeInfo& volume, const std::string& inside) {
  std::string out = volume.macName + ":";
  size_t start = 0;
  while (start < inside.size()) {
    size_t end = inside.find('/', start);
    if (end == std::string::npos) end = inside.size();
    if (start > 0) out += ':';
    out += DiskNameToMacName(inside.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

void FillSpec(FSSpec* spec, SInt16 vRefNum, SInt32 parID, std::string_view macName) {
  spec->vRefNum = vRefNum;
  spec->parID = parID;
  StringToPString(macName, spec->name);
}

}  // namespace

namespace files_detail {

OSErr CheckMacName(std::string_view macName) {
  if (macName.empty() || macName.size() > 255 || macName == "." || macName == "..") return bdNamErr;
  if (macName.find(':') != std::string_view::npos || macName.find('\0') != std::string_view::npos) {
    return bdNamErr;
  }
  // A second length test is needed because an accented letter takes one byte in Mac Roman but at
  // least two in UTF-8: 200 of them pass the first test and fail here.
  if (MacNameToDiskName(macName).size() > 255) return bdNamErr;
  return noErr;
}

std::string FindInFolder(const std::string& folder, const std::string& diskName) {
  // The exact name wins over any other spelling and saves reading the folder.
  if (NameExists(JoinPath(folder, diskName))) return diskName;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  const std::string wanted = DiskNameToMacName(diskName);
  // All matches are gathered because readdir promises no order. The smallest by bytes is then
  // chosen, so "README" is taken before "Readme".
  std::vector<std::string> matches;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (MacRomanEqualIgnoringCase(DiskNameToMacName(name), wanted)) matches.push_back(name);
  }
  ::closedir(dir);
  if (matches.empty()) return {};
  // Several spellings of one name can exist here: take the same one always.
  return *std::min_element(matches.begin(), matches.end());
}

OSErr ResolveSpec(const FSSpec& spec, Target* t) {
  *t = Target{};
  t->vRefNum = spec.vRefNum;
  const std::string macName = PStringToString(spec.name);
  if (spec.vRefNum == kNoFileVRefNum) return fnfErr;
  if (spec.vRefNum == kPlainPathVRefNum) {
    // A NUL would end the path early once it is passed to the host as a C string.
    if (macName.empty() || macName.find('\0') != std::string::npos) return bdNamErr;
    t->path = MacRomanToUTF8(macName);
    const std::string full = NormalisePath(t->path);
    // In "/name" the last slash is at 0, and the minimum of 1 keeps "/" as the folder instead of
    // an empty string. "/a/b" gives "/a".
    t->folder = full == "/" ? std::string() : full.substr(0, std::max<size_t>(full.rfind('/'), 1));
    t->diskName = LastComponent(full);
    t->exists = NameExists(t->path);
    t->isFolder = IsDirectory(t->path);
    if (!t->exists && !IsDirectory(t->folder)) return dirNFErr;
    return noErr;
  }
  VolumeInfo volume;
  if (!FindVolume(spec.vRefNum, &volume)) return nsvErr;
  if (spec.parID == fsRtParID) {
    // The volume is already known from vRefNum; the name must agree with it, so a designation with
    // a mismatched root name is refused.
    if (!MacRomanEqualIgnoringCase(macName, volume.macName)) return nsvErr;
    t->parID = fsRtParID;
    t->diskName = LastComponent(volume.root);
    t->path = volume.root;
    t->isVolumeRoot = true;
    t->exists = t->isFolder = IsDirectory(volume.root);
    return noErr;
  }
  std::string inside;
  if (!FolderInside(spec.vRefNum, spec.parID, &inside)) return dirNFErr;
  t->folder = InsideToPath(volume, inside);
  if (!IsDirectory(t->folder)) return dirNFErr;
  if (CheckMacName(macName) != noErr) return bdNamErr;
  // Folder ID 0 is turned into the real ID here, so the target keeps its folder even if the
  // default folder changes later.
  t->parID = spec.parID == 0 ? FolderID(spec.vRefNum, inside) : spec.parID;
  const std::string found = FindInFolder(t->folder, MacNameToDiskName(macName));
  // For a missing item this is the name it would be created under, and path is filled to match;
  // only exists tells the two cases apart.
  t->diskName = found.empty() ? MacNameToDiskName(macName) : found;
  t->path = JoinPath(t->folder, t->diskName);
  t->exists = !found.empty();
  t->isFolder = t->exists && IsDirectory(t->path);
  return noErr;
}

// With fnfErr the target is still filled, since the item is tested after resolving.
OSErr ResolveExisting(const FSSpec& spec, Target* target) {
  const OSErr err = ResolveSpec(spec, target);
  if (err != noErr) return err;
  return target->exists ? noErr : fnfErr;
}

}  // namespace files_detail

// Takes a single name, not a path, because every '/' is swapped: "a/b" becomes "a:b". Swapping
// bytes after the conversion cannot damage a letter, as the bytes of a multibyte UTF-8 character
// are all above ASCII.
std::string MacNameToDiskName(std::string_view macName) {
  std::string disk = MacRomanToUTF8(macName);
  std::replace(disk.begin(), disk.end(), '/', ':');
  return disk;
}

// The result never holds a colon, so it can be used directly as one part of a colon path.
std::string DiskNameToMacName(std::string_view diskName) {
  std::string mac = UTF8ToMacRoman(diskName);
  std::replace(mac.begin(), mac.end(), ':', '/');
  return mac;
}

OSErr MakeFSSpecFromPath(SInt16 vRefNum, SInt32 dirID, std::string_view macPath, FSSpec* spec) {
  if (vRefNum == kNoFileVRefNum) {
    FillSpec(spec, kNoFileVRefNum, 0, macPath);
    return fnfErr;
  }
  if (vRefNum == kPlainPathVRefNum) {
    // A plain path is stored whole in the name field, so it is limited to 255 bytes; a colon path
    // may be longer, as only its last part is stored.
    if (macPath.empty() || macPath.size() > 255) return bdNamErr;
    FillSpec(spec, kPlainPathVRefNum, 0, macPath);
    Target t;
    const OSErr err = ResolveSpec(*spec, &t);
    if (err != noErr) return err;
    return t.exists ? noErr : fnfErr;
  }
  Walked w;
  OSErr err = WalkColonPath(vRefNum, dirID, macPath, true, &w);
  if (err != noErr) return err;
  if (w.leaf.empty()) {  // the folder reached is the item
    // A folder is designated by its parent's ID and its own name: "Vol:a:b:" gives the ID of a and
    // the name "b". The root has no parent inside the volume, so it uses fsRtParID and the volume
    // name.
    if (w.inside.empty()) {
      FillSpec(spec, w.volume.vRefNum, fsRtParID, w.volume.macName);
    } else {
      FillSpec(spec, w.volume.vRefNum, FolderID(w.volume.vRefNum, ParentInside(w.inside)),
               DiskNameToMacName(LastComponent(w.inside)));
    }
    return noErr;
  }
  if (CheckMacName(w.leaf) != noErr) return bdNamErr;
  const std::string found =
      FindInFolder(InsideToPath(w.volume, w.inside), MacNameToDiskName(w.leaf));
  FillSpec(spec, w.volume.vRefNum, FolderID(w.volume.vRefNum, w.inside),
           found.empty() ? w.leaf : DiskNameToMacName(found));
  return found.empty() ? fnfErr : noErr;
}

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec) {
  // Null reads as an empty name, which designates the folder dirID on a volume but is refused with
  // bdNamErr for volume 0.
  const std::string name = fileName ? PStringToString(fileName) : std::string();
  return MakeFSSpecFromPath(vRefNum, dirID, name, spec);
}

OSErr FSPathMakeFSSpec(std::string_view posixPath, FSSpec* spec) {
  const std::string path = NormalisePath(posixPath);
  std::string inside;
  const VolumeInfo volume = VolumeOfPath(path, &inside);
  if (inside.empty()) {
    FillSpec(spec, volume.vRefNum, fsRtParID, volume.macName);
    return IsDirectory(path) ? noErr : fnfErr;
  }
  const std::string parent = ParentInside(inside);
  // POSIX names are taken as spelled: neither the parent nor the item is retried ignoring case
  // here.
  if (!IsDirectory(InsideToPath(volume, parent))) return dirNFErr;
  const std::string mac = DiskNameToMacName(LastComponent(inside));
  if (mac.size() > 255) return bdNamErr;
  FillSpec(spec, volume.vRefNum, FolderID(volume.vRefNum, parent), mac);
  return NameExists(path) ? noErr : fnfErr;
}

OSErr FSpGetPOSIXPath(const FSSpec* spec, std::string* posixPath) {
  Target t;
  // On these errors posixPath is left as it was; it is written only once the designation resolves.
  const OSErr err = ResolveSpec(*spec, &t);
  if (err != noErr) return err;
  *posixPath = t.path;
  return t.exists ? noErr : fnfErr;
}

OSErr ColonPathToPOSIXPath(std::string_view macPath, SInt16 vRefNum, SInt32 dirID,
                           std::string* posixPath) {
  Walked w;
  // Passing false lets missing folders through, but an unknown volume, a bad name or a climb above
  // the root still fails.
  const OSErr err = WalkColonPath(vRefNum, dirID, macPath, false, &w);
  if (err != noErr) return err;
  const std::string folder = InsideToPath(w.volume, w.inside);
  if (w.leaf.empty()) {
    *posixPath = folder;
    return noErr;
  }
  if (CheckMacName(w.leaf) != noErr) return bdNamErr;
  std::string disk = FindInFolder(folder, MacNameToDiskName(w.leaf));
  if (disk.empty()) disk = MacNameToDiskName(w.leaf);
  *posixPath = JoinPath(folder, disk);
  return noErr;
}

OSErr POSIXPathToColonPath(std::string_view posixPath, std::string* macPath) {
  std::string inside;
  // The conversion works on the text of the path, without checking that the item exists.
  const VolumeInfo volume = VolumeOfPath(NormalisePath(posixPath), &inside);
  *macPath = ColonPathOfInside(volume, inside);
  return noErr;
}

OSErr FSSpecToColonPath(const FSSpec* spec, std::string* macPath) {
  Target t;
  const OSErr err = ResolveSpec(*spec, &t);
  if (err != noErr) return err;
  // A plain path has no folder ID to look up, so its colon path is derived from the host path.
  if (spec->vRefNum == kPlainPathVRefNum) return POSIXPathToColonPath(t.path, macPath);
  VolumeInfo volume;
  FindVolume(spec->vRefNum, &volume);
  if (t.isVolumeRoot) {
    *macPath = volume.macName + ":";
    return noErr;
  }
  std::string inside;
  // Uses t.parID because spec->parID may be 0, and t.diskName below so that the result follows the
  // spelling found on disk.
  FolderInside(spec->vRefNum, t.parID, &inside);
  *macPath = ColonPathOfInside(volume, AppendInside(inside, t.diskName));
  return noErr;
}

namespace files_detail {

bool ItemInside(const Target& t, VolumeInfo* volume, std::string* inside) {
  if (t.isVolumeRoot) return false;
  // A plain path leaves parID at 0, so its volume has to be found from the path itself.
  if (t.vRefNum == kPlainPathVRefNum) {
    *volume = VolumeOfPath(NormalisePath(t.path), inside);
    return true;
  }
  std::string folder;
  // The tables are consulted again, so this also answers false if the volume was unmounted after
  // the target was resolved.
  if (!FindVolume(t.vRefNum, volume) || !FolderInside(t.vRefNum, t.parID, &folder)) return false;
  *inside = AppendInside(folder, t.diskName);
  return true;
}

}  // namespace files_detail
