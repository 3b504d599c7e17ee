// The calls that the shell makes into the subsystems standing above it:
// the editor's windows, messages, help and live script window, and the
// builder's menus, views, configuration and graphic layout. The editor
// (`InstallEditorHooks`), the builder core (`InstallBuilderCoreHooks`),
// the layout (`InstallLayoutHooks`) and the factor builder
// (`InstallFactorHooks`) set them before start-up.
#pragma once

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"
#include "toolkit/text/MentovaTextEdit.h"

struct EntryType;
struct FileRec;

struct ShellEditorHooks {
  Hook<void()> InitZYMEditor{"InitZYMEditor"};
  Hook<WindowPtr(const FileRec*, short, short, short)> OpenEditor{"OpenEditor"};
  Hook<short(WindowPtr)> CloseEditor{"CloseEditor"};
  // Marks an editor window's text as saved; nothing for another window.
  Hook<void(WindowPtr)> MarkEditorSaved{"MarkEditorSaved"};
  Hook<MTEHandle(WindowPtr)> EditorText{"EditorText"};
  Hook<void(WindowPtr, short, short)> ResetScrolls{"ResetScrolls"};
  Hook<short(WindowPtr, short, short)> SetEditorView{"SetEditorView"};
  Hook<WindowPtr(const char*, const char*, short (*)(WindowPtr), short)> EditorMsg{"EditorMsg"};
  Hook<void(WindowPtr, const char*)> AddEditorMsg{"AddEditorMsg"};
  Hook<void()> ShowScriptChanges{"ShowScriptChanges"};
  Hook<void()> OpenEvaluator{"OpenEvaluator"};
  Hook<void()> OpenLogComment{"OpenLogComment"};
  Hook<short()> DoHelpInit{"DoHelpInit"};
  Hook<WindowPtr(short, WindowPtr)> OpenAPage{"OpenAPage"};
  Hook<void(short)> OpenHelp{"OpenHelp"};
  Hook<void()> CheckOnCurrentScriptWindow{"CheckOnCurrentScriptWindow"};
  Hook<void()> EditorCorrectWraparounds{"EditorCorrectWraparounds"};
  Hook<short()> ReallyWantToChange{"ReallyWantToChange"};
  // The live script window (`scriptWind`), or null.
  Hook<WindowPtr()> ScriptWindow{"ScriptWindow"};
  Hook<short(WindowPtr)> SEClose{"SEClose"};
  Hook<short(WindowPtr, short)> SEOptionTitleBar{"SEOptionTitleBar"};
  Hook<void(EntryType*)> SECorrectEntry{"SECorrectEntry"};
};

struct ShellBuilderHooks {
  // The builder core's.
  Hook<void()> ReadDesignerConfiguration{"ReadDesignerConfiguration"};
  Hook<short(short)> DoBuild{"DoBuild"};
  Hook<void(short)> DoBuildObject{"DoBuildObject"};
  Hook<short()> SetBuildMenuEnable{"SetBuildMenuEnable"};
  Hook<short(DialogPtr, unsigned char*)> CanScriptUndo{"CanScriptUndo"};
  Hook<void(DialogPtr)> DoScriptUndo{"DoScriptUndo"};
  Hook<void()> ToggleHierarchyView{"ToggleHierarchyView"};
  Hook<void()> ToggleFactorTableView{"ToggleFactorTableView"};
  Hook<void()> SetUpForMenuFillIn{"SetUpForMenuFillIn"};
  Hook<void(MenuHandle)> FillInExperimentKeywords{"FillInExperimentKeywords"};
  Hook<void(MenuHandle)> FillInActionKeywords{"FillInActionKeywords"};
  Hook<void(MenuHandle)> FillInStateKeywords{"FillInStateKeywords"};
  Hook<void()> DoneWithMenuFillIn{"DoneWithMenuFillIn"};
  Hook<void()> DoBuilderScriptClose{"DoBuilderScriptClose"};
  // The debug panel's counts: redirections, hierarchy records and links.
  Hook<SInt32()> CountRedirects{"CountRedirects"};
  Hook<SInt32()> HierRecCount{"HierRecCount"};
  Hook<SInt32()> HierLinkCount{"HierLinkCount"};
  // The graphic layout's.
  Hook<void()> OpenGraphicLayout{"OpenGraphicLayout"};
  Hook<short(WindowPtr)> CloseGraphicLayoutWindow{"CloseGraphicLayoutWindow"};
  Hook<void()> ExternReadLayout{"ExternReadLayout"};
  Hook<void()> TogglePaletteState{"TogglePaletteState"};
  Hook<void()> RestorePaletteTraps{"RestorePaletteTraps"};
  Hook<void()> SuspendGhostWindows{"SuspendGhostWindows"};
  Hook<void()> ResumeGhostWindows{"ResumeGhostWindows"};
  // The factor builder's.
  Hook<void()> DoSubjectInfoDialog{"DoSubjectInfoDialog"};
};

extern ShellEditorHooks shellEditorHooks;
extern ShellBuilderHooks shellBuilderHooks;
