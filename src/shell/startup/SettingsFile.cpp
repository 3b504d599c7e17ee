// Finding, making and opening the settings file, and the autoload record.
//
// Start-up never stops at the settings: a damaged file is moved aside and
// the defaults taken; a folder that cannot hold them (not writable, or no
// folder at all) is named in a message and the settings are kept for the
// session only, in a private folder of the temporary folder that goes
// with the process. Nothing goes into the application's folder then.
#include "shell/startup/SettingsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/Catalog.h"
#include "platform/files/FileSpec.h"
#include "platform/files/Folders.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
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

// The session's own settings folder, made the first time it is needed.
std::string sessionFolder;

void RemoveSessionFolder() {
  std::error_code ec;
  if (!sessionFolder.empty()) std::filesystem::remove_all(sessionFolder, ec);
}

// Points `resource` at the session's folder; false when even the
// temporary folder takes nothing.
bool UseSessionFolder(FileRec* resource) {
  std::error_code ec;
  if (sessionFolder.empty() || !std::filesystem::is_directory(sessionFolder, ec)) {
    std::string made = SpecialFolderPath(kTemporaryFolderType) + "/mentova-settings-XXXXXX";
    if (!::mkdtemp(made.data())) return false;
    sessionFolder = made;
    static const bool removedAtExit = std::atexit(RemoveSessionFolder) == 0;
    (void)removedAtExit;
  }
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  if (GetPOSIXFolderID(sessionFolder, &vRefNum, &dirID) != noErr) return false;
  resource->vRefNum = vRefNum;
  resource->parID = dirID;
  return true;
}

// The POSIX path of a designation ("" when its folder is gone).
std::string PathOf(const FileRec* file) {
  FSSpec spec;
  std::string path;
  if (FileRecToFSSpec(file, &spec) != noErr) return path;
  const OSErr err = FSpGetPOSIXPath(&spec, &path);
  return err == noErr || err == fnfErr ? path : std::string();
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

void Say(const char* text) { MsgPrint(GlobalString(sc_FILE_ERROR), 7, text, NORMAL_OPTIONS, LogFP); }

// The one message of settings kept for the session only.
void SayKeptForTheSession(const std::string& why) {
  char text[700];
  std::snprintf(text, sizeof text, "The settings can't be kept: %.500s. They are kept for this session only.",
                why.c_str());
  Say(text);
}

// Why the preferences folder cannot be had: the part of its path that is
// in the way.
std::string FolderFault(const std::string& folder) {
  struct stat st {};
  for (std::string at = folder; !at.empty(); at = FolderOf(at)) {
    if (::stat(at.c_str(), &st) != 0) continue;
    if (!S_ISDIR(st.st_mode)) return "\"" + at + "\" is not a folder";
    break;
  }
  return "the folder \"" + folder + "\" can't be made";
}

// The settings for this session only, after the message naming `why`;
// the user's readable file, when there is one, is where they start from.
SInt16 OpenForTheSession(FileRec* resource, MakeResourceProc MakeProc, const std::string& why,
                         const std::string& userFile) {
  SayKeptForTheSession(why);
  FileRec session = *resource;
  if (!UseSessionFolder(&session)) return -1;
  const std::string copy = PathOf(&session);
  std::error_code ec;
  if (!userFile.empty() && !copy.empty() &&
      std::filesystem::copy_file(userFile, copy, std::filesystem::copy_options::overwrite_existing, ec))
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  *resource = session;
  SettingsRes = session;
  FSSpec spec;
  SInt16 ref = FileRecToFSSpec(resource, &spec) == noErr ? FSpOpenResFile(&spec, fsRdWrPerm) : -1;
  if (ref == -1) {
    // The user's file did not read either: the defaults, in a file of its own.
    if (!copy.empty()) std::filesystem::remove(copy, ec);
    MakeProc(resource);
    if (FileRecToFSSpec(resource, &spec) == noErr) ref = FSpOpenResFile(&spec, fsRdWrPerm);
  }
  return ref;
}

// Where the settings go without a file beside the application: the
// preferences folder, else (said in one message) the session's folder.
void PreferencesFolderOrSession(FileRec* resource) {
  SInt16 prefVRefNum = 0;
  SInt32 prefDirID = 0;
  if (FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &prefVRefNum, &prefDirID) == noErr) {
    resource->vRefNum = prefVRefNum;
    resource->parID = prefDirID;
    return;
  }
  SayKeptForTheSession(FolderFault(SpecialFolderPath(kPreferencesFolderType)));
  // Never the application's folder: a designation that fails names no file.
  if (!UseSessionFolder(resource)) resource->vRefNum = kNoFileVRefNum;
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
  PreferencesFolderOrSession(&SettingsRes);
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
  if (ref != -1) {
    // A file in a folder that takes no new file cannot be saved either.
    const std::string path = PathOf(resource);
    if (!MakeProc || sessionFolder == FolderOf(path) || ::access(FolderOf(path).c_str(), W_OK) == 0) return ref;
    CloseResFile(ref);
    return OpenForTheSession(resource, MakeProc, "the folder \"" + FolderOf(path) + "\" can't be written", path);
  }
  const bool missing = (err == fnfErr || err == resNotFound || err == dirNFErr) && !FExists(resource);
  if (!missing && MakeProc && (err == mapReadErr || err == eofErr)) {
    // Damaged: kept beside itself for a look, and the start goes on with
    // the defaults in a new file.
    const std::string path = PathOf(resource);
    const std::string aside = path + ".damaged";
    if (!path.empty() && std::rename(path.c_str(), aside.c_str()) == 0) {
      char text[1100];
      std::snprintf(text, sizeof text,
                    "The settings file \"%.500s\" is damaged. It was kept as \"%.500s\"; the program starts with the "
                    "default settings.",
                    path.c_str(), aside.c_str());
      Say(text);
      SetDefaultPrefFile();
      *resource = SettingsRes;
      return SetUpSettingsResource(resource, MakeProc);
    }
  }
  if (!missing && MakeProc && (err == permErr || err == wPrErr || err == vLckdErr)) {
    const std::string path = PathOf(resource);
    return OpenForTheSession(resource, MakeProc, "the file \"" + path + "\" can't be written", path);
  }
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
  if (ref != -1 && ResError() == noErr) return ref;
  if (ref != -1) CloseResFile(ref);
  const std::string path = PathOf(resource);
  if (!path.empty() && sessionFolder == FolderOf(path)) return -1;  // said already
  return OpenForTheSession(resource, MakeProc, "the folder \"" + FolderOf(path) + "\" can't be written", "");
}

void MakePreferenceFile(FileRec* resource) {
  SettingsRes = *resource;
  FSSpec spec;
  if (FileRecToFSSpec(resource, &spec) != noErr) return;
  FSpCreateResFile(&spec, kMentovaCreator, kSettingsFileType, 0);
  if (ResError() != noErr) return;
  ResFileScope files;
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
}

SInt16 CheckForAutoload() {
  if (cancel_autoload) return 0;
  if (SettingsResource < 0) return 0;
  Handle rec = nullptr;
  {
    ResFileScope files(SettingsResource);
    rec = Get1Resource(kAutoloadType, 0);
  }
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
