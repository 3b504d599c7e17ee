// The save dialog's checks of a typed name, in the order a person can
// mend them: the name itself, then what is there, then the folder.
#include "platform/navigation/SaveNameCheck.h"

#include <unistd.h>

#include "platform/files/Catalog.h"
#include "platform/files/VolumeSpace.h"
#include "platform/text/PascalStrings.h"

namespace {

// Mac Roman curly quotes around a name in a message.
std::string Quoted(std::string_view name) { return "\xD2" + std::string(name) + "\xD3"; }

}  // namespace

// The first check that fails sets refusal and returns, so a person sees one problem at a time.
// Reaching the end leaves refusal unset; exists then tells whether a file of that name is already
// there.
SaveNameVerdict CheckSaveName(SInt16 vRefNum, SInt32 dirID, std::string_view name) {
  SaveNameVerdict v;
  if (name.empty()) {
    v.refusal = "Type a name for the file.";
    return v;
  }
  // The colon separates folders in a Mac path, so FSMakeFSSpec could read such a name as a path to
  // somewhere else.
  if (name.find(':') != std::string_view::npos) {
    v.refusal = "A name can't contain a colon (:). Choose another name.";
    return v;
  }
  // The slash does the same in a POSIX path.
  if (name.find('/') != std::string_view::npos) {
    v.refusal = "A name can't contain a slash (/). Choose another name.";
    return v;
  }
  if (name == "." || name == ".." || name.find('\0') != std::string_view::npos) {
    v.refusal = Quoted(name) + " is a name the system keeps for itself. Choose another name.";
    return v;
  }
  // Both lengths matter: a Str255 holds at most 255 bytes, and the name's disk form may differ in
  // length from the typed one.
  if (name.size() > 255 || MacNameToDiskName(name).size() > 255) {
    v.refusal = "The name is too long. Choose a shorter name.";
    return v;
  }

  Str255 pname;
  StringToPString(name, pname);
  const OSErr made = FSMakeFSSpec(vRefNum, dirID, pname, &v.file);
  // fnfErr is the usual result for a new name: the folder was found and the spec is filled in, but
  // no file is there yet.
  if (made != noErr && made != fnfErr) {
    v.refusal = "The folder can't be reached. Choose another folder.";
    return v;
  }
  v.exists = made == noErr;
  std::string folder, path;
  GetFolderPOSIXPath(vRefNum, dirID, &folder);
  FSSpec folderSpec;
  const std::string folderName =
      FSMakeFSSpec(vRefNum, dirID, nullptr, &folderSpec) == noErr ? PStringToString(folderSpec.name) : "the folder";
  const std::string onDisk = PStringToString(v.file.name);
  if (v.exists) {
    CatInfo info;
    // Tested before the permissions, because a folder can't be replaced by a file even when it is
    // writable.
    if (FSpGetCatInfo(&v.file, &info) == noErr && info.isFolder) {
      v.refusal = "There is a folder named " + Quoted(onDisk) + " here. Choose another name.";
      return v;
    }
    if (FSpGetPOSIXPath(&v.file, &path) == noErr && ::access(path.c_str(), W_OK) != 0) {
      v.refusal = "You don't have permission to change " + Quoted(onDisk) + ". Choose another name or folder.";
      return v;
    }
  }
  // Creating an entry in a directory needs both write and search permission. This is asked for an
  // existing file too, in addition to write access to the file itself.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    v.refusal = "You don't have permission to save in " + Quoted(folderName) + ". Choose another folder.";
    return v;
  }
  uint64_t freeBytes = 0;
  // If the free space can't be read, the name is accepted; only a known shortage refuses it.
  if (GetVolumeFreeBytes(vRefNum, dirID, &freeBytes) == noErr && freeBytes < kSaveLeastFreeBytes) {
    v.refusal = "The disk that holds " + Quoted(folderName) + " is full. Choose another disk, or make room.";
    return v;
  }
  return v;
}
