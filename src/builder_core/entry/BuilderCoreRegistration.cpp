// The builder core's registration: its object names, builder data and
// related attributes serve the attribute dialogs; its menus, undo, views,
// configuration and counters serve the shell; its undo step is forgotten
// with the dialogs' text undo.
#include "builder_core/entry/BuilderCoreRegistration.h"

#include "attributes/AttributeHooks.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/config/KeywordMenus.h"
#include "builder_core/entry/BuilderScriptClose.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/hierarchy/BuilderCounters.h"
#include "builder_core/preview/HierarchyWindow.h"
#include "builder_core/values/RelatedAttribs.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/dialogs/UndoHooks.h"

namespace {

// The counts are read anew at each call, so the shell gets the current value of hierRecCount, not
// one copied at registration.
SInt32 HierRecs() { return hierRecCount; }
SInt32 HierLinks() { return hierLinkCount; }

}  // namespace

void InstallBuilderCoreHooks() {
  // Of the two data attribute lookups, LocateDataAttrib returns null for a missing attribute and
  // leaves it missing, while LocateOrCreateDataAttrib creates it as a recorded edit.
  AttributeHooks& a = attributeHooks;
  a.OKNewName.Set(OKNewName);
  a.LocateDataAttrib.Set(LocateDataAttrib);
  a.LocateOrCreateDataAttrib.Set(LocateOrCreateDataAttrib);
  a.LocateRelatedAttrib.Set(LocateRelatedAttrib);

  ShellBuilderHooks& s = shellBuilderHooks;
  s.ReadDesignerConfiguration.Set(ReadDesignerConfiguration);
  s.DoBuild.Set(DoBuild);
  s.DoBuildObject.Set(DoBuildObject);
  s.SetBuildMenuEnable.Set(SetBuildMenuEnable);
  // The two undo hooks work as a pair. CanScriptUndo compares the window with the step's owner,
  // but DoScriptUndo ignores its window argument and acts on whatever step is current, so the
  // caller has to ask first.
  s.CanScriptUndo.Set(CanScriptUndo);
  s.DoScriptUndo.Set(DoScriptUndo);
  s.ToggleHierarchyView.Set(ToggleHierarchyView);
  s.ToggleFactorTableView.Set(ToggleFactorTableView);
  s.SetUpForMenuFillIn.Set(SetUpForMenuFillIn);
  s.FillInExperimentKeywords.Set(FillInExperimentKeywords);
  s.FillInActionKeywords.Set(FillInActionKeywords);
  s.FillInStateKeywords.Set(FillInStateKeywords);
  s.DoneWithMenuFillIn.Set(DoneWithMenuFillIn);
  s.DoBuilderScriptClose.Set(DoBuilderScriptClose);
  s.CountRedirects.Set(CountRedirects);
  s.HierRecCount.Set(HierRecs);
  s.HierLinkCount.Set(HierLinks);

  // This gives the toolkit a way to drop the builder's finished step without including a builder
  // header. A step still being recorded survives the call.
  undoHooks.ClearScriptUndo.Set(ClearScriptUndo);
}
