// The LOG file's own lines (see the header).
#include "shell/log/LogFile.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "foundations/files/FileChoosers.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/DateTime.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/model/ScriptStrings.h"
#include "script/values/TokenRead.h"
#include "shell/about/AboutBox.h"
#include "shell/startup/DefaultPaths.h"
#include "platform/files/Folders.h"
#include "shell/startup/SettingsFile.h"
#include "shell/startup/ShellGlobals.h"

// Set by OpenScriptLog before the file is opened, so it names the chosen file even when the
// opening fails.
FileRec LogFile{};

namespace {

constexpr OSType kCreator = 'vlmr';
constexpr OSType kTextType = 'TEXT';

// The file the program-start block was last written to in this run.
char lastLogName[256] = "";
SInt16 lastLogVolume = 0;
bool haveLastLog = false;

// Compares the volume and, without regard to case, the name. Before the first block is written
// nothing matches.
bool IsLastLog(const FileRec* file) {
  return haveLastLog && file->vRefNum == lastLogVolume && strcasecmp(file->name, lastLogName) == 0;
}

// Needs an open `LogFP` and leaves the flushing to OpenLog. The month and hour are not padded and
// the year is cut to two digits: 7 March 2024 at 9:05:02 is written as "3/07/24" "9:05:02".
void WriteProgramStart() {
  DateTimeRec now;
  GetTime(&now);
  std::fputs("\r\r\r#=================================================================\r", LogFP);
  std::fprintf(LogFP, "%s:: \"%s\" \"%hd/%02hd/%02hd\" \"%hd:%02hd:%02hd\"\r",
               ConstantString(ZYM_SHELL_MESSAGES, __sgm_app, "Application"), LogApplicationName(), now.month,
               now.day, static_cast<short>(now.year % 100), now.hour, now.minute, now.second);
  std::fputs("#-----------------------------------------------------------------\r", LogFP);
}

// A new LOG file is recorded in the script's LOG entry, so the next
// opening finds the same file.
void RecordInLogEntry(const FileRec* file) {
  char keyword[256];
  std::snprintf(keyword, sizeof keyword, "%s", ConstantString(ZYM_SHELL_KEYWORDS, __sgc_lf, ""));
  // An empty keyword is not looked up. A script without the entry is left unchanged: the entry is
  // filled in here, not created.
  EntryRef* entry = keyword[0] ? LocateEntry(keyword) : nullptr;
  if (!entry) return;
  char text[kFileStrSize];
  if (FileRec2Str(text, file, 1) != noErr) return;
  SetOrAddATok(entry, 0, text);
}

// The save dialog for a LOG file; a cancel takes the default name in the
// preferences folder, never the program's own folder: that one is not the
// user's.
FileRec AskForLog(const char* defaultName) {
  FileRec file{};
  NavReplyRecord reply{};
  Str255 prompt, name;
  c2pstrcpy(prompt, ConstantString(ZYM_SHELL_MESSAGES, __sgm_newlf, "Save the LOG file as:"));
  c2pstrcpy(name, defaultName);
  FSSpec spec;
  // The user's choice counts only if the dialog and both conversions succeed; a failed conversion
  // ends in the same default as a cancel.
  if (PutFile(prompt, &reply, name, 1, kPutFileAppends) && NavGetFileSpec(&spec, &reply) == noErr &&
      FSSpecToFileRec(&spec, &file) == noErr)
    return file;
  // Cleared again because a failed conversion may have filled part of the record.
  file = FileRec{};
  std::snprintf(file.name, sizeof file.name, "%s", defaultName);
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  // When the folder cannot be found, volume and directory stay 0 and the record holds the bare
  // name.
  if (FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRefNum, &dirID) == noErr) {
    file.vRefNum = vRefNum;
    file.parID = dirID;
  }
  return file;
}

}  // namespace

// Replaces the open LOG file and writes the header lines the new one needs: the tag for a file
// just made, and the program-start block when it is not the file last started in this run.
void OpenLog(FileRec* logFile) {
  if (!logFile) return;
  FileRec file = *logFile;
  // Has to be asked before the open, as "a+" creates a missing file and the answer would then be
  // yes for a new one too.
  const bool existed = FExists(&file) != 0;
  // The old file is closed before the new one is tried, so after a failure no LOG file is open and
  // the line-writing functions do nothing.
  CloseLog();
  LogFP = Fopen(&file, "a+");
  if (!LogFP) {
    MsgPrint(GlobalString(sc_FILE_ERROR), 7,
             ConstantString(ZYM_SHELL_MESSAGES, __sgm_errolog, "The LOG file can't be opened."), ALLOW_OK + OK_DEFAULT,
             nullptr);
    return;
  }
  if (!existed) {
    SetFileCreatorAndType(&file, kCreator, kTextType);
    // This becomes the first line of the file, by which HandleText later recognises a LOG file
    // handed in.
    std::fprintf(LogFP, "%s\r", GlobalString(sc_LOG_TAG));
    RecordInLogEntry(&file);
  }
  // Reopening the same file for another experiment adds no second block. Only the last file is
  // remembered, so opening A, B and A again writes three.
  if (!IsLastLog(&file)) {
    WriteProgramStart();
    std::snprintf(lastLogName, sizeof lastLogName, "%s", file.name);
    lastLogVolume = file.vRefNum;
    haveLastLog = true;
  }
  std::fflush(LogFP);
}

void CloseLog() {
  if (!LogFP) return;
  std::fclose(LogFP);
  // The null pointer marks the file as closed: a second call returns at once and the stream is not
  // closed twice.
  LogFP = nullptr;
}

void LogExperimentLoaded(const char* name) {
  if (!LogFP) return;
  DateTimeRec now;
  GetTime(&now);
  // A null name is written as an empty quoted string, since passing null to %s is not allowed.
  std::fprintf(LogFP, "\t%s: \"%s\" \"%hd:%02hd:%02hd\"\r",
               ConstantString(ZYM_SHELL_MESSAGES, __sgm_els, "ExperimentLoaded"), name ? name : "", now.hour,
               now.minute, now.second);
  std::fflush(LogFP);
}

// Settles the file in three steps: the token in the script's entry, a choice by the user when that
// token is unusable, or the default name when there is no token. OpenLog then does the opening and
// reports its own failures.
void OpenScriptLog() {
  char keyword[256];
  std::snprintf(keyword, sizeof keyword, "%s", ConstantString(ZYM_SHELL_KEYWORDS, __sgc_lf, ""));
  EntryRef* entry = keyword[0] ? LocateEntry(keyword) : nullptr;
  const char* token = entry ? GetATokWithInfoAndVersions(entry, 0, nullptr, nullptr) : nullptr;
  const char* defaultName = ConstantString(ZYM_SHELL_MESSAGES, __sgm_deflog, "Mentova.log");
  FileRec file{};
  if (token && token[0]) {
    // The default folder is filled in before the token is parsed, so StrToFileRec starts from it.
    file.vRefNum = defaultVRefNum;
    file.parID = defaultProjectDir;
    const OSErr err = StrToFileRec(&file, token);
    // A LOG file not made yet is fine: the name is filled.
    if (err != noErr && !(err == fnfErr && file.name[0])) {
      MsgPrint(ScriptMessage(__cfs_SE), -2,
               ConstantString(ZYM_SHELL_MESSAGES, __sgm_bdlog, "The LOG file entry names no usable file."),
               ALLOW_OK + OK_DEFAULT, nullptr);
      file = AskForLog(defaultName);
      if (splash) UpdateSplash(splash, 0);
      // The choice is kept in the script, so the next opening finds it.
      char text[kFileStrSize];
      // `entry` cannot be null here, because this branch is reached only with a token read from
      // it. The script is changed only while CurrentInChange is set.
      if (CurrentInChange && FileRec2Str(text, &file, 1) == noErr) SetOrAddATok(entry, 0, text);
    }
  } else {
    std::snprintf(file.name, sizeof file.name, "%s", defaultName);
    // The script's folder, also where the path option names no default.
    file.vRefNum = scriptDefaultVRefNum ? scriptDefaultVRefNum : defaultVRefNum;
    file.parID = defaultProjectDir;
  }
  LogFile = file;
  OpenLog(&file);
}

void OpenExperimentLog(const char* experimentName) {
  // The LOG file must be opened first, since the experiment line goes to `LogFP`; if the opening
  // failed, no line is written.
  OpenScriptLog();
  LogExperimentLoaded(experimentName);
}

// Finds the name once and keeps it in a static buffer for later calls. The result belongs to this
// function and must not be freed.
const char* LogApplicationName() {
  static char name[256] = "";
  if (!name[0]) {
    char path[1024];
    // readlink adds no terminator, so one byte is held back for the zero set below. A result of 0
    // or less leads to the fallback name.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
      path[n] = 0;
      // Keeps what follows the last slash: "/opt/bin/app" gives "app".
      const char* slash = std::strrchr(path, '/');
      nstrcpy(name, slash ? slash + 1 : path, sizeof name);
    } else {
      std::snprintf(name, sizeof name, "%s", ConstantString(ZYM_SHELL_MESSAGES, __sgm_qor, "Mentova"));
    }
  }
  return name;
}

namespace log_test {
void ForgetLastLog() {
  // This flag alone makes the next OpenLog write a program-start block; the other two are reset
  // with it.
  haveLastLog = false;
  lastLogName[0] = 0;
  lastLogVolume = 0;
}
}  // namespace log_test
