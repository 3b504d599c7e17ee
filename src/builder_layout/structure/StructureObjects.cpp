// The rename, connect, attributes and initialise procedures of the
// experiment, group, block and super-block kinds.
#include "builder_layout/structure/StructureObjects.h"

#include <string>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_layout/trial/TrialObjects.h"
#include "foundations/lists/StringUtils.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/scripts/ExperimentChange.h"

namespace {

// A builder string as a writable buffer, for the calls that take char*.
struct Word {
  // The text is copied, so a callee that writes into the buffer leaves the builder's own string
  // alone. The pointer from operator() is good only while this Word lives.
  explicit Word(short slot) : text(BuilderString(slot)) {}
  char* operator()() { return text.data(); }
  std::string text;
};

// A null type matches no kind, so a connect procedure given one falls through to the level below.
bool Is(const char* type, short slot) { return type && stricmp_2(type, BuilderString(slot)) == 0; }

// Replaces `oldName` by `newName` in the back-links of every object that
// `ref`'s attribute `slot` names; false when there is no such attribute.
bool RenameInBackLinks(EntryRef* ref, short slot, const char* oldName, const char* newName) {
  EntryRef* list = LocateAttrib(ref, BuilderString(slot));
  if (!list) return false;
  MatchAndChangeInEntries(list, BuilderString(_str_LINKS), oldName, newName, 1);
  return true;
}

// Replaces `oldName` by `newName` in the attribute `slot` of every owner
// named by `ref`'s back-links.
void RenameInOwners(EntryRef* ref, short slot, const char* oldName, const char* newName) {
  if (EntryRef* links = tree::ExistingDataAttrib(ref, BuilderString(_str_LINKS)))
    MatchAndChangeInEntries(links, BuilderString(slot), oldName, newName, 0);
}

// The link step of a connect: `step`'s result, and on 1 the link itself.
short LinkAfter(short step, EntryRef* owner, EntryRef* item, short slot) {
  // Any value but 1 means the step stopped, and it goes back to the caller unchanged with no link
  // made.
  if (step != 1) return step;
  Word links(slot);
  return StandardConnectObject(owner, item, links());
}

// Run by the experiment list just before the experiment entry is renamed.
void ChangeExpNameFragment(EntryRef* experiment, const char* oldName, const char* newName) {
  // Only the topmost level present is renamed: with groups, the blocks below link back to those
  // groups and not to the experiment. An attribute that exists but is empty still ends the search.
  if (RenameInBackLinks(experiment, _str_GROUPS, oldName, newName)) return;
  if (RenameInBackLinks(experiment, _str_BLOCKS, oldName, newName)) return;
  std::string from = oldName, to = newName;
  DoChangeBlockNameStuff(experiment, from.data(), to.data());
}

// A copy of the caller's hierarchy for a window to own, or none.
HierRec* CopyOf(HierRec* hrec) { return hrec ? ExtendHier(nullptr, hrec) : nullptr; }

void OpenAttributes(EntryRef* ref, short icon, short listSlot, const char* setList, HierRec* hrec) {
  EntryRef* list = LocateOrCreateDataAttrib(ref, BuilderString(listSlot));
  OpenGeneralAttribsWindow(ref, icon, nullptr, -1, list, setList, hrec);
}

}  // namespace

void RenameExperiment(EntryRef* experiment, char* oldName, char* newName) {
  if (!experiment || !oldName || !newName) return;
  // When the list refuses the change, the notes and the data entry must keep the old name too, so
  // nothing further is touched.
  if (!ChangeCurrentInExpList(oldName, newName, ChangeExpNameFragment)) return;
  // The list may have cut the name; the rest follows the entry's own.
  std::string actual = tree::NameOf(experiment);
  if (actual.empty()) actual = newName;
  char notesName[] = "Notes";
  EntryRef* notes = nullptr;
  {
    // A script without this entry is normal, so the failed lookup is kept quiet. The quiet ends
    // with the braces and does not cover the reads after them.
    QuietReads quiet(kQuietEntryNotFound | kQuietAttribNotFound);
    notes = LocateEntry(notesName);
  }
  // The notes attribute carries the experiment's name, so it follows the name the entry really
  // got, not the one typed.
  if (notes && LocateAttrib(notes, oldName)) ChangeAttribName(notes, oldName, actual.data());
  ChangeDataEntryName(oldName, actual.c_str());
}

void RenameGroup(EntryRef* group, char* oldName, char* newName) {
  if (!group || !oldName || !newName) return;
  // Owners and children are found through the group's own attributes, so both sides are changed
  // before the group itself. Renaming G1 to G2 changes G1 in the owner's groups, then in the
  // back-links of its blocks, and last in the group.
  RenameInOwners(group, _str_GROUPS, oldName, newName);
  if (!RenameInBackLinks(group, _str_BLOCKS, oldName, newName)) DoChangeBlockNameStuff(group, oldName, newName);
  ChangeObjectName(group, BuilderString(_str_GROUP), oldName, newName);
}

void RenameSuperBlock(EntryRef* block, char* oldName, char* newName) {
  if (!block || !oldName || !newName) return;
  // Both directions use the blocks attribute here: first that of the owners, which names this
  // block, then the block's own, which names its children.
  RenameInOwners(block, _str_BLOCKS, oldName, newName);
  if (!RenameInBackLinks(block, _str_BLOCKS, oldName, newName)) DoChangeBlockNameStuff(block, oldName, newName);
  ChangeObjectName(block, BuilderString(_str_BLOCK), oldName, newName);
}

void ExtChangeBlockName(EntryRef* block, char* oldName, char* newName) {
  if (!block || !oldName || !newName) return;
  RenameInOwners(block, _str_BLOCKS, oldName, newName);
  // Unlike RenameSuperBlock, this never looks for a blocks attribute on the block itself and goes
  // straight to the levels below.
  DoChangeBlockNameStuff(block, oldName, newName);
  ChangeObjectName(block, BuilderString(_str_BLOCK), oldName, newName);
}

void DoChangeBlockNameStuff(EntryRef* object, char* oldName, char* newName) {
  if (!object || !oldName || !newName) return;
  // One object may hold several of these at once, so all four are tried and a missing one does not
  // stop the loop.
  for (short slot : {_str_EVENTS, _str_TRIAL_TYPES, _str_FACTORS, _str_LISTS})
    RenameInBackLinks(object, slot, oldName, newName);
}

short UsingAttrib(EntryRef* owner, char* name) {
  EntryRef* attr = owner && name ? LocateAttrib(owner, name) : nullptr;
  if (!attr) return 0;
  // Tokens are what count as use: an attribute left empty must not make a connect refuse an item.
  if (CountTokens(attr) > 0) return 1;
  KillAttribType(owner, name);
  return 0;
}

short ConnectToExperiment(EntryRef* experiment, EntryRef* item, char* type) {
  if (!experiment || !item) return 0;
  if (Is(type, _str_GROUP)) {
    Word blocks(_str_BLOCKS);
    // A new group goes in between the experiment and what it holds. If the experiment has blocks
    // B1 and B2, they move into the group first; without blocks, its trial types or events are
    // tried instead. Only then is the group linked.
    const short step = UsingAttrib(experiment, blocks())
                           ? MoveLinksDown(experiment, item, blocks(), ConnectToGroup)
                           : CheckSuperBlockInsertion(experiment, item);
    return LinkAfter(step, experiment, item, _str_GROUPS);
  }
  if (Is(type, _str_FACTOR)) return builderWindowHooks.AddFactorToObject(experiment, item);
  Word groups(_str_GROUPS);
  // Once there are groups, a block or anything lower must go under one of them. With none, the
  // experiment stands in for its own single group, so a trial type can pass through ConnectToGroup
  // and ConnectToBlock and be linked directly to the experiment.
  if (UsingAttrib(experiment, groups())) return -1;
  return ConnectToGroup(experiment, item, type);
}

short ConnectToGroup(EntryRef* owner, EntryRef* item, char* type) {
  if (!owner || !item) return 0;
  if (Is(type, _str_BLOCK)) return LinkAfter(CheckSuperBlockInsertion(owner, item), owner, item, _str_BLOCKS);
  if (Is(type, _str_FACTOR)) return builderWindowHooks.AddFactorToObject(owner, item);
  Word blocks(_str_BLOCKS);
  // The owner may be an experiment, passed down from above. If it holds blocks, lower items belong
  // in one of those; otherwise it is treated as a block itself.
  if (UsingAttrib(owner, blocks())) return -1;
  return ConnectToBlock(owner, item, type);
}

short ConnectToBlock(EntryRef* owner, EntryRef* item, char* type) {
  if (!owner || !item) return 0;
  if (Is(type, _str_TRIAL_TYPE)) return LinkAfter(CheckBlockInsertion(owner, item), owner, item, _str_TRIAL_TYPES);
  if (Is(type, _str_FACTOR)) return builderWindowHooks.AddFactorToObject(owner, item);
  Word trials(_str_TRIAL_TYPES);
  // An owner with trial types takes no lower item directly. Without them the item goes on to
  // ConnectToTrial with the same owner.
  if (UsingAttrib(owner, trials())) return -1;
  return ConnectToTrial(owner, item, type);
}

short CheckSuperBlockInsertion(EntryRef* owner, EntryRef* object) {
  if (!owner || !object) return 0;
  Word trials(_str_TRIAL_TYPES);
  if (UsingAttrib(owner, trials())) {
    // An object that holds blocks cannot take the owner's trial types.
    Word blocks(_str_BLOCKS);
    // This test comes before MoveLinksDown, so a refusal leaves the owner's trial types where they
    // were.
    if (UsingAttrib(object, blocks())) return -1;
    return MoveLinksDown(owner, object, trials(), ConnectToBlock);
  }
  // With no trial types in use, the owner may still hold events directly, and those are what move
  // down.
  return CheckBlockInsertion(owner, object);
}

short CheckBlockInsertion(EntryRef* owner, EntryRef* object) {
  if (!owner || !object) return 0;
  Word events(_str_EVENTS);
  // Presence alone decides here, not a token count as in UsingAttrib. The 1 below means there was
  // nothing to move, which lets LinkAfter go on to link.
  if (LocateAttrib(owner, events())) return MoveLinksDown(owner, object, events(), ConnectToTrial);
  return 1;
}

void DoExperimentAttributes(EntryRef* experiment, HierRec*) {
  if (!experiment) return;
  // The caller's hierarchy is ignored and the window gets none, unlike the group and block
  // windows, which get a copy.
  OpenAttributes(experiment, kExperimentIcon, _str_EXP_ATTRIBS, "Experiment Attribs", nullptr);
}

void DoGroupAttributes(EntryRef* group, HierRec* hrec) {
  if (!group) return;
  OpenAttributes(group, kGroupIcon, _str_GROUP_ATTRIBS, "Group Attribs", CopyOf(hrec));
}

void DoBlockAttributes(EntryRef* block, HierRec* hrec) {
  if (!block) return;
  // An empty blocks attribute is enough for the super-block icon, so a block fresh from
  // InitSuperBlock already shows it.
  const short icon = LocateAttrib(block, BuilderString(_str_BLOCKS)) ? kSuperBlockIcon : kBlockIcon;
  OpenAttributes(block, icon, _str_BLOCK_ATTRIBS, "Block Attribs", CopyOf(hrec));
}

void InitSuperBlock(EntryRef* block) {
  // The attribute is added only when absent, so a second call leaves existing blocks as they are.
  if (block && !LocateAttrib(block, BuilderString(_str_BLOCKS))) AddAttribType(block, BuilderString(_str_BLOCKS), 1);
}
