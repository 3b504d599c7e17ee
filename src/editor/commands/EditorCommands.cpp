// The editor's commands and the current-script window (see the header).
#include "editor/commands/EditorCommands.h"

#include <cstdio>

#include "editor/find/FindWindow.h"
#include "editor/help/HelpCalls.h"
#include "editor/keys/EditorKeys.h"
#include "editor/keys/EditorUndo.h"
#include "editor/live/ScriptEditorHooks.h"
#include "editor/markers/TextTools.h"
#include "editor/text/EditorFiles.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ScriptFiles.h"
#include "shell/menus/Commands.h"
#include "shell/menus/Menus.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"

// Carries out menu commands for editor windows and decides which window stands for the current
// script. EditorCommand splits the packed command, passes it to the helper for its menu, and
// refreshes the window only when the command was handled; a 0 leaves it to the caller. The script
// role is held in isCurScript (0 none, 1 plain, 2 live), in scriptWind, which names the live
// window, and in the window's procedure record. Around a script reload, EditorSetRestoreFlag has
// to run first, because EditorRestoreMenu revisits the windows only when restoreNeeded is set.
short restoreNeeded = 0;

namespace {
// Items of the editor's Tools menu.
enum : SInt16 {
  InteractiveMode = 1, ScrollOn = 2, SuspendScript = 3, WrapAroundTextItem = 4, BalanceItem = 6,
  StatisticsItem = 7, CountFindsItem = 8, ShiftLeftItem = 9, ShiftRightItem = 10, CommentLinesItem = 11,
  UncommentLinesItem = 12, UppercaseItem = 13, LowercaseItem = 14, JumpToSegmentItem = 15,
};

void SetCheck(SInt16 item, bool on) {
  if (MenuHandle tools = GetMenuHandle(kToolsMenu)) CheckMenuItem(tools, item, on);
}

void TitleUseButton(EditorRec* rec, short slot, const char* fallback) {
  if (!rec->useButton) return;
  Str255 title;
  CopyCStringToPascal(EditorShellText(slot, fallback), title);
  SetControlTitle(rec->useButton, title);
}

// Lines break at returns only, or wrap at the view width; then redrawn.
void SetWrapping(WindowPtr wind, bool wrap) {
  MTEHandle te = EditorText(wind);
  if (!te) return;
  MTESetNewline(te, wrap ? 0 : 1);
  RedrawTextEdit(wind, 1, nullptr);
}

// Reads the file again, asking first when the text has unsaved changes.
void RevertEditor(WindowPtr wind, EditorRec* rec) {
  if (rec->fileDirty) {
    char question[512];
    std::snprintf(question, sizeof question,
                  ConstantString(ZYM_SHELL_MESSAGES, __sgm_srf, "Discard the changes to \"%.200s\"?"), rec->file.name);
    if (Caution(question) == 2) return;
  }
  // After a failed load the window may already be gone, so rec is not touched again. The dirty
  // flag is cleared only once the file's text is in.
  if (!LoadInFile(wind, 0, 0, nullptr)) return;
  RedrawTextEdit(wind, 0, nullptr);
  rec->fileDirty = 0;
  Pages(wind, kKeyHome, 1, 0);
}

short FileCommand(WindowPtr wind, EditorRec* rec, SInt16 item) {
  // The live window's Save, Save As and Revert act on the script through the shell.
  const bool scriptSide = rec->isCurScript == 2 || rec->type == E_HELP;
  // Of the File items, only OpenSelectionItem and PrintItem are carried out here for a live or
  // help window; 0 leaves the others to the caller.
  if (scriptSide && item != OpenSelectionItem && item != PrintItem) return 0;
  switch (item) {
    case OpenSelectionItem: OpenSelection(wind); return 1;
    case Save:
      if (rec->noSaveMenuPatch) return 0;
      SaveEditorFile(wind, REGULAR);
      return 1;
    case SaveAs: SaveEditorFile(wind, SAVE_AS); return 1;
    case SaveCopyAs: SaveEditorFile(wind, SAVE_COPY); return 1;
    case Revert:
      if (mainRevertFlag) return 0;
      RevertEditor(wind, rec);
      return 1;
    case PrintItem: PrintEditorWindow(wind); return 1;
    default: return 0;
  }
}

// The cut, paste and clear cases call SetUpUndo first, because the undo record has to be prepared
// before the text and selection change. Copying and selecting need no record. An item without a
// case returns 0.
short EditCommand(WindowPtr wind, SInt16 item) {
  MTEHandle te = EditorText(wind);
  switch (item) {
    case EditUndoItem: DoUndo(); return 1;
    case EditCutItem:
      SetUpUndo(undo_cut, wind);
      MyTECut(wind);
      return 1;
    case EditCopyItem: MyTECopy(wind); return 1;
    case EditPasteItem:
      SetUpUndo(undo_paste, wind);
      MyTEPaste(wind);
      return 1;
    case EditClearItem:
      SetUpUndo(undo_clear, wind);
      MyTEDelete(wind);
      return 1;
    case EditSelectAll: MTESetSelect(0, 2147483647, te); return 1;
    case EditFindItem: DoFindReplaceDialog(); return 1;
    case FindAgainItem: EditorFind(wind, 0); return 1;
    case EnterSelItem: EnterSelection(wind); return 1;
    case ReplaceItem: EditorReplace(wind); return 1;
    case ReplaceFindItem:
      EditorReplace(wind);
      EditorFind(wind, 0);
      return 1;
    case ReplaceAllItem: EditorFind(wind, 1); return 1;
    default: return 0;
  }
}

// Returns 1 even for an item without a case, so EditorCommand treats each Tools command as
// handled.
short ToolsCommand(WindowPtr wind, SInt16 item) {
  switch (item) {
    case InteractiveMode:
      // The question comes before the switch is flipped, so a refusal leaves the option, the saved
      // settings and the windows alone. CheckOnCurrentScriptWindow comes last because it reads the
      // new value.
      if (ReallyWantToChange()) {
        options.interactiveEdit = options.interactiveEdit ? 0 : 1;
        SaveOptions(0);
        CheckOnCurrentScriptWindow();
      }
      break;
    case ScrollOn:
      options.interactiveScroll = options.interactiveScroll ? 0 : 1;
      SaveOptions(0);
      SetCheck(ScrollOn, options.interactiveScroll != 0);
      break;
    case SuspendScript:
      ScriptReadSuspended = ScriptReadSuspended ? 0 : 1;
      // The check mark means that script reading is on, so it is the reverse of the suspended
      // flag.
      SetCheck(SuspendScript, ScriptReadSuspended == 0);
      break;
    case WrapAroundTextItem:
      options.teWrapDefault = options.teWrapDefault ? 0 : 1;
      SetCheck(WrapAroundTextItem, options.teWrapDefault != 0);
      EditorCorrectWraparounds();
      SaveOptions(0);
      break;
    case BalanceItem: BalanceEditor(wind); break;
    case StatisticsItem: EditorStatistics(wind); break;
    case CountFindsItem: CountAllOccurrences(wind); break;
    case ShiftLeftItem:
    case ShiftRightItem:
      SetUpUndo(undo_shift, wind);
      ShiftEditor(wind, item == ShiftRightItem ? 1 : 0);
      break;
    case CommentLinesItem:
    case UncommentLinesItem:
      SetUpUndo(undo_comment, wind);
      CommentEditor(wind, item == CommentLinesItem ? 1 : 0);
      break;
    // Adding 224 modulo 256 equals subtracting 32: 97 + 224 = 321, which wraps to 65, so "a"
    // becomes "A". The lowercase item adds 32 to 65 through 90 instead.
    case UppercaseItem: ChangeCharactersInSelection(wind, 97, 122, 224); break;
    case LowercaseItem: ChangeCharactersInSelection(wind, 65, 90, 32); break;
    default: break;  // the segment jump is never enabled
  }
  return 1;
}

// A keyword menu's item inserts its own text.
short KeywordCommand(WindowPtr wind, SInt16 menuID, SInt16 item) {
  MenuHandle menu = GetMenuHandle(menuID);
  if (!menu) return 0;
  Str255 text;
  GetMenuItemText(menu, item, text);
  SetUpUndo(undo_function, wind);
  // A Pascal string keeps its length in byte 0 and its characters from byte 1, so "abs" is passed
  // as text + 1 with length 3.
  MyTEKey(reinterpret_cast<const char*>(text + 1), text[0], wind, 0);
  return 1;
}

// Turns a script window back into an ordinary file window. scriptWind is cleared only when it
// names this window, since another may already have claimed it during EditorRestoreMenu's walk.
// Wrapping is turned on again if the option asks for it, because script windows break lines at
// returns only.
void DemoteWindow(WindowPtr wind, EditorRec* rec) {
  TitleUseButton(rec, __sgm_ldassc, "Load as Script");
  rec->isCurScript = 0;
  if (WindowProcRec* procs = WindowProcs(wind)) {
    procs->CloseProc = CloseEditor;
    procs->NeedTimeProc = EditorCursorPatrol;
    procs->ModTitleProc = nullptr;
  }
  if (scriptWind == wind) scriptWind = nullptr;
  DrawEditorHeader(wind, 1, 0);
  if (options.teWrapDefault) SetWrapping(wind, true);
}

// A matching file alone is not enough: a script has to be loaded, CurrentInChange has to be
// nonzero, and the window needs its use button and a nonzero vRefNum. A null rec gives false, so
// EditorOf's result can be passed straight in.
bool ShowsCurrentScript(const EditorRec* rec) {
  return rec && rec->useButton && loadedState != none_loaded && CurrentInChange != 0 && rec->file.vRefNum != 0 &&
         SameEditorFile(rec->file, ConfigFile);
}

template <typename Visit>
void EachEditor(Visit visit) {
  if (!editWindowsList) return;
  for (SInt16 i = 0; i < editWindowsList->count; ++i) visit(*static_cast<WindowPtr*>(GetFromList(editWindowsList, i)));
}
}  // namespace

short EditorCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord*) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return 0;
  if (commandChar) return commandChar == 'n' ? static_cast<short>(DoCommand((kFileMenu << 16) | NewFileItem) != 0) : 0;
  const SInt16 menu = static_cast<SInt16>(command >> 16), item = static_cast<SInt16>(command & 0xFFFF);
  // Kept to tell at the end whether the dirty state flipped; EditorFollowDirty runs only on a
  // change, in either direction.
  const uint8_t wasDirty = rec->fileDirty;
  short handled = 0;
  if (menu == kFileMenu) {
    if (item >= OpenSelectionItem && item <= PrintItem) handled = FileCommand(wind, rec, item);
  } else if (menu == kEditMenu) {
    handled = EditCommand(wind, item);
  } else if (menu == kWindowsMenu) {
    MTEHandle te = EditorText(wind);
    if (item == HelpItem && rec->type != E_HELP && te && MTESelStart(te) != MTESelEnd(te)) {
      DoHelpOnSelection(wind);
      handled = 1;
    }
  } else if (menu == kUtilitiesMenu) {
    if (item == EvaluateThisItem || item == EvaluateAgain) {
      EvaluateExpression(reinterpret_cast<Handle>(MTEGetText(EditorText(wind))), item == EvaluateThisItem ? 1 : 0);
      handled = 1;
    }
  } else if (menu == kToolsMenu) {
    handled = ToolsCommand(wind, item);
  } else if (menu >= kFirstKeywordMenu && menu <= kLastKeywordMenu) {
    handled = KeywordCommand(wind, menu, item);
  }
  if (!handled) return 0;
  // A command may have closed the window (Revert of a file that vanished).
  if (!(rec = EditorOf(wind))) return 1;
  ResetScrolls(wind, 1, 0);
  HiliteMenu(0);
  if (rec->fileDirty != wasDirty) EditorFollowDirty(wind);
  CheckSomethingSelected(wind);
  return 1;
}

void EditorCorrectWraparounds() {
  EachEditor([](WindowPtr w) {
    EditorRec* rec = EditorOf(w);
    // Script windows are left out because SetCharacteristicsOfCurrent sets them to break at
    // returns only.
    if (rec && rec->isCurScript == 0 && rec->type != E_HELP) SetWrapping(w, options.teWrapDefault != 0);
  });
}

void SetCharacteristicsOfCurrent(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return;
  MTESetNewline(te, 1);
  if (!options.interactiveEdit) RedrawTextEdit(wind, 1, nullptr);
  // The Tools menu shows the state of the front window, so a window behind it leaves the marks
  // alone.
  if (FrontWindow() == wind) {
    if (MenuHandle tools = GetMenuHandle(kToolsMenu)) {
      CheckMenuItem(tools, InteractiveMode, options.interactiveEdit != 0);
      CheckMenuItem(tools, SuspendScript, ScriptReadSuspended == 0);
      for (SInt16 item : {ScrollOn, SuspendScript}) {
        if (options.interactiveEdit) EnableMenuItem(tools, item);
        else DisableMenuItem(tools, item);
      }
    }
  }
  WindowProcRec* procs = WindowProcs(wind);
  if (options.interactiveEdit) {
    rec->isCurScript = 2;
    TitleUseButton(rec, __sgm_reinit, "Reinitialise");
    scriptWind = wind;
    DrawEditorHeader(wind, 1, 0);
    if (procs) {
      procs->NeedTimeProc = SEBackground;
      procs->CloseProc = SEClose;
      procs->ModTitleProc = SEOptionTitleBar;
    }
    ResetSE();
  } else {
    ScriptReadSuspended = 0;
    rec->isCurScript = 1;
    TitleUseButton(rec, __sgm_svdnads, "Save & Reload Script");
    if (procs) {
      procs->NeedTimeProc = EditorCursorPatrol;
      procs->CloseProc = CloseEditor;
    }
    // The live window named here may be another than wind, so its title hook is removed before
    // scriptWind is cleared.
    if (scriptWind)
      if (WindowProcRec* live = WindowProcs(scriptWind)) live->ModTitleProc = nullptr;
    DrawEditorHeader(wind, 1, 0);
    scriptWind = nullptr;
  }
}

WindowPtr FindCurrentScriptWindow() {
  WindowPtr found = nullptr;
  EachEditor([&](WindowPtr w) {
    if (!found && ShowsCurrentScript(EditorOf(w))) found = w;
  });
  return found;
}

void CheckOnCurrentScriptWindow() {
  // After interactive editing is switched off, scriptWind still names the live window; this call
  // makes it plain and clears the marker. After it is switched on there may be no marker yet, so
  // the window is looked up by its file.
  if (scriptWind) SetCharacteristicsOfCurrent(scriptWind);
  if (options.interactiveEdit)
    if (WindowPtr w = FindCurrentScriptWindow()) SetCharacteristicsOfCurrent(w);
}

short ReallyWantToChange() {
  // With interactive editing already on, no question is asked. Otherwise only unsaved edits in the
  // window that shows the current script lead to one.
  if (options.interactiveEdit) return 1;
  WindowPtr w = FindCurrentScriptWindow();
  EditorRec* rec = w ? EditorOf(w) : nullptr;
  if (!rec || !rec->fileDirty) return 1;
  return MsgPrint(GlobalString(sc_WARNING), 2,
                  EditorShellText(__sgm_contsrep, "The window's unsaved edits will be replaced by the script. Go on?"),
                  16406, nullptr);
}

void EditorSetRestoreFlag(WindowPtr) {
  restoreNeeded = 1;
  ScriptReadSuspended = 0;
}

void EditorRestoreMenu(WindowPtr window) {
  if (!scriptWind) return;
  if (restoreNeeded && editWindowsList && editWindowsList->count) {
    PortSwitch port;
    // The marker follows the visit: the window made live names itself;
    // one demoted gives it up.
    scriptWind = nullptr;
    EachEditor([](WindowPtr w) {
      EditorRec* rec = EditorOf(w);
      if (!rec || !rec->useButton) return;
      SetPort(w);
      // A nonzero isCurScript in the second branch means the window held the role before, but its
      // file no longer matches the current script.
      if (ShowsCurrentScript(rec)) SetCharacteristicsOfCurrent(w);
      else if (rec->isCurScript) DemoteWindow(w, rec);
    });
  }
  restoreNeeded = 0;
  if (window && FrontWindow() == window && EditorOf(window)) EditorActivate(window, 1);
}

