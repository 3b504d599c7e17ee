// Safe saving through a ".ssbk" backup, and checked writing of the new
// file.
#include "foundations/files/SafeSave.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

namespace {

// A save between its begin and its end.
struct PendingSave {
  FSSpec file;           // the file's own designation (its real folder ID)
  Str255 oldName;        // the old file's name as it was on disk
  FSSpec backup;         // where the old file went
  bool hadOld = false;   // there was an old file, now the backup
  bool failed = false;   // the old file could not be moved aside
  bool unknown = false;  // the end came without a begin
};

std::vector<PendingSave> g_pending;

int g_failWriteIn = 0;
bool g_failClose = false;

OSErr hostError(int err) { return err == ENOSPC || err == EDQUOT ? dskFulErr : ioErr; }

// The file's designation on its volume, with its folder ID filled in.
OSErr resolveFile(const FileRec* rec, FSSpec* out) {
  FSSpec spec;
  OSErr err = FileRecToFSSpec(rec, &spec);
  if (err != noErr) return err;
  if (spec.vRefNum == kPlainPathVRefNum) {
    std::string posix;
    err = FSpGetPOSIXPath(&spec, &posix);
    if (err != noErr && err != fnfErr) return err;
    return FSPathMakeFSSpec(posix, out);
  }
  return FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, out);
}

bool sameFile(const FSSpec& a, const FSSpec& b) {
  return a.vRefNum == b.vRefNum && a.parID == b.parID && EqualString(a.name, b.name, false, true);
}

// The backup name with number `n` (0: the standard one).
std::string backupCandidate(const std::string& name, int n) {
  const std::string tag = n == 0 ? std::string() : "~" + std::to_string(n);
  const size_t keep = kSafeSaveNameChars - tag.size();
  return name.substr(0, keep) + tag + kSafeSaveSuffix;
}

// A free backup name beside `file`: fnfErr for it is what makes it free.
OSErr freeBackup(const FSSpec& file, FSSpec* backup) {
  const std::string name = PStringToString(file.name);
  for (int n = 0; n < 1000; ++n) {
    FSSpec candidate;
    candidate.vRefNum = file.vRefNum;
    candidate.parID = file.parID;
    StringToPString(backupCandidate(name, n), candidate.name);
    CatInfo info;
    const OSErr err = FSpGetCatInfo(&candidate, &info);
    if (err == fnfErr) {
      *backup = candidate;
      return noErr;
    }
    if (err != noErr) return err;
  }
  return dupFNErr;
}

// Takes the pending save of `file` out of the table; without one, works it
// out from the standard backup name.
PendingSave takePending(const FileRec* rec) {
  PendingSave p;
  const OSErr err = resolveFile(rec, &p.file);
  if (err == noErr || err == fnfErr) {
    for (size_t i = g_pending.size(); i-- > 0;) {  // the newest first
      if (sameFile(g_pending[i].file, p.file)) {
        p = g_pending[i];
        g_pending.erase(g_pending.begin() + static_cast<std::ptrdiff_t>(i));
        return p;
      }
    }
  }
  p.unknown = true;
  if (err != noErr && err != fnfErr) {
    p.failed = true;
    return p;
  }
  Pstrcpy(p.oldName, p.file.name);
  p.backup = p.file;
  StringToPString(SafeSaveBackupName(PStringToString(p.file.name).c_str()), p.backup.name);
  CatInfo info;
  p.hadOld = FSpGetCatInfo(&p.backup, &info) == noErr && !info.isFolder;
  return p;
}

// Puts the old file back under its name after a failed write.
OSErr restoreOld(const PendingSave& p) {
  if (p.hadOld) {
    const OSErr err = FSpDelete(&p.file);
    if (err != noErr && err != fnfErr) return err;  // the backup stays where it is
    return FSpRename(&p.backup, p.oldName);
  }
  // A failed first save leaves no partial file; one we know nothing of stays.
  if (!p.unknown) FSpDelete(&p.file);
  return noErr;
}

struct SaveInProgress {
  FILE* f;
  const FileRec* file;
};

void cancelSave(LogicalAddress info) {
  auto* save = static_cast<SaveInProgress*>(info);
  std::fclose(save->f);
  EndSafeSaveFile(save->file, 0, 0, 0);
}

}  // namespace

std::string SafeSaveBackupName(const char* name) { return backupCandidate(name, 0); }

OSErr BeginSafeSaveFile(const FileRec* file) {
  PendingSave p;
  OSErr err = resolveFile(file, &p.file);
  if (err == fnfErr) {  // a first save
    g_pending.push_back(p);
    return noErr;
  }
  if (err == noErr) {
    CatInfo info;
    err = FSpGetCatInfo(&p.file, &info);
    if (err == noErr && info.isFolder) err = notAFileErr;
    if (err == noErr) {
      Pstrcpy(p.oldName, info.name);
      err = freeBackup(p.file, &p.backup);
    }
    if (err == noErr) err = FSpRename(&p.file, p.backup.name);
    if (err == noErr) {
      p.hadOld = true;
      g_pending.push_back(p);
      return noErr;
    }
  }
  // Nothing was moved: the end must leave the file as it is.
  p.failed = true;
  g_pending.push_back(p);
  return err;
}

OSErr EndSafeSaveFile(const FileRec* file, short keepChanges, OSType correctType, OSType creator) {
  const PendingSave p = takePending(file);
  if (p.failed) {
    if (keepChanges) SetFileCreatorAndType(file, creator, correctType);
    return noErr;
  }
  if (!keepChanges) return restoreOld(p);

  CatInfo info;
  OSErr err = FSpGetCatInfo(&p.file, &info);
  if (err == noErr && info.isFolder) err = notAFileErr;
  if (err != noErr) {  // no new file to keep
    restoreOld(p);
    return err;
  }
  FInfo finder;
  if (FSpGetFInfo(&p.file, &finder) == noErr) {
    if (correctType) finder.fdType = correctType;
    if (creator) finder.fdCreator = creator;
    FInfo old;
    if (p.hadOld && FSpGetFInfo(&p.backup, &old) == noErr) {
      finder.fdFlags = old.fdFlags;
      finder.fdLocation = old.fdLocation;
    }
    FSpSetFInfo(&p.file, &finder);
  }
  if (!p.hadOld) return noErr;
  return FSpDelete(&p.backup);
}

OSErr SafeSaveWrite(FILE* f, const void* bytes, size_t count) {
  if (g_failWriteIn > 0 && --g_failWriteIn == 0) {
    std::fwrite(bytes, 1, count / 2, f);
    return dskFulErr;
  }
  if (std::fwrite(bytes, 1, count, f) != count) return hostError(errno);
  return noErr;
}

OSErr SafeSaveClose(FILE* f) {
  OSErr err = noErr;
  // Buffered bytes may only meet a full disk here.
  if (std::fflush(f) != 0 || std::ferror(f)) {
    err = hostError(errno);
  } else if (::fsync(::fileno(f)) != 0) {
    err = hostError(errno);
  }
  if (std::fclose(f) != 0 && err == noErr) err = hostError(errno);
  if (g_failClose) {
    g_failClose = false;
    if (err == noErr) err = ioErr;
  }
  return err;
}

OSErr SafeSaveFile(const FileRec* file, OSType type, OSType creator, SafeSaveWriter writer, void* data) {
  OSErr err = BeginSafeSaveFile(file);
  if (err != noErr) {
    EndSafeSaveFile(file, 0, type, creator);
    return err;
  }
  FILE* f = Fopen(file, "w");
  if (!f) {
    EndSafeSaveFile(file, 0, type, creator);
    return ioErr;
  }
  SaveInProgress save{f, file};
  PushCancelProc(cancelSave, &save);
  err = writer(f, data);
  PopCancelProc();
  const OSErr closeErr = SafeSaveClose(f);
  if (err == noErr) err = closeErr;
  const OSErr endErr = EndSafeSaveFile(file, err == noErr, type, creator);
  return err != noErr ? err : endErr;
}

namespace safe_save_test {
void FailNthWrite(int n) { g_failWriteIn = n; }
void FailNextClose() { g_failClose = true; }
}  // namespace safe_save_test
