// Files handed in (see the header).
#include "shell/events/FilesHandedIn.h"

#include <cstdio>
#include <cstring>

#include "foundations/files/FileChoosers.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/FileSpec.h"
#include "platform/files/FinderInfo.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "shell/events/EventLoop.h"
#include "shell/log/LogFile.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ProjectScripts.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/startup/Options.h"
#include "shell/startup/SettingsFile.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/windows/WindowPrepare.h"

namespace {

// The file's first line, up to its first carriage return, at most 99
// characters; "" when it cannot be read.
void FirstLine(const FileRec* file, char* line) {
  // Emptied before the open, so a file that cannot be opened yields "" and begins with no tag;
  // HandleText then treats it as ordinary text unless `ask` is -1.
  line[0] = 0;
  FILE* f = Fopen(file, "rb");
  if (!f) return;
  const size_t n = std::fread(line, 1, 99, f);
  std::fclose(f);
  // At most 99 bytes were read, so the terminator lands at index 99 at the latest and `line` must
  // hold 100 characters.
  line[n] = 0;
  // Cuts at whichever line end comes first: "#ab\r\ncd" becomes "#ab". Without a line end in the
  // first 99 bytes the whole piece is kept.
  if (char* cr = std::strpbrk(line, "\r\n")) *cr = 0;
}

// An empty tag matches nothing. Without the `*tag` test a comparison over zero characters would
// succeed for every text.
bool BeginsWith(const char* text, const char* tag) { return *tag && std::strncmp(text, tag, std::strlen(tag)) == 0; }

// A text that is no script: the LOG file when the user wants it so, else
// an editor window.
void OpenAsText(FileRec* file, const char* line) {
  // The user is asked only when the first line carries the tag that OpenLog writes into a new
  // file; any other text goes straight to the editor.
  if (BeginsWith(line, GlobalString(sc_LOG_TAG)) && AskOpenLog(file)) {
    OpenLog(file);
    return;
  }
  shellEditorHooks.OpenEditor(file, 0, 1, 0);
}

// Decides between script and text, then clears what is loaded and opens the script. With `ask` -1
// both the tag test and the question are skipped, so the file is opened as a script whatever its
// first line says. `noLoadScript` may be null.
void HandleText(FileRec* file, short* noLoadScript, short ask) {
  char line[100];
  FirstLine(file, line);
  if (ask != -1) {
    if (!BeginsWith(line, ConstantString(ZYM_SCRIPT_KEYWORDS, __ZYMTag, "#"))) {
      OpenAsText(file, line);
      return;
    }
    // With `ask` 1 anything loaded leads to the question; with 0 only a project does, so a single
    // loaded script goes on to be closed without asking here. With nothing loaded there is nothing
    // to replace and no question.
    if (loadedState != none_loaded && (ask || loadedState == project_loaded)) {
      const short answer = AskOpenAsScript(file);
      if (answer == 0) {
        OpenAsText(file, line);
        return;
      }
      // A negative answer means AskOpenAsScript has already put the file into the project, so the
      // project must stay open.
      if (answer < 0) return;
    }
  }
  // Clearing comes before opening, by CloseScriptOrProject when something is loaded and by CloseUp
  // when nothing is. If either returns 0 the file is dropped and the present state is kept.
  if (loadedState != none_loaded) {
    if (!CloseScriptOrProject(0)) return;
  } else if (!CloseUp()) {
    return;
  }
  CleanApplZone();
  // The flag is only ever raised, and only after a successful open, so the caller has to set it to
  // 0 beforehand to tell the outcomes apart.
  if (OpenAScript(file) && noLoadScript) *noLoadScript = 1;
}

// Says why a file handed in is not taken.
void ReportRefused(const FileRec* file, OSErr err) {
  char text[512];
  if (err == fnfErr || err == dirNFErr)
    std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_autonf, "\"%.200s\" can't be found."),
                  file->name);
  else if (err == notAFileErr)
    std::snprintf(text, sizeof text, "\"%.200s\" is not a file (a folder, pipe, device or socket) and is not opened.",
                  file->name);
  else
    std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_eos, "Error opening \"%.200s\" (%d)."),
                  file->name, static_cast<int>(err));
  // The refusal also goes to the LOG stream, which is null while no LOG file is open.
  MsgPrint(GlobalString(sc_FILE_ERROR), 7, text, NORMAL_OPTIONS, LogFP);
}

// Makes the file the current settings file and reads its options. This is refused while a project
// is open, before anything has been changed.
void HandleSettings(FileRec* file) {
  if (loadedState == project_loaded) {
    MsgPrint(GlobalString(sc_FILE_ERROR), 0, ConstantString(ZYM_SHELL_MESSAGES, __sgm_cpf, "A project is open."), 18,
             nullptr);
    return;
  }
  // The old file is closed before its reference is overwritten, as the reference is needed to
  // close it. Values of 0 or less count as not open.
  if (SettingsResource > 0) CloseResFile(SettingsResource);
  SettingsRes = *file;
  SettingsResource = SetUpSettingsResource(&SettingsRes, nullptr);
  // Both references follow the new file, even when the set-up gave no positive reference; the
  // options are then left as they were.
  HomeResource = SettingsResource;
  if (SettingsResource > 0) GetOptions(SettingsResource, 0);
}

}  // namespace

// Resolves the file, reads its Finder type and hands it to the matching branch. Only failures of
// those first two steps come back as errors: a cancelled close, a script that does not open or an
// unlisted type still gives noErr, so the caller cannot read success from the result.
OSErr HandlePassedInFile(FileRec* file, short* noLoadScript, short ask) {
  if (!file) return paramErr;
  FSSpec spec;
  FInfo info{};
  OSErr err = FileRecToFSSpec(file, &spec);
  // The Finder information is read only from a regular file, so this is
  // also where a pipe or a device is turned away before anything opens it.
  if (err == noErr) err = FSpGetFInfo(&spec, &info);
  if (err != noErr) {
    ReportRefused(file, err);
    return err;
  }
  switch (info.fdType) {
    case 'PREF': HandleSettings(file); break;
    case 'SETS':
      // The project is opened only once the loaded script or project has been closed; a refused
      // close leaves it in place.
      if (loadedState != none_loaded && !CloseScriptOrProject(0)) return noErr;
      CleanApplZone();
      OpenAProject(file);
      break;
    case 'TEXT': HandleText(file, noLoadScript, ask); break;
    case 'IMS_':
      // The record is copied, so it does not depend on the caller's `file` afterwards. There is
      // one slot: a second such file replaces the first.
      QueuedRunFile = *file;
      QueuedRunFileType = 'IMS_';
      break;
    case 'Mres':
    case 'MNoi': {
      // Its resources join the chain for good; its registrations bind only
      // to modules built into the program, as the registry reads them.
      const SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
      // The registry is read again only when the file really opened. The reference is not kept, as
      // the file is meant to stay open.
      if (ref > 0) ReadAvailableQorExtensions();
      break;
    }
    default: break;
  }
  return noErr;
}

// Maps the buttons to the answer: OK is the script, EXTRA the text. With a project loaded the
// cancel button is renamed and offered as the third choice, which adds the file to the project.
short AskOpenAsScript(FileRec* file) {
  const bool project = loadedState == project_loaded;
  char text[sizeof err_msg];
  std::snprintf(text, sizeof text,
                ConstantString(ZYM_SHELL_MESSAGES, project ? __sgm_tsop : __sgm_tos, "\"%.200s\""), file->name);
  const char* script = ConstantString(SHELL_MENU_NAMES, __smn_script, "Script");
  const char* asText = ConstantString(SHELL_MENU_NAMES, __smn_btxt, "Text");
  const char* header = ConstantString(SHELL_MENU_NAMES, __smn_mof, "Open");
  short answer;
  if (project) {
    answer = MsgPrint(header, 5, text,
                      ALLOW_OK | OK_DEFAULT | RENAME_OK | ALLOW_EXTRA | RENAME_EXTRA | ALLOW_CANCEL | RENAME_CANCEL |
                          NULLIFY_CANCEL,
                      nullptr, asText, ConstantString(SHELL_MENU_NAMES, __smn_bprj, "Project"), script);
  } else {
    answer = MsgPrint(header, 5, text, ALLOW_OK | OK_DEFAULT | RENAME_OK | ALLOW_EXTRA | RENAME_EXTRA, nullptr, asText,
                      script);
  }
  if (answer == MSG_OK) return 1;
  if (answer == MSG_EXTRA) return 0;
  // The order matters: the experiment is added, the menu is brought up to date, and then the entry
  // is looked up by CurrentConfigID and switched to. When the lookup gives 0 or less, the current
  // experiment stays.
  NewAddConfig(file, 1);
  UpdateExpMenu(0);
  const SInt16 found = FindActiveExp(CurrentConfigID);
  if (found > 0) NewChangeExp(found);
  return -1;
}

short AskOpenLog(FileRec* file) {
  char text[sizeof err_msg];
  std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_tolf, "\"%.200s\""), file->name);
  const short answer = MsgPrint(ConstantString(SHELL_MENU_NAMES, __smn_mlf, "LOG"), 5, text,
                                ALLOW_OK | OK_DEFAULT | RENAME_OK | ALLOW_EXTRA | RENAME_EXTRA, nullptr,
                                ConstantString(SHELL_MENU_NAMES, __smn_btxt, "Text"),
                                ConstantString(SHELL_MENU_NAMES, __smn_blog, "LOG"));
  // Every answer other than OK counts as text, so the LOG file is replaced only on an explicit
  // choice.
  return answer == MSG_OK ? 1 : 0;
}

// Borrows the global file type list for one dialog by swapping in a list of its own. If that list
// cannot be made, the dialog runs with the existing one.
void TestFileInFromFinder() {
  NavTypeListHandle saved = g_FileTypeList;
  NavTypeListHandle every = NewNavTypeList('****', 0, nullptr);
  if (every) g_FileTypeList = every;
  FileRec chosen{};
  const short found = FindFile("Get a test file", &chosen);
  // The global is put back before the temporary list is disposed of, and before the early return,
  // so it never points to freed memory.
  g_FileTypeList = saved;
  if (every) DisposeHandle(reinterpret_cast<Handle>(every));
  if (!found) return;
  // Only queues the choice; the event loop opens it at the end of its next plain pass. A cancelled
  // dialog leaves an earlier queued file untouched.
  autoOpenFile = chosen;
  autoOpenIsGeneral = 1;
}
