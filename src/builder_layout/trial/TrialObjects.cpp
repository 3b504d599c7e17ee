// The trial types' trash, rename and attributes procedures.
#include "builder_layout/trial/TrialObjects.h"

#include <string>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_layout/trial/TrialEvents.h"
#include "builder_layout/trial/TrialWindow.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr const char* kCrossingValues = "CrossingValues";

std::string Word(short slot) { return BuilderString(slot); }

}  // namespace

// The steps find their targets by the old name, and the object itself is renamed last. A null
// argument ends the call before anything is written.
void RenameTrial(EntryRef* ref, char* oldName, char* newName) {
  if (!ref || !oldName || !newName) return;
  if (EntryRef* links = tree::ExistingDataAttrib(ref, BuilderString(_str_LINKS)))
    MatchAndChangeInEntries(links, BuilderString(_str_TRIAL_TYPES), oldName, newName, 0);
  if (EntryRef* events = LocateAttrib(ref, BuilderString(_str_EVENTS))) {
    MatchAndChangeInEntries(events, BuilderString(_str_LINKS), oldName, newName, 1);
    // An event keeps its place in this trial under an attribute whose name is built from the
    // trial's name. Left under the old name, it would be missed by a look-up made with the new
    // one.
    std::string from = MakePosName(oldName), to = MakePosName(newName);
    for (EntryRef* event : tree::ListRefs(events)) {
      // An event with no position stored for this trial has nothing to rename.
      if (!tree::ExistingDataAttrib(event, from.c_str())) continue;
      if (EntryRef* mirror = GetDataEntry(event)) ChangeAttribName(mirror, from.data(), to.data());
    }
  }
  // A grid trial type also has cells filed under trial-type names, and its own cell is renamed if
  // it has one.
  if (IsGridTrialType(ref))
    if (EntryRef* cells = LocateAttrib(ref, kCrossingValues))
      if (LocateAttrib(cells, oldName)) ChangeAttribName(cells, oldName, newName);
  ChangeObjectName(ref, BuilderString(_str_TRIAL_TYPE), oldName, newName);
}

void RemoveTrial(EntryRef* ref, EntryRef* from) {
  if (!ref) return;
  std::string types = Word(_str_TRIAL_TYPES);
  // With one owner given, the name leaves that owner's list and the object is dismissed from it.
  // Other owners are not touched here.
  if (from) {
    std::string trialName = tree::NameOf(ref), ownerName = tree::NameOf(from);
    if (EntryRef* list = LocateAttrib(from, types.c_str())) MatchAndChange(list, trialName.c_str(), nullptr);
    DismissObject(ref, ownerName.data());
    return;
  }
  const short hadOwners = ObjectDeleteSelf(ref, types.data(), 0);
  std::string trial = Word(_str_TRIAL);
  // The last argument is 1 only when the first pass, over the trial-type word, answered zero.
  ObjectDeleteSelf(ref, trial.data(), hadOwners ? 0 : 1);
}

void DoTrialAttributes(EntryRef* ref, HierRec* hrec) {
  if (!ref) return;
  HierRec* own = nullptr;
  // The redirection is set on `own`, not on the caller's `hrec`. With no `hrec` the window opens
  // with a null hierarchy.
  if (hrec) {
    own = ExtendHier(nullptr, hrec);
    UpdateRedirectionEntry(own, kTableTemplateIcon);
  }
  const short icon = IsGridTrialType(ref) ? kTableTemplateIcon : kTrialTypeIcon;
  EntryRef* list = LocateOrCreateDataAttrib(ref, BuilderString(_str_TRIAL_ATTRIBS));
  OpenGeneralAttribsWindow(ref, icon, nullptr, -1, list, "TrialType Attribs", own);
}
