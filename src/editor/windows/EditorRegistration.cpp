// The editor's registration: its windows, messages, help, evaluator and
// live script window serve the shell's menus, start-up and runs; its undo
// is forgotten with the dialogs' text undo; a script read that makes new
// slots rebuilds the live window's line map.
#include "editor/windows/EditorRegistration.h"

#include "editor/commands/EditorCommands.h"
#include "editor/evaluator/Evaluate.h"
#include "editor/help/HelpReader.h"
#include "editor/keys/EditorUndo.h"
#include "editor/live/ScriptEditorHooks.h"
#include "editor/logcomment/LogComment.h"
#include "editor/messages/EditorMessages.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/dialogs/UndoHooks.h"

namespace {

void MarkSaved(WindowPtr window) {
  if (EditorRec* rec = EditorOf(window)) rec->fileDirty = 0;
}

WindowPtr LiveScriptWindow() { return scriptWind; }

void FollowNewSlots() {
  if (scriptWind) SetUpSE();
}

}  // namespace

void InstallEditorHooks() {
  ShellEditorHooks& e = shellEditorHooks;
  e.InitZYMEditor.Set(InitZYMEditor);
  e.OpenEditor.Set(OpenEditor);
  e.CloseEditor.Set(CloseEditor);
  e.MarkEditorSaved.Set(MarkSaved);
  e.EditorText.Set(EditorText);
  e.ResetScrolls.Set(ResetScrolls);
  e.SetEditorView.Set(SetEditorView);
  e.EditorMsg.Set(EditorMsg);
  e.AddEditorMsg.Set(AddEditorMsg);
  e.ShowScriptChanges.Set(ShowScriptChanges);
  e.OpenEvaluator.Set(OpenEvaluator);
  e.OpenLogComment.Set(OpenLogComment);
  e.DoHelpInit.Set(DoHelpInit);
  e.OpenAPage.Set(OpenAPage);
  e.OpenHelp.Set(OpenHelp);
  e.CheckOnCurrentScriptWindow.Set(CheckOnCurrentScriptWindow);
  e.EditorCorrectWraparounds.Set(EditorCorrectWraparounds);
  e.ReallyWantToChange.Set(ReallyWantToChange);
  e.ScriptWindow.Set(LiveScriptWindow);
  e.SEClose.Set(SEClose);
  e.SEOptionTitleBar.Set(SEOptionTitleBar);
  e.SECorrectEntry.Set(SECorrectEntry);
  undoHooks.FreeEditorUndo.Set(FreeUndo);
  ScriptSlotsChangedHook = FollowNewSlots;
}
