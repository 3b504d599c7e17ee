// Finding, making and opening the settings file, and the autoload record.
#include "shell/startup/SettingsFile.h"

#include <cstdio>
#include <cstring>

#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/Catalog.h"
#include "platform/files/FileSpec.h"
#include "platform/files/Folders.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"
#include "shell/startup/Options.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/startup/ShellGlobals.h"

namespace {

void AddCopy(Handle source, ResType type, SInt16 id, const char* name) {
  if (!source) return;
  Handle copy = source;
  if (HandToHand(&copy) != noErr) return;
  Str255 pname;
  c2pstrcpy(pname, name);
  AddResource(copy, type, id, pname);
}

// The text of `bytes[from, end)` up to its NUL, bounded by the record; the
// index after the NUL (or `end`) in `*next`.
void RecordText(const char* bytes, SInt32 from, SInt32 end, char* out, size_t size, SInt32* next) {
  SInt32 i = from;
  size_t n = 0;
  while (i < end && bytes[i]) {
    if (n + 1 < size) out[n++] = bytes[i];
    ++i;
  }
  out[n] = 0;
  *next = i < end ? i + 1 : end;
}

}  // namespace

SInt16 FExists(const FileRec* file) {
  FSSpec spec;
  if (!file || FileRecToFSSpec(file, &spec) != noErr) return 0;
  CatInfo info;
  return FSpGetCatInfo(&spec, &info) == noErr ? 1 : 0;
}

void SetDefaultPrefFile() {
  std::snprintf(SettingsRes.name, sizeof SettingsRes.name, "%s",
                ConstantString(ZYM_SHELL_MESSAGES, __sgm_resfil, "Mentova Settings"));
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  HGetVol(nullptr, &vRefNum, &dirID);
  SettingsRes.vRefNum = vRefNum;
  SettingsRes.parID = dirID;
  if (FExists(&SettingsRes)) return;
  SInt16 prefVRefNum = 0;
  SInt32 prefDirID = 0;
  if (FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &prefVRefNum, &prefDirID) == noErr) {
    SettingsRes.vRefNum = prefVRefNum;
    SettingsRes.parID = prefDirID;
  }
}

SInt16 SetUpSettingsResource(FileRec* resource, MakeResourceProc MakeProc) {
  FSSpec spec;
  OSErr err = FileRecToFSSpec(resource, &spec);
  SInt16 ref = err == noErr ? FSpOpenResFile(&spec, fsRdWrPerm) : -1;
  if (ref == -1 && err == noErr) err = ResError();
  if (ref == -1 && err != noErr) {
    Str255 name;
    c2pstrcpy(name, resource->name);
    ref = HOpenResFile(resource->vRefNum, resource->parID, name, fsRdWrPerm);
    if (ref == -1) err = ResError();
  }
  if (ref != -1) return ref;
  const bool missing = (err == fnfErr || err == resNotFound || err == dirNFErr) && !FExists(resource);
  if (!missing) {
    // A file that is there but does not open stays untouched: making a new
    // one in its place would lose the user's settings.
    char text[256];
    if (err == opWrErr)
      std::snprintf(text, sizeof text, "%s",
                    ConstantString(ZYM_SHELL_MESSAGES, __sgm_sao, "The settings file is in use."));
    else
      std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_eos, "Error opening \"%.200s\" (%d)."),
                    resource->name, static_cast<int>(err));
    MsgPrint(GlobalString(sc_FILE_ERROR), 0, text, ALLOW_EXIT + EXIT_DEFAULT, LogFP);
    return -1;
  }
  if (!MakeProc) return -1;
  MakeProc(resource);
  if (FileRecToFSSpec(resource, &spec) == noErr) ref = FSpOpenResFile(&spec, fsRdWrPerm);
  if (ref == -1 || ResError() != noErr) {
    SysBeep(10);
    return -1;
  }
  return ref;
}

void MakePreferenceFile(FileRec* resource) {
  SettingsRes = *resource;
  FSSpec spec;
  if (FileRecToFSSpec(resource, &spec) != noErr) return;
  FSpCreateResFile(&spec, kMentovaCreator, kSettingsFileType, 0);
  if (ResError() != noErr) return;
  const SInt16 saved = CurResFile();
  const SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
  if (ref == -1) return;
  Handle autoRec = NewHandleClear(kAutoloadRecordSize);
  Str255 empty;
  c2pstrcpy(empty, GlobalString(sc_EMPTY_STRING));
  AddResource(autoRec, kAutoloadType, 0, empty);
  // The application's defaults lie below the new, empty file in the chain.
  Handle defaults = GetAResource(kOptionsType, 128);
  AddCopy(defaults, kOptionsType, 128, "Default Options");
  AddCopy(defaults, kOptionsType, 0, "Options");
  UpdateResFile(ref);
  CloseResFile(ref);
  UseResFile(saved);
}

SInt16 CheckForAutoload() {
  if (cancel_autoload) return 0;
  if (SettingsResource < 0) return 0;
  const SInt16 saved = CurResFile();
  UseResFile(SettingsResource);
  Handle rec = Get1Resource(kAutoloadType, 0);
  UseResFile(saved);
  if (!rec) return 0;
  const SInt32 size = static_cast<SInt32>(GetHandleSize(rec));
  const char* bytes = *rec;
  loadedState = size > 0 ? static_cast<unsigned char>(bytes[0]) : 0;
  if (loadedState == none_loaded) {
    ReleaseResource(rec);
    return 0;
  }
  char first[256];
  char second[256];
  SInt32 next = 0;
  RecordText(bytes, 1, size, first, sizeof first, &next);
  RecordText(bytes, next, size, second, sizeof second, &next);
  const short kind = loadedState;
  ReleaseResource(rec);

  FileRec file{};
  bool found = first[0] && Str2FileRec(&file, first) == noErr && FExists(&file);
  if (!found) found = second[0] && Str2FileRec(&file, second) == noErr;
  if (found) {
    if (kind == project_loaded)
      OpenAProject(&file);
    else
      OpenAScript(&file);
    return 1;
  }
  char text[256];
  std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_autonf, "\"%.200s\" can't be found."),
                first);
  MsgPrint(GlobalString(sc_FILE_ERROR), 7, text, NORMAL_OPTIONS, LogFP);
  loadedState = none_loaded;
  return 0;
}
