// The scripts of a project (see the header).
#include "shell/scripts/ProjectScripts.h"

#include <cstdio>
#include <cstring>

#include "foundations/files/FileChoosers.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Keeps a project's scripts as 'CONF' resources: the designation text is stored under the script's
// name, and the resource id ties the record to its experiments. Adding scans the file first and
// creates the record under the id the scan leaves. Removing takes the experiments out before the
// record that links them. Looking a script up turns the stored text back into a file record and,
// when that fails, asks the user and rewrites the same resource under its old id.
constexpr unsigned short kLocateFlags = NULLIFY_CANCEL + OK_DEFAULT + ALLOW_CANCEL + ALLOW_OK;

// Grows the handle when the text and its NUL need more room but does not shrink it, so a 1000-byte
// block keeps its size and older bytes may remain after the NUL. When the handle can't grow, the
// old text stays.
void StoreDesignation(Handle rsrc, const char* text) {
  const Size need = static_cast<Size>(std::strlen(text) + 1);
  if (GetHandleSize(rsrc) < need) SetHandleSize(rsrc, need);
  if (GetHandleSize(rsrc) < need) return;
  std::memcpy(*rsrc, text, static_cast<size_t>(need));
}

}  // namespace

SInt16 UpdateConfigLocation(Handle rsrc, FileRec* config) {
  if (!rsrc) {
    Str255 name;
    c2pstrcpy(name, config->name);
    rsrc = GetNamedResource(kConfigType, name);
    if (!rsrc) return -1;
  }
  char prompt[512];
  std::snprintf(prompt, sizeof prompt, ConstantString(ZYM_SHELL_MESSAGES, __sgm_ffs, "Where is \"%.100s\"?"),
                config->name);
  FileRec found{};
  if (!FindFile(prompt, &found)) {
    // Released here even when the caller passed the handle in, so after -1 the caller must not use
    // it again.
    ReleaseResource(rsrc);
    return -1;
  }
  char text[kFileStrSize];
  FileRec2Str(text, &found, 0);
  SInt16 id;
  ResType type;
  Str255 oldName;
  GetResInfo(rsrc, &id, &type, oldName);
  Str255 name;
  c2pstrcpy(name, found.name);
  // The id goes back unchanged because the experiments refer to the script by it.
  SetResInfo(rsrc, id, name);
  StoreDesignation(rsrc, text);
  ChangedResource(rsrc);
  WriteResource(rsrc);
  UpdateResFile(HomeResFile(rsrc));
  *config = found;
  return 1;
}

SInt16 FigureConfigFile(SInt16 ID, FileRec* config) {
  Handle rsrc = GetAResource(kConfigType, ID);
  if (!rsrc) return 0;
  char text[kConfigBlockSize + 1];
  const Size size = GetHandleSize(rsrc);
  // At most 1000 bytes are taken into a buffer of 1001, so the text ends in a NUL even when the
  // resource fills its block. A 40-byte resource gives n = 40 and the NUL at text[40].
  const size_t n = static_cast<size_t>(size < kConfigBlockSize ? size : kConfigBlockSize);
  std::memcpy(text, *rsrc, n);
  text[n] = 0;
  if (StrToFileRec(config, text) == noErr) {
    ReleaseResource(rsrc);
    return 1;
  }
  // The part after the last colon is the file's name: "Disk:Tests:Stroop" gives "Stroop", and text
  // without a colon is used whole.
  const char* colon = std::strrchr(text, ':');
  nstrcpy(config->name, colon ? colon + 1 : text, sizeof config->name);
  char message[512];
  std::snprintf(message, sizeof message,
                ConstantString(ZYM_SHELL_MESSAGES, __sgm_cfnf, "The project's script \"%.200s\" can't be found."),
                config->name);
  if (MsgPrint(GlobalString(sc_FILE_ERROR), 0, message, kLocateFlags, LogFP) == MSG_CANCEL) {
    ReleaseResource(rsrc);
    return 0;
  }
  // Only a script the user found again counts as located.
  return UpdateConfigLocation(rsrc, config) == 1 ? 1 : 0;
}

SInt16 NewAddConfig(FileRec* in_addme, SInt16 putEx) {
  FileRec file{};
  if (in_addme) {
    file = *in_addme;
  } else if (!FindFile(ConstantString(ZYM_SHELL_MESSAGES, __sgm_loce, "Choose a script:"), &file)) {
    return 0;
  }
  Str255 name;
  c2pstrcpy(name, file.name);
  if (Handle existing = GetNamedResource(kConfigType, name)) {
    ReleaseResource(existing);
    MsgPrint(ScriptMessage(__cfs_SE), 2,
             ConstantString(ZYM_SHELL_MESSAGES, __sgm_ahs, "This script is already part of the project."),
             ALLOW_OK + OK_DEFAULT, LogFP);
    return 0;
  }
  SInt16 id = 0;
  // A positive result goes on to create the record under the id left in `id`. -1 ends quietly,
  // while any other result is reported as a script without experiments.
  const SInt16 result = AddThisFile(&file, &id, 1);
  if (result > 0) {
    Handle block = NewHandleClear(kConfigBlockSize);
    if (!block) return 0;
    char text[kFileStrSize];
    FileRec2Str(text, &file, 0);
    StoreDesignation(block, text);
    AddResource(block, kConfigType, id, name);
    if (ResError() != noErr) {
      // A block that could not be added still belongs to this method; once added it belongs to the
      // resource file.
      DisposeHandle(block);
      return 0;
    }
    UpdateResFile(CurResFile());
    if (putEx) PutExList();
    return id;
  }
  if (result != -1) {
    char message[512];
    std::snprintf(message, sizeof message,
                  ConstantString(ZYM_SHELL_MESSAGES, __sgm_nexpa, "\"%.200s\" defines no experiments."), file.name);
    MsgPrint(GlobalString(sc_FILE_ERROR), 0, message, ALLOW_OK + OK_DEFAULT, nullptr);
  }
  return 0;
}

void RemoveConfig(const char* name) {
  Str255 pname;
  c2pstrcpy(pname, name ? name : "");
  Handle rsrc = GetNamedResource(kConfigType, pname);
  if (!rsrc) return;
  SInt16 id;
  ResType type;
  Str255 found;
  GetResInfo(rsrc, &id, &type, found);
  RemoveExpForConf(id);
  PutExList();
  RemoveResource(rsrc);
  // RemoveResource takes the record out of the resource map but leaves its memory to the caller.
  DisposeHandle(rsrc);
  UpdateResFile(CurResFile());
}

void RenameProjectConfig(const FileRec* oldFile, const FileRec* newFile) {
  if (loadedState != project_loaded || !oldFile || !newFile) return;
  Str255 oldName;
  c2pstrcpy(oldName, oldFile->name);
  Handle rsrc = GetNamedResource(kConfigType, oldName);
  if (!rsrc) return;
  const SInt16 savedVolume = defaultVRefNum;
  const SInt32 savedDir = defaultProjectDir;
  defaultVRefNum = projectVRefNum;
  defaultProjectDir = projectDirID;
  char text[kFileStrSize];
  const OSErr err = FileRec2Str(text, newFile, 0);
  // Put back before the error is looked at, so both outcomes leave the caller's defaults as they
  // were.
  defaultVRefNum = savedVolume;
  defaultProjectDir = savedDir;
  if (err != noErr) {
    ReleaseResource(rsrc);
    return;
  }
  SInt16 id;
  ResType type;
  Str255 found;
  GetResInfo(rsrc, &id, &type, found);
  Str255 name;
  c2pstrcpy(name, newFile->name);
  SetResInfo(rsrc, id, name);
  StoreDesignation(rsrc, text);
  ChangedResource(rsrc);
  WriteResource(rsrc);
  UpdateResFile(HomeResFile(rsrc));
}
