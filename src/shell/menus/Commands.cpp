// Command routing and the handlers of the shell's menus (see the header).
#include "shell/menus/Commands.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/files/FileChoosers.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/clipboard/Scrap.h"
#include "platform/dialogs/Dialog.h"
#include "platform/files/Catalog.h"
#include "platform/menus/HelpMenu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/textedit/TextEdit.h"
#include "runtime/files/RunCompiledFile.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/about/AboutBox.h"
#include "shell/console/Console.h"
#include "shell/debug/BugReport.h"
#include "shell/log/LogFile.h"
#include "shell/menus/MenuEnabling.h"
#include "shell/menus/Menus.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/options/OptionsDialogs.h"
#include "shell/run/RunWindow.h"
#include "shell/run/StartingRuns.h"
#include "shell/scripts/ProjectCreation.h"
#include "shell/scripts/ProjectScripts.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/scripts/ScriptsDialog.h"
#include "shell/services/DialogRunner.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/windows/IconWindows.h"
#include "toolkit/windows/WindowPrepare.h"

namespace {

// Splits a menu value into menu and item and carries the choice out. DoCommand offers it to the
// front window first, then switches to one handler per menu, and its own result tells the caller
// whether to go on. Changes of script or experiment are not made here: handlers leave a number in
// changeToThisExperiment for a later pass. Commands that choose files share AskForFile, then
// update the globals ConfigFile or LogFile, or a script attribute through SetFirstToken. Lookups
// that may well find nothing run inside a QuietReads scope.
SInt16 MenuOf(SInt32 command) { return static_cast<SInt16>(command >> 16); }
SInt16 ItemOf(SInt32 command) { return static_cast<SInt16>(command & 0xFFFF); }

const char* ShellMessage(short slot) { return ConstantString(ZYM_SHELL_MESSAGES, slot, ""); }
const char* ShellKeyword(short slot) { return ConstantString(ZYM_SHELL_KEYWORDS, slot, ""); }

// The message shown for commands blocked while script reading is off.
void ReadingSuspendedMessage() {
  MsgPrint(ShellMessage(__sgm_menus), 0, ShellMessage(__sgm_scrdis), ALLOW_EXIT | ALLOW_OK | OK_DEFAULT, LogFP);
}

// The experiment menu: the switch is carried out by the next plain pass.
void ChooseExperiment(SInt16 item) {
  // A refusal here leaves both the check mark and the pending request untouched.
  if (!CheckForSaveCurrent(item)) return;
  if (MenuHandle menu = GetMenuHandle(kExperimentsMenu)) {
    // The mark moves at once, although CurrentInChange still holds the old item until the switch
    // is made.
    if (CurrentInChange) CheckMenuItem(menu, CurrentInChange, false);
    CheckMenuItem(menu, item, true);
  }
  // A chosen experiment is stored as its item number, from 1. The negative values are other
  // requests: -1 from Revert, -2 from Open, -3 from Reinit.
  changeToThisExperiment = item;
}

void DoAppleMenu(SInt16 item) {
  switch (item) {
    case kAboutItem: DoAboutZYM(nullptr, 0); break;
    case kAppleHelpItem: shellEditorHooks.OpenHelp(1); break;
    case kBugReportItem: GenerateBugReport(); break;
    default: break;  // desk accessories: none here
  }
}

// The script-defined path: the item's entry runs its dialog.
void DoScriptMenu(SInt16 menuID, SInt16 item) {
  MenuLinkStruct* link = FindMenuLink(menuID);
  // A menu without a link record has no entries to look up, so the choice goes on by its numbers
  // alone.
  if (!link) {
    RunMenuDialog(menuID, item);
    return;
  }
  if (!link->items || item < 1 || item > link->items->count) return;
  // Menu items count from 1 and the list from 0, so item 3 reads element 2. The range test above
  // keeps the index inside the list.
  auto* itemLink = static_cast<ItemLinkStruct*>(GetFromList(link->items, static_cast<SInt16>(item - 1)));
  if (itemLink->ref) RunDialog(itemLink->ref, nullptr);
}

// The file of the current data-file attribute, false when there is none.
bool CurrentDataFile(EntryRef* exp, FileRec* file) {
  // The token is copied out, so nothing after the quiet scope depends on the pointer the lookup
  // returned.
  char copy[kFileStrSize];
  {
    QuietReads quiet(kQuietAttribNotFound);
    const char* text = GetAttribTok(exp, ShellKeyword(__sgc_dataf), 0);
    std::snprintf(copy, sizeof copy, "%s", text ? text : "");
  }
  // A missing attribute and an empty token both end up as an empty copy, and both mean no data
  // file.
  if (!copy[0]) return false;
  // A failed conversion still counts when it filled in a name, so callers can get a record that
  // names a file but did not fully resolve.
  return StrToFileRec(file, copy) == noErr || file->name[0];
}

// Asks with the save dialog: false when cancelled. `existing` says what
// the command does with a file that is there already.
bool AskForFile(short promptSlot, const char* defaultName, short reminder, PutFileExisting existing,
                FileRec* chosen) {
  Str255 prompt, name;
  CopyCStringToPascal(ShellMessage(promptSlot), prompt);
  CopyCStringToPascal(defaultName ? defaultName : "", name);
  NavReplyRecord reply;
  FSSpec spec;
  // Cancelling and a reply that yields no file both give false. `chosen` may be used only after
  // true.
  if (!PutFile(prompt, &reply, name, reminder, existing) || NavGetFileSpec(&spec, &reply) != noErr) return false;
  return FSSpecToFileRec(&spec, chosen) == noErr;
}

// Writes `file` as the first token of `ref`'s attribute `keyword`.
void SetFirstToken(EntryRef* ref, const char* keyword, const FileRec* file) {
  char written[kFileStrSize];
  // The path is converted before the attribute is looked up, so a failed conversion does not leave
  // a newly created, empty attribute behind.
  if (FileRec2Str(written, file, 1) != noErr) return;
  // With a null keyword `ref` itself takes the token. SwitchLog uses this for an entry that holds
  // its value directly.
  EntryRef* attrib = keyword ? LocateOrCreateAttrib(ref, keyword) : ref;
  if (attrib) SetOrAddATok(attrib, 0, written);
}

}  // namespace

// The value 0x00030002, for example, is item 2 of menu 3. HandleClearKey builds such a value
// itself, so a key can take the same path as a menu choice.
SInt32 DoCommand(SInt32 mResult) {
  const SInt16 menu = MenuOf(mResult);
  const SInt16 item = ItemOf(mResult);
  // The chosen title goes back to normal before the command runs: a dialog
  // the command opens must not stand under a menu that looks still open.
  if (menu) HiliteMenu(0);
  WindowPtr front = FrontWindow();
  if (WindowProcRec* rec = front ? WindowProcs(front) : nullptr; rec && rec->CommandHook) {
    PrepareStruct save;
    // The hook runs between the prepare and restore calls, as the window's other procedures do in
    // this file. The restore comes before the result is tested, so both outcomes pass through it.
    PrepareWindA4(front, &save);
    const short taken = rec->CommandHook(0, front, mResult, nullptr);
    RestoreWindA4(&save);
    // The hook's nonzero answer is returned as it is, and the menus are not checked again on this
    // path.
    if (taken) return taken;
  }
  switch (menu) {
    case 0: break;
    case kBuilderObjectsMenu: shellBuilderHooks.DoBuildObject(item); break;
    case kExperimentsMenu: ChooseExperiment(item); break;
    case kOptionsMenu: DoOptionsMenu(item); break;
    case kHelpMenu:
      DoHelpSectionsMenu(item);
      HiliteMenu(0);
      return 1;
    case kToolsMenu: break;  // the editor's hook takes these
    case kAppleMenu: DoAppleMenu(item); break;
    case kFileMenu: {
      // The only 0 from DoFile is Quit, and it must reach the caller unchanged because it ends the
      // program.
      const SInt16 result = DoFile(item);
      HiliteMenu(0);
      return result;
    }
    case kEditMenu: DoEdit(item); break;
    case kRunMenu:
      if (!DoTask(item)) return 0;
      break;
    case kBuilderMenu: shellBuilderHooks.DoBuild(item); break;
    case kWindowsMenu: DoWindowsMenu(item); break;
    case kUtilitiesMenu:
      if (!DoUtils(item)) return 0;
      break;
    // The item is ignored here: the fixed 3 leads to help page 1.
    case kSystemHelpMenu: DoHelpSectionsMenu(3); break;
    default:
      // This range must be caught before the script menus, or its choices would be looked up as
      // menu links.
      if (menu >= kFirstKeywordMenu && menu <= kLastKeywordMenu) break;  // the editor's
      DoScriptMenu(menu, item);
      break;
  }
  HiliteMenu(0);
  // The command may have changed the front window or the script, so the enabling is brought up to
  // date. A value without a menu skips this.
  if (menu) CheckMenusEnabled();
  return 1;
}

SInt16 DoFile(SInt16 item) {
  switch (item) {
    case NewProjectItem: CreateProject(); break;
    // The -2 only asks for another script. The open itself happens after this command has
    // returned.
    case OpenItem: changeToThisExperiment = -2; break;
    case CloseScriptItem: CloseScriptOrProject(1); break;
    case NewFileItem: {
      // Only the name is filled in. The other fields stay zero, so the record names no place on
      // disk.
      FileRec file{};
      std::snprintf(file.name, sizeof file.name, "%s", ShellMessage(__sgm_untitle));
      shellEditorHooks.OpenEditor(&file, 0, 1, 0);
      break;
    }
    case EditFileItem: shellEditorHooks.OpenEditor(nullptr, 0, 1, 0); break;
    case EditThisItem: {
      SetUpWatchCursor();
      // The item goes off while the script is opened for editing. SetFileMenuEnable turns it on
      // again when an experiment is current and design mode is on.
      if (MenuHandle file = GetMenuHandle(kFileMenu)) DisableMenuItem(file, EditThisItem);
      shellEditorHooks.OpenEditor(&ConfigFile, 0, 1, 10);
      EndWatchCursor();
      break;
    }
    case Save:
      if (!configDirty) break;
      // A script that has no file yet takes the Save As path, and cancelling there keeps
      // configDirty set.
      if (ConfigHere) {
        // A failed write keeps the changes marked unsaved.
        if (SaveConfig() == 0) configDirty = 0;
      } else if (SaveAsConfig(1)) {
        configDirty = 0;
      }
      break;
    case SaveAs:
      if (SaveAsConfig(1)) configDirty = 0;
      break;
    // The copy leaves configDirty alone, because the script's own file still lacks the changes.
    case SaveCopyAs: SaveAsConfig(0); break;
    case Revert:
      // The question is asked only when there are changes to lose, and an answer other than 1
      // keeps them.
      if (configDirty && Caution(ShellMessage(__sgm_rss)) != 1) break;
      changeToThisExperiment = -1;
      break;
    case PageSetupItem: DoPrintSetup(); break;
    case Quit: return 0;
    default: break;
  }
  return 1;
}

void DoEdit(SInt16 item) {
  WindowPtr front = FrontWindow();
  WindowProcRec* rec = front ? WindowProcs(front) : nullptr;
  if (!rec) return;
  DialogPtr dial = IsDialogWindow(front) ? GetDialogFromWindow(front) : nullptr;
  PrepareStruct save;
  PrepareWindA4(front, &save);
  // Mode 0 means no EditProc, so the text is edited here. Mode 1 hands the command to EditProc.
  // Mode -1 edits the text here and then tells EditProc about it.
  short mode = 0;
  if (rec->EditProc) {
    mode = 1;
    if (rec->autoEdit) {
      const short active = dial ? GetActiveInDialog(dial) : 0;
      bool listActive = false;
      // Only a window with lists can have something other than text active, so the item type is
      // looked up just for those.
      if (rec->hasLists && dial && active > 0) {
        int16_t type = 0;
        Handle h = nullptr;
        Rect box;
        GetDialogItem(dial, active, &type, &h, &box);
        // The mask drops the Dialog Manager's disabled bit: a disabled text item has type 144, and
        // 144 & 127 is 16, which is editText.
        listActive = (type & 0x7F) != editText;
      }
      if (!listActive) mode = -1;
    }
  }
  // The window's own text record wins over the dialog's. CheckEditMenuEnables chooses in the same
  // order, so the items it enables act on the text it looked at.
  TEHandle te = rec->text ? reinterpret_cast<TEHandle>(rec->text) : (dial ? GetDialogTextEditHandle(dial) : nullptr);
  short code = edit_Null;
  bool scriptUndo = false;
  if (mode == 1) {
    switch (item) {
      case EditUndoItem:
        // A notifyOnly window does not get the undo code. Its undo goes to the builder's script
        // undo instead.
        if (rec->notifyOnly)
          scriptUndo = true;
        else
          code = edit_Undo;
        break;
      case EditCutItem: code = edit_Cut; break;
      case EditCopyItem: code = edit_Copy; break;
      case EditPasteItem: code = edit_Paste; break;
      case EditClearItem: code = edit_Clear; break;
      case EditDuplicateItem: code = edit_Duplicate; break;
      case EditSelectAll: code = edit_SelectAll; break;
      case EditNewItem: code = edit_New; break;
      case EditImportItem: code = edit_Import; break;
      default: break;
    }
  } else {
    short redo = 0;
    switch (item) {
      case EditUndoItem:
        // Typing in the dialog is undone first. Only when there is none does the command reach
        // back to script changes.
        if (dial && CanTextUndo(dial, &redo))
          PerformTextUndo(dial);
        else
          scriptUndo = true;
        break;
      case EditCutItem:
      case EditCopyItem:
      case EditPasteItem:
      case EditClearItem:
        // This comes before the text changes, and also when there turns out to be no text to act
        // on.
        if (dial) CloseTextUndo(dial);
        if (!te) break;
        // Cut and copy empty the desk scrap first, since otherwise data of other types from an
        // earlier copy would stay beside the new text.
        if (item == EditCutItem || item == EditCopyItem) ZeroScrap();
        if (item == EditCutItem) TECut(te);
        if (item == EditCopyItem) TECopy(te);
        // TextEdit cuts and copies into a private scrap, so the text has to be carried to the desk
        // scrap before other programs or windows can paste it.
        if (item == EditCutItem || item == EditCopyItem) TEToScrap();
        if (item == EditPasteItem) {
          // The reverse step must come before the paste, or TextEdit would insert its own last cut
          // and not what the clipboard holds now.
          TEFromScrap();
          TEPaste(te);
        }
        if (item == EditClearItem) TEDelete(te);
        break;
      case EditSelectAll:
        if (dial) CloseTextUndo(dial);
        // TextEdit pulls an end beyond the text back to the last character, so a large number
        // selects everything.
        if (te) TESetSelect(0, 32000, te);
        break;
      default: break;
    }
  }
  // Script undo replaces the notice to EditProc: neither a code nor edit_Changed is sent after it.
  if (scriptUndo) {
    shellBuilderHooks.DoScriptUndo(dial);
  } else if (mode == 1) {
    if (code != edit_Null) rec->EditProc(front, code, 0);
  } else if (mode == -1) {
    // This is sent after the edit so the procedure sees the new text. It also follows items that
    // changed nothing, such as Copy.
    rec->EditProc(front, edit_Changed, 0);
  }
  // Nothing may return between the prepare call and this line, or the saved state would not be put
  // back.
  RestoreWindA4(&save);
}

SInt16 DoTask(SInt16 item) {
  // While reading is suspended only Run gets through. The other items show the message and count
  // as handled.
  if (ScriptReadSuspended && item != RunItem) {
    ReadingSuspendedMessage();
    return 1;
  }
  const short hilite = activateFrontWindowHilite;
  // The front window is deactivated and activated again before an item runs, with the hilite flag
  // at 0 for both calls. The flag's former value is put back right after.
  activateFrontWindowHilite = 0;
  ActivateFrontWindow(0);
  ActivateFrontWindow(1);
  activateFrontWindowHilite = hilite;
  switch (item) {
    case RunItem: return DoRunItem(0);
    case PracticeItem: return DoRunItem(1);
    case BuildItem: {
      // Chooses a file it does not write; the item is never enabled.
      FileRec unused{};
      if (!AskForFile(__sgm_sas, "", 0, kPutFileReplaces, &unused)) return 1;
      CloseRunWindow(0);
      if (DoDlogList(ShellKeyword(__sgc_bd)))
        if (EntryRef* exp = GetCurExpEntry(0)) ExternRunExp(exp, 1);
      return 1;
    }
    case RunTextItem: RunDiskIMS(); return 1;
    case RunWindowItem: OpenRunWindow(); return 1;
    default: return 1;
  }
}

SInt16 DoRunItem(SInt16 practice) {
  EntryRef* exp = GetCurExpEntry(0);
  // Without a current experiment there is nothing to run, and the command still counts as done.
  if (!exp) return 1;
  bool useCompiled = false;
  {
    QuietReads quiet(kQuietAttribNotFound);
    const char* compiled = GetAttribTok(exp, ShellKeyword(practice ? __sgc_upf : __sgc_urf), 0);
    // The attribute must hold a non-empty token to count. The compiled file is named separately
    // for practice and for run.
    useCompiled = compiled && *compiled;
  }
  // A compiled file makes the first dialog list unnecessary. The second list is shown in both
  // cases, and stopping in either one calls off the run.
  if (!useCompiled && !DoDlogList(ShellKeyword(__sgc_bd))) return 1;
  if (!DoDlogList(ShellKeyword(practice ? __sgc_pd : __sgc_rd))) return 1;
  // The mode passed on is 1 for a run and 2 for practice, unlike this method's own 0 and nonzero.
  const SInt16 result = ExternRunExp(exp, practice ? 2 : 1);
  // The result picks what follows: 0 shows nothing more, -1 shows one closing dialog list, and
  // other values show another.
  if (result == 0) return 1;
  if (result == -1)
    DoDlogList(ShellKeyword(practice ? __sgc_pracb : __sgc_runb));
  else
    DoDlogList(ShellKeyword(practice ? __sgc_prace : __sgc_rune));
  return 1;
}

SInt16 DoUtils(SInt16 item) {
  switch (item) {
    case ScriptsItem: DoScriptsDialog(1, 0); break;
    case ChangeLog: SwitchLog(); break;
    case LogCommentItem: shellEditorHooks.OpenLogComment(); break;
    case ViewLogItem: ViewLogFile(); break;
    case ChangeDataFileItem: ChangeDataFile(1); break;
    case ViewDataFileItem: ViewDataFile(); break;
    case EditNotesItem: ExperimentNotes(); break;
    case ReinitItem: changeToThisExperiment = -3; break;
    case ShowChangesItem: shellEditorHooks.ShowScriptChanges(); break;
    default: break;
  }
  return 1;
}

void DoWindowsMenu(SInt16 item) {
  WindowPtr front = FrontWindow();
  WindowProcRec* rec = front ? WindowProcs(front) : nullptr;
  switch (item) {
    case ConsoleItem: Open_BannerWindow(); break;
    case ViewExperimentItem: shellBuilderHooks.OpenGraphicLayout(); break;
    case SubjectInfoItem: shellBuilderHooks.DoSubjectInfoDialog(); break;
    case HierarchyItem: shellBuilderHooks.ToggleHierarchyView(); break;
    case CellSelectItem: shellBuilderHooks.ToggleFactorTableView(); break;
    case HelpItem: shellEditorHooks.OpenHelp(0); break;
    case TrialsItem: OpenRunWindow(); break;
    case EvaluatorItem: shellEditorHooks.OpenEvaluator(); break;
    case ZoomItem:
      // A window in its standard state zooms back to the size the user gave it, and one in another
      // state zooms out to the standard size.
      if (rec && rec->ZoomProc) rec->ZoomProc(front, InStandardState(front) ? inZoomIn : inZoomOut, Point{0, 0});
      break;
    case IconifyItem:
      if (!front) break;
      // One item serves both directions. A front window that cannot become an icon is taken to be
      // one and is opened again.
      if (CanIconifyWindow(front))
        IconifyWindow(front, rec ? rec->icon : 0);
      else
        DeiconifyWindow(front);
      break;
    case CloseItem:
      if (rec && rec->CloseProc) {
        WindowSetSegUnload(front);
        PrepareStruct save;
        // The restore after closing works from `save` alone, so it does not need the window, which
        // CloseProc may have disposed of.
        PrepareWindA4(front, &save);
        rec->CloseProc(front);
        RestoreWindA4(&save);
      }
      break;
    default:
      // Items from this number on stand for open windows and not for fixed commands.
      if (item >= kFirstListedWindow) WindowSelectedFromMenu(item);
      break;
  }
}

void DoOptionsMenu(SInt16 item) {
  switch (item) {
    case GeneralOptions: DoGeneralOptions(); break;
    case ExpOptions: DoExpOptions(); break;
    case EditorOptions: DoEditorOptions(); break;
    case BuilderOptions: DoBuilderOptions(); break;
    case GraphicOptions: DoGraphicOptions(); break;
    case OptionsToDefItem: SaveOptionsInResFile(SettingsResource, 128); break;
    default: break;
  }
}

void DoHelpSectionsMenu(SInt16 item) {
  if (item == 1) {
    shellEditorHooks.OpenHelp(0);
    return;
  }
  // Pages follow the first item, so item 2 opens page 0 and item 3 opens page 1. Nothing opens
  // when the help cannot be set up.
  if (shellEditorHooks.DoHelpInit()) shellEditorHooks.OpenAPage(static_cast<short>(item - 2), nullptr);
}

SInt16 SaveAsConfig(SInt16 makeCurrent) {
  // SaveConfig takes no file argument, so the target is passed by swapping the global. The old
  // record is needed to undo that, and later to find the project's entry.
  const FileRec kept = ConfigFile;
  FileRec chosen{};
  if (!AskForFile(__sgm_sas, ConfigFile.name, 0, kPutFileReplaces, &chosen)) return 0;
  ConfigFile = chosen;
  const bool failed = SaveConfig() != 0;
  // Both a failure and a plain copy go back to the old file, but only the copy reports success.
  // configDirty is left to the callers.
  if (failed || !makeCurrent) {
    ConfigFile = kept;
    // A failed write leaves the script as it was: unsaved, on its old file.
    return failed ? 0 : 1;
  }
  // The project is told only after the write has succeeded, so it does not come to name a file
  // that was not written.
  RenameProjectConfig(&kept, &chosen);
  RealBannerUpdate();
  // An open script window shows the file name in its title and in the Windows menu, so both follow
  // the change.
  if (WindowPtr live = shellEditorHooks.ScriptWindow()) {
    Str255 title;
    CopyCStringToPascal(ConfigFile.name, title);
    SetWTitle(live, title);
    ChangeWindowMenuName(live);
  }
  return 1;
}

void SwitchLog() {
  if (ScriptReadSuspended) {
    ReadingSuspendedMessage();
    return;
  }
  FileRec chosen{};
  if (!AskForFile(__sgm_newlf, LogFile.name, 0, kPutFileAppends, &chosen)) return;
  // The same file is recognised by name without regard to case, together with volume and folder. A
  // file of the same name elsewhere is a real switch.
  if (strcasecmp(chosen.name, LogFile.name) == 0 && chosen.vRefNum == LogFile.vRefNum &&
      chosen.parID == LogFile.parID)
    return;
  LogFile = chosen;
  OpenLog(&LogFile);
  char name[256];
  std::snprintf(name, sizeof name, "%s", ShellKeyword(__sgc_lf));
  // The new LOG is already open here. Without a keyword only the note of it in the script is left
  // out.
  if (!name[0]) return;
  EntryRef* entry = nullptr;
  {
    QuietReads quiet(kQuietEntryNotFound);
    entry = LocateEntry(name);
  }
  // The first switch creates the entry, and later ones replace its first token.
  if (!entry) entry = AllocNewEntry(name, 1);
  if (entry) SetFirstToken(entry, nullptr, &LogFile);
}

SInt16 ChangeDataFile(SInt16 reminder) {
  EntryRef* exp = GetCurExpEntry(-1);
  if (!exp) return 0;
  FileRec current{};
  const bool has = CurrentDataFile(exp, &current);
  FileRec chosen{};
  if (!AskForFile(__sgm_sdfile, has ? current.name : "", reminder, kPutFileAppends, &chosen)) return 0;
  FSSpec spec;
  // The file is created at once so the attribute names one that exists. For a file already there
  // the call only gives an error, which is ignored, and its data stays.
  if (FileRecToFSSpec(&chosen, &spec) == noErr) FSpCreate(&spec, 'vlmr', 'TEXT', 0);
  SetFirstToken(exp, ShellKeyword(__sgc_dataf), &chosen);
  return 1;
}

void ViewDataFile() {
  // A chosen file is written to the attribute and read back on the next round, which then opens
  // it. Cancelling the choice ends the loop.
  for (;;) {
    EntryRef* exp = GetCurExpEntry(-1);
    if (!exp) return;
    FileRec file{};
    if (CurrentDataFile(exp, &file)) {
      shellEditorHooks.OpenEditor(&file, 1, 1, 16);
      return;
    }
    if (!ChangeDataFile(0)) return;
  }
}

void ViewLogFile() {
  if (!LogFP) return;
  // Lines still in the stdio buffer must be on disk first, because the editor opens the file by
  // its record and not through LogFP.
  std::fflush(LogFP);
  shellEditorHooks.OpenEditor(&LogFile, 0, 1, 11);
}

void ExperimentNotes() {
  EntryRef* exp = GetCurExpEntry(-1);
  if (!exp) return;
  char notes[] = "Notes";
  char block[] = "ExperimentNotes";
  EntryRef* entry = nullptr;
  {
    QuietReads quiet(kQuietEntryNotFound | kQuietAttribNotFound);
    entry = LocateEntry(notes);
  }
  // The notes entry is made in its own block the first time notes are opened.
  if (!entry) entry = AllocNewEntryInBlock(notes, 1, block);
  if (!entry) return;
  char name[256];
  std::snprintf(name, sizeof name, "%s", GetEntryName(name, exp) ? name : "");
  // The attribute carries the experiment's name, so experiments with different names keep separate
  // notes in the one entry.
  if (EntryRef* attrib = LocateOrCreateAttrib(entry, name)) RunDCODCommand(attrib, "Editor", nullptr);
}

void CrashSave() {
  SaveAsConfig(0);
  // This runs even when the dialog was cancelled or the write failed. _Exit calls no exit handlers
  // or static destructors, so code registered there does not run.
  std::_Exit(1);
}

SInt16 RangeCheck(EntryRef* entry) {
  // A missing entry passes, and so does an entry without the attribute, since TokenSaysNo answers
  // 0 for null.
  if (!entry) return 1;
  QuietReads quiet(kQuietAttribNotFound);
  const char* token = GetAttribTok(entry, ShellKeyword(__sgc_rn), 0);
  return TokenSaysNo(token) ? 0 : 1;
}

void DoPrintSetup() {}
