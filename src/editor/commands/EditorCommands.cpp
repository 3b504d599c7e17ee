// The editor's commands (minimal form, see the header).
#include "editor/commands/EditorCommands.h"

#include <cstdio>

#include "editor/keys/EditorKeys.h"
#include "editor/keys/EditorUndo.h"
#include "editor/text/EditorFiles.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/menus/MenuBar.h"
#include "script/model/ScriptErrors.h"
#include "shell/menus/Commands.h"
#include "shell/menus/Menus.h"

short restoreNeeded = 0;

namespace {
void Note(const std::string& call) { editor_test::EditorCommandCalls().push_back(call); }

// Reads the file again, asking first when the text has unsaved changes.
void RevertEditor(WindowPtr wind, EditorRec* rec) {
  if (rec->fileDirty) {
    char question[512];
    std::snprintf(question, sizeof question,
                  ConstantString(ZYM_SHELL_MESSAGES, __sgm_srf, "Discard the changes to \"%.200s\"?"), rec->file.name);
    if (Caution(question) == 2) return;
  }
  if (!LoadInFile(wind, 0, 0, nullptr)) return;
  RedrawTextEdit(wind, 0, nullptr);
  rec->fileDirty = 0;
  Pages(wind, kKeyHome, 1, 0);
}

short FileCommand(WindowPtr wind, EditorRec* rec, SInt16 item) {
  const bool scriptSide = rec->isCurScript == 2 || rec->type == E_HELP;
  if (scriptSide && item != OpenSelectionItem && item != PrintItem) return 0;
  switch (item) {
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
    default: return 0;
  }
}
}  // namespace

short EditorCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord*) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return 0;
  if (commandChar) return commandChar == 'n' ? static_cast<short>(DoCommand((kFileMenu << 16) | NewFileItem) != 0) : 0;
  const SInt16 menu = static_cast<SInt16>(command >> 16), item = static_cast<SInt16>(command & 0xFFFF);
  const uint8_t wasDirty = rec->fileDirty;
  short handled = 0;
  if (menu == kFileMenu && item >= OpenSelectionItem && item <= PrintItem) handled = FileCommand(wind, rec, item);
  else if (menu == kEditMenu) handled = EditCommand(wind, item);
  if (!handled) return 0;
  // The window may have closed its record's file state; it is still open.
  if (!(rec = EditorOf(wind))) return 1;
  ResetScrolls(wind, 1, 0);
  HiliteMenu(0);
  if (rec->fileDirty != wasDirty) EditorFollowDirty(wind);
  CheckSomethingSelected(wind);
  return 1;
}

void EditorSetRestoreFlag(WindowPtr) {
  restoreNeeded = 1;
  ScriptReadSuspended = 0;
}

void EditorRestoreMenu(WindowPtr) { restoreNeeded = 0; }

void OpenEvaluator() { Note("OpenEvaluator"); }
void ShowScriptChanges() { Note("ShowScriptChanges"); }

namespace editor_test {
std::vector<std::string>& EditorCommandCalls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace editor_test
