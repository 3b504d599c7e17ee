// The factor builder's registration: its windows become the procedures of
// the factor, list factor, level and table-template kinds, and its
// windows, tables and links the builder core's factor hooks.
#include "builder_factors/setup/FactorRegistration.h"

#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_factors/dispatch/BuilderDialogDispatcher.h"
#include "builder_factors/factor/FactorWindow.h"
#include "builder_factors/factor/FileFactorWindow.h"
#include "builder_factors/factor/TypedFactorWindows.h"
#include "builder_factors/factorlist/FactorList.h"
#include "builder_factors/factorlist/FactorListWindow.h"
#include "builder_factors/factorlist/FactorNaming.h"
#include "builder_factors/factorlist/PaletteFactorType.h"
#include "builder_factors/grid/GridObjects.h"
#include "builder_factors/grid/TableConnect.h"
#include "builder_factors/grid/TableViews.h"
#include "builder_factors/setup/GroupingCriteria.h"
#include "builder_factors/setup/SubjectInfo.h"
#include "runtime/extensions/RegistrationTables.h"
#include "shell/startup/UpperHooks.h"

namespace {

// The kinds whose window procedures take other arguments than the table's.
EntryRef* CreateFactor(short icon, char*, char*) { return CreateFactorObject(icon); }
// The third argument of the table's OpenProc is dropped, because OpenGridDialog needs only the
// entry and `hrec`.
void OpenGrid(EntryRef* ref, HierRec* hrec, SInt32) { OpenGridDialog(ref, hrec); }
// The level kind uses OpenLevelAttribs twice: directly as OpenProc, with the caller's third
// argument, and through this wrapper as AttribsProc, which has only two arguments, so 0 stands in
// for the third.
void OpenLevel(EntryRef* ref, HierRec* hrec) { OpenLevelAttribs(ref, hrec, 0); }

// Writes through the reference into the table row itself, so the caller has nothing to store back.
// The factor kinds differ only in `open`; row fields not named here keep what they held.
void FillFactorRow(ObjectWindowRec& row, ObjOpenProc open) {
  row.CreateProc = CreateFactor;
  row.OpenProc = open;
  row.TrashProc = RemoveFactor;
  row.ChangeNameProc = RenameFactor;
  row.ConnectProc = ConnectToFactor;
}

void FillObjectKinds() {
  FillFactorRow(ObjectKindRow(factorsInScript, kFactorIcon), OpenFactor);
  FillFactorRow(ObjectKindRow(otherInScript, kListFactorIcon), OpenFactor);
  FillFactorRow(ObjectKindRow(otherInScript, kListFactorWithListIcon), OpenFactor);
  // The one factor kind with its own opening procedure; it is created, trashed, renamed and
  // connected like the other three.
  FillFactorRow(ObjectKindRow(otherInScript, kFileListFactorIcon), OpenFileFactor);
  ObjectWindowRec& level = ObjectKindRow(levelsInScript, kLevelIcon);
  level.OpenProc = OpenLevelAttribs;
  level.ChangeNameProc = ChangeLevelNameProc;
  level.ConnectProc = ConnectToLevel;
  level.AttribsProc = OpenLevel;
  // The table template's other procedures are the layout's trial type's.
  ObjectWindowRec& table = ObjectKindRow(otherInScript, kTableTemplateIcon);
  table.InitProc = InitGridTrial;
  table.OpenProc = OpenGrid;
  // Or-ed in so that bits already set for other kinds survive, and done last so that the mark
  // appears only after the rows are filled.
  objectKindsSet |= kFactorKindsSet;
}

}  // namespace

void InstallFactorHooks() {
  // The builder's editors, one module of the registration table.
  SetBuiltInQORXMain("Stimuli", DoBuilderExtPatch);
  FillObjectKinds();
  // A reference, so each Set below changes the shared hook table and not a local copy.
  BuilderWindowHooks& b = builderWindowHooks;
  b.DuplicateTableData.Set(DuplicateTableData);
  b.FreeTableData.Set(FreeTableData);
  b.GetFactorTableData.Set(GetFactorTableData);
  b.FactorTableDataBackground.Set(FactorTableDataBackground);
  b.DrawFactorTableData.Set(DrawFactorTableData);
  b.ClickInTableData.Set(ClickInTableData);
  b.ChangeTableDataSet.Set(ChangeTableDataSet);
  b.OpenTypedFactor.Set(OpenTypedFactor);
  b.WriteFileFactorAttributeToScript.Set(WriteFileFactorAttributeToScript);
  b.CreateFactorObject.Set(CreateFactorObject);
  b.AddFactorToObject.Set(AddFactorToObject);
  b.ConnectFactorToTable.Set(ConnectFactorToTable);
  b.OpenFactorList.Set(OpenFactorList);
  b.OpenGridDialog.Set(OpenGridDialog);
  b.DoCriteriaDialog.Set(DoCriteriaDialog);
  b.ChangePaletteFactorType.Set(ChangePaletteFactorType);
  b.DoSubjectInfoDialog.Set(DoSubjectInfoDialog);
  // The same dialog goes into a second table because the shell reaches it through its own hooks,
  // not through the builder's.
  shellBuilderHooks.DoSubjectInfoDialog.Set(DoSubjectInfoDialog);
}
