// `FileRec` conversions, colon paths of items, opening designated files
// and setting their Finder type and creator.
#include "foundations/files/FileRec.h"

#include <cstring>
#include <string>

#include "platform/files/Files.h"
#include "platform/text/MacRoman.h"
#include "platform/text/PascalStrings.h"

namespace {

constexpr OSType kTextType = 'TEXT';
constexpr OSType kOwnCreator = 'vlmr';
constexpr SInt16 kSystemScript = -1;
// The longest POSIX path handed to the standard library.
constexpr size_t kMaxPOSIXPath = 1023;

// A mode such as "w+b" or "a+" qualifies; "r+" and a plain "a" do not, so with those `Fopen`
// answers null for a missing file.
bool createsMissing(const char* mode) {
  return std::strchr(mode, 'w') != nullptr || std::strstr(mode, "a+") != nullptr;
}

}  // namespace

OSErr FileRecToFSSpec(const FileRec* rec, FSSpec* spec) {
  // The scan is bounded by the 256-byte field, so a result of 256 means no NUL was found; 255 is
  // also the most a Pascal string's length byte can count.
  const size_t length = strnlen(rec->name, sizeof rec->name);
  if (length > 255) return bdNamErr;  // no terminator inside the record
  spec->vRefNum = rec->vRefNum;
  spec->parID = rec->parID;
  StringToPString(std::string_view(rec->name, length), spec->name);
  return noErr;
}

OSErr FSSpecToFileRec(const FSSpec* spec, FileRec* rec) {
  rec->vRefNum = spec->vRefNum;
  rec->parID = spec->parID;
  CopyPascalStringToC(spec->name, rec->name);
  return noErr;
}

OSErr HFSPathMakeRef(const char* in_pHFSPath, FSSpec* out_pRef) {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  HGetVol(nullptr, &vRefNum, &dirID);  // for a path that is not absolute
  // Filled locally first, so `out_pRef` keeps its old value when the lookup fails.
  FSSpec spec;
  const OSErr err = MakeFSSpecFromPath(vRefNum, dirID, in_pHFSPath, &spec);
  if (err != noErr) return err;
  *out_pRef = spec;
  return noErr;
}

OSErr FSRefMakeHFSPath(const FSSpec* in_pFSRef, char* ou_pPath, int size) {
  std::string path;
  const OSErr err = FSSpecToColonPath(in_pFSRef, &path);
  if (err != noErr) return err;
  // The sign test comes first because the cast would turn a negative `size` into a huge one. The
  // NUL needs a byte too: with `size` 10, a path of 9 bytes fits and one of 10 does not.
  if (size <= 0 || path.size() >= static_cast<size_t>(size)) return bdNamErr;
  std::memcpy(ou_pPath, path.c_str(), path.size() + 1);
  return noErr;
}

FILE* Fopen(const FileRec* in_rec, const char* mode) {
  // A plain path goes straight to the standard library, so a file created here gets no Finder type
  // or creator from this routine.
  if (in_rec->vRefNum == kPlainPathVRefNum) {
    if (strnlen(in_rec->name, sizeof in_rec->name) > 255) return nullptr;
    return std::fopen(MacRomanToUTF8(in_rec->name).c_str(), mode);
  }
  FSSpec spec;
  if (FileRecToFSSpec(in_rec, &spec) != noErr) return nullptr;
  FSSpec file;
  OSErr err = FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &file);
  // With fnfErr the File Manager has still filled in `file`, which is what lets `FSpCreate` use
  // it. The lookup is then repeated, so `err` reflects the file now on disk.
  if (err == fnfErr && createsMissing(mode)) {
    if (FSpCreate(&file, kOwnCreator, kTextType, kSystemScript) != noErr) return nullptr;
    err = FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &file);
  }
  if (err != noErr) return nullptr;
  std::string posix;
  if (FSpGetPOSIXPath(&file, &posix) != noErr || posix.size() > kMaxPOSIXPath) return nullptr;
  return std::fopen(posix.c_str(), mode);
}

void SetFileCreatorAndType(const FileRec* file, OSType creator, OSType type) {
  FSSpec spec;
  if (FileRecToFSSpec(file, &spec) != noErr) return;
  FInfo info;
  if (FSpGetFInfo(&spec, &info) != noErr) return;
  const OSType newCreator = creator ? creator : info.fdCreator;
  const OSType newType = type ? type : info.fdType;
  // Nothing is written when both values already match. Otherwise the whole `FInfo` read above goes
  // back, which keeps the flags and icon position.
  if (newCreator == info.fdCreator && newType == info.fdType) return;
  info.fdCreator = newCreator;
  info.fdType = newType;
  FSpSetFInfo(&spec, &info);
}
