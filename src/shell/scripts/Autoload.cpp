// The autoload record (see the header).
#include "shell/scripts/Autoload.h"

#include <strings.h>

#include <cstring>

#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/SettingsFile.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/DefaultPaths.h"

// Compares the loaded script or project with the stored autoload record, writes it there, or
// switches the record off. The setter writes the file's designation twice, first against the
// application's volume and then against volume 0, and CurrentIsAutoload resolves only the first
// text, against that same volume. Both go through the shared global defaultVRefNum, which is
// swapped for the conversion and then put back. LoadedFile does not tell an empty state from a
// loaded script, so its callers rule out none_loaded first.
FileRec ProjectFile{};

namespace {

const FileRec* LoadedFile() { return loadedState == project_loaded ? &ProjectFile : &ConfigFile; }

// Designations are written relative to the application's volume for the
// first text and as full paths for the second.
OSErr Designation(char* out, const FileRec* file, SInt16 defaultVolume) {
  const SInt16 saved = defaultVRefNum;
  defaultVRefNum = defaultVolume;
  // The error is kept until the default volume is put back, so a failed conversion does not leave
  // the global changed.
  const OSErr err = FileRec2Str(out, file, 0);
  defaultVRefNum = saved;
  return err;
}

}  // namespace

SInt16 CurrentIsAutoload() {
  if (SettingsResource <= 0) return 0;
  Handle rec = nullptr;
  {
    ResFileScope files(SettingsResource);
    rec = Get1Resource(kAutoloadType, 0);
  }
  if (!rec) return 0;
  const SInt32 size = static_cast<SInt32>(GetHandleSize(rec));
  // A record of length 0 counts as kind 0 and so answers -1, like one that was switched off.
  const unsigned char kind = size > 0 ? static_cast<unsigned char>((*rec)[0]) : 0;
  SInt16 result = 0;
  if (loadedState != none_loaded && kind == loadedState) {
    char first[kFileStrSize] = "";
    SInt32 i = 1;
    // The copy ends at the record's size as well as at the NUL, so a text without its terminator
    // is not read past the handle.
    SInt32 n = 0;
    while (i < size && (*rec)[i] && n < kFileStrSize - 1) first[n++] = (*rec)[i++];
    first[n] = 0;
    const SInt16 savedVolume = defaultVRefNum;
    defaultVRefNum = AppVRefNum;
    FileRec file{};
    const OSErr err = Str2FileRec(&file, first);
    defaultVRefNum = savedVolume;
    const FileRec* loaded = LoadedFile();
    result = (err == noErr && file.vRefNum == loaded->vRefNum && strcasecmp(file.name, loaded->name) == 0) ? 1 : 0;
  } else if (kind == 0) {
    result = -1;
  }
  ReleaseResource(rec);
  return result;
}

SInt16 SetCurrentAutoload() {
  if (loadedState == none_loaded) return -1;
  ResFileScope files(SettingsResource);
  Handle rec = GetAResource(kAutoloadType, 0);
  if (!rec) {
    rec = NewHandle(0);
    Str255 name;
    c2pstrcpy(name, GlobalString(sc_EMPTY_STRING));
    AddResource(rec, kAutoloadType, 0, name);
    if (ResError() != noErr) {
      const OSErr err = ResError();
      // A handle that AddResource refused still belongs to this code. Once added it belongs to the
      // resource file and is released, not disposed.
      DisposeHandle(rec);
      return err;
    }
  }
  char first[kFileStrSize] = "";
  char second[kFileStrSize] = "";
  const FileRec* file = LoadedFile();
  Designation(first, file, AppVRefNum);
  Designation(second, file, 0);
  // The 3 stands for the kind byte and two NULs. Texts of 5 and 12 characters need 20 bytes: the
  // first starts at offset 1, the second at 2 + 5 = 7.
  const SInt32 need = static_cast<SInt32>(std::strlen(first) + std::strlen(second) + 3);
  if (GetHandleSize(rec) < need) SetHandleSize(rec, need);
  OSErr err = MemError();
  if (err == noErr && GetHandleSize(rec) >= need) {
    // Taken only after the resize, because growing the handle can move its block.
    char* bytes = *rec;
    std::memcpy(bytes + 1, first, std::strlen(first) + 1);
    std::memcpy(bytes + 2 + std::strlen(first), second, std::strlen(second) + 1);
    bytes[0] = static_cast<char>(loadedState);
    ChangedResource(rec);
    WriteResource(rec);
    err = ResError();
    if (err == noErr) {
      UpdateResFile(SettingsResource);
      err = ResError();
    }
  } else if (err == noErr) {
    err = memFullErr;
  }
  ReleaseResource(rec);
  return err;
}

SInt16 TurnOffAutoload() {
  Handle rec = GetAResource(kAutoloadType, 0);
  if (!rec) return 0;
  if (GetHandleSize(rec) > 0) (*rec)[0] = 0;
  ChangedResource(rec);
  WriteResource(rec);
  OSErr err = ResError();
  // Asked before the release, since afterwards the handle no longer names a resource.
  const SInt16 home = HomeResFile(rec);
  if (err == noErr && home > 0) {
    UpdateResFile(home);
    err = ResError();
  }
  ReleaseResource(rec);
  return err;
}
