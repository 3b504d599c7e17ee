// The graphic layout's registration: its object windows become the
// procedures of the group, block, trial type, event, stimulus and
// experiment kinds, its dialogs and floating windows the builder core's
// layout hooks, and its window and palette the shell's.
#include "builder_layout/window/LayoutRegistration.h"

#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_layout/edit/LayoutClicks.h"
#include "builder_layout/palette/ToolPalette.h"
#include "builder_layout/stimuli/StimuliDialog.h"
#include "builder_layout/stimuli/StimulusObjects.h"
#include "builder_layout/structure/BlockListWindow.h"
#include "builder_layout/structure/BlockWindow.h"
#include "builder_layout/structure/ExperimentWindow.h"
#include "builder_layout/structure/StructureObjects.h"
#include "builder_layout/tree/LayoutTree.h"
#include "builder_layout/trial/EventReferences.h"
#include "builder_layout/trial/TrialObjects.h"
#include "builder_layout/window/GraphicLayoutOpen.h"
#include "builder_layout/window/LayoutHooks.h"
#include "shell/startup/UpperHooks.h"

namespace {

// The kinds whose window procedures take other arguments than the table's.
void OpenTrial(EntryRef* ref, HierRec* hrec, SInt32) { DoTrialDialog(ref, hrec); }
void OpenStimulus(EntryRef* ref, HierRec* hrec, SInt32) { OpenStimulusAttribs(ref, hrec); }
// The hook takes a function, so this wrapper reads the flag at the time of the call.
short GhostsSuspended() { return ghost_windows_suspended; }

// Overwrites all five procedures, a null one included, so a row that has to keep some of them is
// filled field by field instead. InitProc is left as it is.
void SetProcs(ObjectWindowRec& row, ObjOpenProc open, ObjTrashProc trash, ObjChangeNameProc rename,
              ObjConnectProc connect, ObjAttribsProc attribs) {
  row.OpenProc = open;
  row.TrashProc = trash;
  row.ChangeNameProc = rename;
  row.ConnectProc = connect;
  row.AttribsProc = attribs;
}

// Fills the table rows through which the layout's object windows are reached. A row is found by
// its table and icon; kinds that behave alike share procedures, for example ConnectToGroup for
// groups, blocks and super blocks.
void FillObjectKinds() {
  SetProcs(ObjectKindRow(groupsInScript, kGroupIcon), OpenBlockListWindow, nullptr, RenameGroup, ConnectToGroup,
           DoGroupAttributes);
  SetProcs(ObjectKindRow(blocksInScript, kBlockIcon), OpenBlockWindow, nullptr, ExtChangeBlockName, ConnectToGroup,
           DoBlockAttributes);
  SetProcs(ObjectKindRow(trialTypesInScript, kTrialTypeIcon), OpenTrial, RemoveTrial, RenameTrial, ConnectToTrial,
           DoTrialAttributes);
  // The table template opens and starts in the factor builder.
  ObjectWindowRec& table = ObjectKindRow(otherInScript, kTableTemplateIcon);
  // OpenProc stays untouched here, as SetProcs would replace it. The other procedures are shared
  // with trial types.
  table.TrashProc = RemoveTrial;
  table.ChangeNameProc = RenameTrial;
  table.ConnectProc = ConnectToTrial;
  table.AttribsProc = DoTrialAttributes;
  SetProcs(ObjectKindRow(eventsInScript, 0), OpenStimulus, nullptr, DoEventNameChanged, ConnectToEvent,
           OpenStimulusAttribs);
  SetProcs(ObjectKindRow(stimuliInScript, 0), OpenStimulus, nullptr, DoStimulusNameChanged, ConnectToStimulus,
           OpenStimulusAttribs);
  // The experiment opens and refuses removal in the builder core.
  ObjectWindowRec& experiment = ObjectKindRow(otherInScript, kExperimentIcon);
  // OpenProc and TrashProc are left alone, so the refusal to remove the experiment stays in force.
  experiment.ChangeNameProc = RenameExperiment;
  experiment.ConnectProc = ConnectToExperiment;
  experiment.AttribsProc = DoExperimentAttributes;
  ObjectWindowRec& superBlock = ObjectKindRow(otherInScript, kSuperBlockIcon);
  SetProcs(superBlock, OpenBlockWindow, nullptr, RenameSuperBlock, ConnectToGroup, DoBlockAttributes);
  // Set separately, because SetProcs does not cover InitProc.
  superBlock.InitProc = InitSuperBlock;
  // Added with OR so that bits set for other kinds remain.
  objectKindsSet |= kLayoutKindsSet;
}

}  // namespace

void InstallLayoutHooks() {
  FillObjectKinds();
  // The builder core calls the layout through these slots, so a function changed on the right must
  // still take the arguments that its slot on the left passes.
  BuilderWindowHooks& b = builderWindowHooks;
  b.GrayOutNotSubstim.Set(GrayOutNotSubstim);
  b.DoStimuliDialogWithHier.Set(DoStimuliDialogWithHier);
  b.ExternSelectItem.Set(ExternSelectItem);
  b.PrepareToOpenGhost.Set(PrepareToOpenGhost);
  b.DoneOpeningGhost.Set(DoneOpeningGhost);
  b.CloseGhostWindow.Set(CloseGhostWindow);
  b.GhostWindowsSuspended.Set(GhostsSuspended);
  b.UpdateEventnameReferences.Set(UpdateEventnameReferences);
  b.OpenGroupWindow.Set(OpenGroupWindow);
  b.OpenBlockListWindow.Set(OpenBlockListWindow);

  // The shell's side: opening, closing and rereading the layout, and the palette calls, go through
  // this second set, so a new call from the shell needs an entry here as well.
  ShellBuilderHooks& s = shellBuilderHooks;
  s.OpenGraphicLayout.Set(OpenGraphicLayout);
  s.CloseGraphicLayoutWindow.Set(CloseGraphicLayoutWindow);
  s.ExternReadLayout.Set(ExternReadLayout);
  s.TogglePaletteState.Set(TogglePaletteState);
  s.RestorePaletteTraps.Set(RestorePaletteTraps);
  s.SuspendGhostWindows.Set(SuspendGhostWindows);
  s.ResumeGhostWindows.Set(ResumeGhostWindows);
}
