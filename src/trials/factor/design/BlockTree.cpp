// The design levels above the trial and the tree of block definitions.
//
// A cancel (a script error in a factor set-up, say) can come at any depth
// while the tree is read; each level that holds half-read records pushes a
// cancel procedure that gives them back, so a cut-short reading keeps no
// entry share and no factor record alive.
#include "trials/factor/design/BlockTree.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "runtime/experiment/BuilderManager.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/engine/FactorEngine.h"
#include "trials/factor/design/FactorLevels.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/module/FactorStrings.h"
#include "trials/factor/engine/OldFactorEngine.h"
#include "trials/factor/design/StimulusReuse.h"
#include "trials/factor/design/TrialCounts.h"
#include "trials/tables/TableEngine.h"

namespace factor {

namespace {

// Finds the design level that trials are drawn from, reads its blocks, factors and conditions into
// a tree of BlockDef records, and releases that tree. FactGetFromForTrials drives the reading:
// CheckBlockMode follows the groups from the experiment to factorCountEntry, then ReadInBlocks and
// ReadABlockIn call each other down the nested blocks, with ReadConditions at the leaves. The tree
// stays in blockList with its length in blockListCount. Its records hold entry shares, so it has
// to be released through FactFreeBlockMode, which also clears the globals that point into it.
BlockDef* NewDefs(SInt16 count) {
  auto* defs = reinterpret_cast<BlockDef*>(Malloc(static_cast<SInt32>(sizeof(BlockDef)) * count));
  // Null pointers and zero counts let FreeBlockDef run on a definition at whatever point its
  // reading was cut short.
  if (defs) std::memset(static_cast<void*>(defs), 0, sizeof(BlockDef) * static_cast<size_t>(count));
  return defs;
}

// Block definitions begun by one reading, given back on a cancel.
struct PartialDefs {
  BlockDef* defs;
  // Definitions whose reading has started, the one in progress included; the rest of the array
  // holds nothing to give back.
  SInt16 begun;
};

void FreePartialDefs(LogicalAddress info) {
  auto* partial = static_cast<PartialDefs*>(info);
  for (SInt16 i = 0; i < partial->begun; ++i) FreeBlockDef(&partial->defs[i]);
  Free(partial->defs);
}

// Takes no argument because the records sit in the global tempConditionList. ReadConditions also
// calls it directly when it cannot allocate its array.
void FreeTempConditions(LogicalAddress) {
  if (!tempConditionList) return;
  for (SInt16 i = 0; i < tempConditionList->count; ++i) {
    auto* c = static_cast<ConditionRec*>(GetFromList(tempConditionList, i));
    Unshare(c->entry);
    FreeFactorInfo(c->fact, c->fCount);
    FreeFactorInfo(c->table, c->tCount);
  }
  ZeroList(tempConditionList);
}

// The entries of `attr`'s values that name entries; `values` must be
// released with `FreeToks` by the caller.
std::vector<EntryRef*> EntryValues(EntryRef* attr, TokenValue** values, SInt16* n, VersionMarker** vm) {
  // No share is taken here, so the caller should share an entry it keeps before it releases
  // `values`. The vector can be shorter than `*n`, which stays the token count that FreeToks
  // needs.
  std::vector<EntryRef*> out;
  *n = 0;
  *values = attr ? GetRefsWithVersions(attr, n, vm) : nullptr;
  if (!*values) return out;
  for (SInt16 i = 0; i < *n; ++i)
    if (EntryRef* ref = RefValue((*values)[i])) out.push_back(ref);
  return out;
}

void ReportGroupCycle(EntryRef* group, EntryRef* from) {
  char name[256];
  char text[600];
  std::snprintf(text, sizeof text,
                FactorText(fs_GROUP_CYCLE, "The group \"%s\" is chosen again inside itself (in %s)."),
                NameOf(group, name), ExtendedNameOf(from));
  FactorError(text);
}

// One level's factors into a new `preCountFactors` record.
void AddPreCountFactors(EntryRef* entry) {
  if (!preCountFactors) return;
  PreCountFactorization rec{entry, nullptr, 0};
  Share(entry);
  const SInt16 at = AddToZYMList(preCountFactors, &rec, 0);
  if (at < 0) {
    Unshare(entry);
    return;
  }
  // The record holds the share before set-up, so a cancel there loses none.
  SInt16 count = 0;
  void* fact = SetUpEntryFactors(entry, &count, nullptr);
  // The list holds its own copy of the record, so the factors are written there; `rec` is just the
  // local original.
  auto* stored = static_cast<PreCountFactorization*>(GetFromList(preCountFactors, at));
  stored->fact = fact;
  stored->fCount = count;
}

// Follows the groups down from the experiment and answers the last level. With getFactors set it
// adds one preCountFactors record per level on the way: for an experiment that chooses group A,
// which chooses B, the records are experiment, A, B, and the answer is B.
EntryRef* GetfactorCountEntryPrime(VersionMarker** vm, SInt16 getFactors) {
  EntryRef* entry = ExperimentEntry();
  if (!entry) return nullptr;
  std::vector<EntryRef*> path;
  for (;;) {
    path.push_back(entry);
    if (getFactors) AddPreCountFactors(entry);
    SInt16 final = 0;
    EntryRef* next = FindTheGroup(entry, &final, vm);
    if (final) {
      // A preview may name the last group itself.
      if (next && !ReferenceSameEntry(next, entry)) {
        if (getFactors) AddPreCountFactors(next);
        return next;
      }
      return entry;
    }
    // A group chosen again inside itself would be followed for ever.
    bool seen = static_cast<SInt16>(path.size()) >= kMaxGroupDepth;
    // Compared with the whole path, not just the level before, so longer loops are caught too. For
    // experiment, A, B and then A again, the error is reported and B is the answer.
    for (EntryRef* before : path) seen = seen || ReferenceSameEntry(before, next);
    if (seen) {
      ReportGroupCycle(next, entry);
      return entry;
    }
    entry = next;
  }
}

}  // namespace

EntryRef* FindTheGroup(EntryRef* entry, SInt16* final, VersionMarker** vm) {
  *final = 0;
  if (Imposed(&StateFuncTable::groupOn) && factorStateFuncs->GroupFunc) {
    SInt16 which = 0;
    // `which` starts at 0, and a 0 on return makes the named group the last level; another value
    // lets the walk go on below it.
    EntryRef* group = factorStateFuncs->GroupFunc(entry, &which, vm);
    if (!group) {
      *final = 1;
      return entry;
    }
    *final = which == 0 ? 1 : 0;
    return group;
  }
  EntryRef* chosen = nullptr;
  if (EntryRef* groups = Attrib(entry, "Groups")) {
    SInt16 current = 1;
    EntryRef* currentAttrib = Attrib(groups, "Current");
    // An absent or unreadable number counts as 1, the first group.
    if (!ReadShort(Token(currentAttrib, 0, vm), &current)) current = 1;
    RecordRead(vm, currentAttrib, groups);
    const SInt16 n = TokenCount(groups, vm);
    if (n > 0) {
      // Every "Current", 0 and below included, names one of the groups.
      SInt32 index = (SInt32{current} - 1) % n;
      // The remainder takes the sign of the dividend, so it can be negative. With 3 groups, a
      // "Current" of 0 gives -1, which becomes 2, the third group; a "Current" of 5 gives 1, the
      // second.
      if (index < 0) index += n;
      chosen = GetAReferenceWithInfoAndVersions(groups, static_cast<SInt16>(index), nullptr, vm);
    }
    RecordRead(vm, groups, entry);
  } else {
    // "Group" is looked at only when there is no "Groups" attribute at all; a "Groups" without
    // values ends the walk at this entry.
    EntryRef* group = Attrib(entry, "Group");
    if (group) chosen = GetAReferenceWithInfoAndVersions(group, 0, nullptr, vm);
    RecordRead(vm, group, entry);
  }
  if (!chosen || !chosen->entry) {
    *final = 1;
    return entry;
  }
  return chosen;
}

EntryRef* GetfactorCountEntry(VersionMarker** vm, SInt16 getFactors) {
  // Has to come before the walk, which fills preCountFactors again; old records would otherwise
  // stand beside the new ones.
  FreeCountAndPreCountStuff();
  EntryRef* entry = GetfactorCountEntryPrime(vm, getFactors);
  factorCountEntry = entry;
  Share(entry);
  return entry;
}

SInt16 CheckBlockMode(VersionMarker** vm, SInt16 getFactors, SInt16 freeCount) {
  // A set factorCountEntry means the modes are already known, and they hold until
  // FreeCountAndPreCountStuff clears it. The answer is 1 only when this call found the entry and
  // left it in place for the caller.
  if (factorCountEntry) return 0;
  blockModeOn = 0;
  globalUseFactorCount = 0;
  EntryRef* entry = GetfactorCountEntry(vm, getFactors);
  if (!entry) return 0;
  EntryRef* blocks = Attrib(entry, "Blocks");
  RecordRead(vm, blocks, entry);
  blockModeOn = blocks ? 1 : 0;
  // Factor counting applies to a design without blocks in the new factor style, and is on unless
  // the count type says false; an absent value leaves it on.
  if (!blockModeOn && newFactorStyle) {
    EntryRef* countType = GetCountTypeAttrib(entry, factExpMode);
    const char* token = Token(countType, 0, vm);
    globalUseFactorCount = token && IsFalseToken(token) ? 0 : 1;
    RecordRead(vm, countType, entry);
  }
  RecordRead(vm, nullptr, entry);
  if (freeCount) {
    FreeCountAndPreCountStuff();
    return 0;
  }
  return 1;
}

BlockDef* FactGetFromForTrials(SInt16 fullGet, VersionMarker** vm) {
  if (fullGet && factorBlockStruct) {
    // If both globals name the same structure, this clears blockList as well, so the release below
    // does not run on it a second time.
    FactFreeBlockMode(factorBlockStruct);
    factorBlockStruct = nullptr;
  }
  // What a cancelled reading left behind, shared sets included.
  if (blockList) FactFreeBlockMode(blockList);
  if (scopeds) ZeroList(scopeds);

  // A release above has cleared factorCountEntry, so the modes are read anew; an entry that an
  // earlier CheckBlockMode left in place is used as it stands.
  CheckBlockMode(vm, fullGet, 0);
  Scope scope{factorCountEntry, nullptr, nullptr};
  if (blockModeOn) {
    blockList = ReadInBlocks(&blockListCount, factorCountEntry, vm, nullptr, nullptr, fullGet, nullptr, &scope);
  } else {
    BlockDef* def = NewDefs(1);
    if (def) {
      PartialDefs partial{def, 1};
      PushCancelProc(FreePartialDefs, &partial);
      // Without "Blocks" a single definition stands for the whole design. getFactors is 0 because
      // this level's factors were already collected in preCountFactors during the group walk.
      ReadABlockIn(def, nullptr, factorCountEntry, fullGet, 0, vm, &scope);
      PopCancelProc();
      // Set after the reading, since ReadABlockIn zeroes the definition first, and with getFactors
      // 0 it reads no trial count.
      def->byTable = globalUseFactorCount;
      def->trialCount = 1;
    }
    blockList = def;
    blockListCount = def ? 1 : 0;
  }
  if (scopeds) ZeroList(scopeds);
  return blockList;
}

BlockDef* ReadInBlocks(SInt16* count, EntryRef* entry, VersionMarker** vm, VersionMarker** countMarkers,
                       SInt16* multiplier, SInt16 fullGet, BlockDef* owner, Scope* scope) {
  *count = 0;
  EntryRef* blocks = Attrib(entry, "Blocks");
  RecordRead(vm, blocks, entry);
  if (!blocks) return nullptr;
  TokenValue* values = nullptr;
  SInt16 n = 0;
  std::vector<EntryRef*> refs = EntryValues(blocks, &values, &n, vm);
  BlockDef* defs = refs.empty() ? nullptr : NewDefs(static_cast<SInt16>(refs.size()));
  if (defs) {
    PartialDefs partial{defs, 0};
    PushCancelProc(FreePartialDefs, &partial);
    for (EntryRef* ref : refs) {
      if (scope) scope->block = ref;
      // Raised before the reading, so a cancel inside ReadABlockIn gives back this definition too.
      partial.begun++;
      ReadABlockIn(&defs[partial.begun - 1], owner, ref, fullGet, 1, vm, scope);
    }
    PopCancelProc();
    *count = static_cast<SInt16>(refs.size());
  }
  if (values) FreeToks(values, n);
  // Only nested levels pass a multiplier; the top level has no owner to keep one in.
  if (defs && multiplier) ReadBlockMultipliers(entry, countMarkers, multiplier);
  return defs;
}

void ReadABlockIn(BlockDef* def, BlockDef* owner, EntryRef* entry, SInt16 fullGet, SInt16 getFactors,
                  VersionMarker** vm, Scope* scope) {
  std::memset(static_cast<void*>(def), 0, sizeof *def);
  def->entry = entry;
  Share(entry);
  NameOf(entry, def->name);
  def->owner = owner;
  // -1 marks the block as untimed. The 0 left by the memset would count as a timed block.
  def->duration = -1;

  if (fullGet && getFactors) def->fact = SetUpEntryFactors(entry, &def->fCount, vm);
  // The multiplier reads are recorded in the caller's markers when there are any, otherwise in the
  // block's own countVm, which FreeBlockDef releases.
  def->subBlocks = ReadInBlocks(&def->subBlockCount, entry, vm, vm ? vm : &def->countVm, &def->blockMult, fullGet,
                                def, scope);
  if (def->subBlocks) {
    def->cont = 0;
  } else if (fullGet) {
    // Only a block without nested blocks has conditions of its own, and only a full reading
    // collects them.
    def->conditionList = ReadConditions(entry, &def->conditions, &def->cCount, scope, vm);
    Share(def->conditionList);
  }
  if (getFactors) {
    // A leaf that a full reading found without conditions has nothing to build, so it gets no
    // trials. The fullGet test matters: a light reading leaves cCount at 0 for every leaf, and
    // those still need their cycles read.
    if (!def->subBlocks && fullGet && def->cCount == 0) {
      def->trialCount = 0;
      def->duration = -1;
      def->useMult = 0;
    } else {
      ReadBlockCycles(def, vm);
    }
  }
  RecordRead(vm, nullptr, entry);
}

// Gathers the conditions in the global tempConditionList, since their number is known only at the
// end, then moves them to an array of exact size. Answers the "Templates" attribute, or null when
// the entry has none; the share on it is taken by the caller.
EntryRef* ReadConditions(EntryRef* entry, ConditionRec** conditions, SInt16* count, Scope* scope,
                         VersionMarker** vm) {
  *conditions = nullptr;
  *count = 0;
  if (!tempConditionList) return nullptr;
  ZeroList(tempConditionList);
  PushCancelProc(FreeTempConditions, nullptr);
  EntryRef* templates = Attrib(entry, "Templates");
  RecordRead(vm, templates, entry);
  if (templates) {
    TokenValue* values = nullptr;
    SInt16 n = 0;
    for (EntryRef* ref : EntryValues(templates, &values, &n, vm)) {
      ConditionRec condition{ref, nullptr, 0, nullptr, 0, 0};
      Share(ref);
      const SInt16 at = AddToZYMList(tempConditionList, &condition, 0);
      if (at < 0) {
        Unshare(ref);
        continue;
      }
      // Filled in place: set-up never resizes this list.
      FillInConditionRecord(static_cast<ConditionRec*>(GetFromList(tempConditionList, at)), 1, scope, vm);
    }
    if (values) FreeToks(values, n);
  } else {
    // Without "Templates" the entry itself is the one condition. Its factor fields stay null
    // because the entry's factors are kept with the block or in preCountFactors, and filling them
    // here would hold them twice.
    ConditionRec condition{entry, nullptr, 0, nullptr, 0, 0};
    Share(entry);
    if (AddToZYMList(tempConditionList, &condition, 0) < 0) Unshare(entry);
  }
  PopCancelProc();

  const SInt16 made = tempConditionList->count;
  if (made > 0) {
    auto* array = reinterpret_cast<ConditionRec*>(Malloc(static_cast<SInt32>(sizeof(ConditionRec)) * made));
    if (!array) {
      FreeTempConditions(nullptr);
      return templates;
    }
    for (SInt16 i = 0; i < made; ++i) array[i] = *static_cast<ConditionRec*>(GetFromList(tempConditionList, i));
    *conditions = array;
    *count = made;
  }
  // The array now owns the shares and factor records, so the list is emptied without giving them
  // back; FreeConditions does that later.
  ZeroList(tempConditionList);
  return templates;
}

void FillInConditionRecord(ConditionRec* condition, SInt16 withFactors, Scope* scope, VersionMarker** vm) {
  if (!withFactors) return;
  if (scope) scope->templ = condition->entry;
  // The new style puts everything into `fact` and has no table. The old style sets the entry up
  // twice, once for `fact` and once under "FactorTable" for `table`.
  if (newFactorStyle) {
    condition->fact = SetUpFactor2s(condition->entry, &condition->fCount, vm);
    condition->table = nullptr;
    condition->tCount = 0;
    return;
  }
  condition->fact = OldSetUpFactors(condition->entry, &condition->fCount, nullptr, nullptr, nullptr, nullptr);
  condition->table = OldSetUpFactors(condition->entry, &condition->tCount, "FactorTable", IndexedCreateTableCrossing,
                                     CheckTableEmbedded, scope);
}

void FreeConditions(ConditionRec* conditions, SInt16 count) {
  if (!conditions) return;
  for (SInt16 i = 0; i < count; ++i) {
    Unshare(conditions[i].entry);
    FreeFactorInfo(conditions[i].fact, conditions[i].fCount);
    FreeFactorInfo(conditions[i].table, conditions[i].tCount);
  }
  Free(conditions);
}

// Gives back what the definition holds, nested blocks included, but not the definition's own
// memory: it is an element of an array that the caller frees.
void FreeBlockDef(BlockDef* def) {
  if (!def) return;
  // A timed block under way must not outlive its definition.
  RemoveDurationBlock(def);
  FreeFactorInfo(def->fact, def->fCount);
  FreeConditions(def->conditions, def->cCount);
  Unshare(def->conditionList);
  if (def->subBlocks) {
    for (SInt16 i = 0; i < def->subBlockCount; ++i) FreeBlockDef(&def->subBlocks[i]);
    Free(def->subBlocks);
  }
  FreeOptimizeRec(def);
  ReleaseVersionMarkers(&def->countVm);
  if (def->rerunTrials) KillList(def->rerunTrials);
  if (def->rerunEndTrials) KillList(def->rerunEndTrials);
  Unshare(def->entry);
  // Leaves no stale pointer behind, and puts the definition back in the state NewDefs gave it.
  std::memset(static_cast<void*>(def), 0, sizeof *def);
}

void FactFreeBlockMode(BlockDef* structure) {
  if (!structure) return;
  // Only blockList has a recorded length; another structure is taken as a single definition.
  const SInt16 count = structure == blockList ? blockListCount : SInt16{1};
  for (SInt16 i = 0; i < count; ++i) FreeBlockDef(&structure[i]);
  Free(structure);
  ReleaseVersionMarkers(&countVm);
  if (structure == blockList) {
    blockList = nullptr;
    blockListCount = 0;
  }
  if (structure == factorBlockStruct) factorBlockStruct = nullptr;
  // Nothing may point into the released tree.
  currentDef = nullptr;
  currentCondition = nullptr;
  FreeEmbeddedFactors();
  // This also clears factorCountEntry, so the next CheckBlockMode works out the block mode again.
  FreeCountAndPreCountStuff();
}

void FreeCountAndPreCountStuff() {
  Unshare(factorCountEntry);
  factorCountEntry = nullptr;
  if (!preCountFactors) return;
  for (SInt16 i = 0; i < preCountFactors->count; ++i) {
    auto* rec = static_cast<PreCountFactorization*>(GetFromList(preCountFactors, i));
    Unshare(rec->entry);
    FreeFactorInfo(rec->fact, rec->fCount);
  }
  ZeroList(preCountFactors);
}

// Answers 1 only after each top-level entry has passed ValidRef; the first that fails leaves the 0
// in place. Entries that are null are passed over.
void FactCheckRefs(SInt16* ok) {
  *ok = 0;
  // Without a structure nothing is held that could have gone.
  if (!blockList) {
    *ok = 1;
    return;
  }
  for (SInt16 i = 0; i < blockListCount; ++i)
    if (blockList[i].entry && !ValidRef(blockList[i].entry)) return;
  *ok = 1;
}

}  // namespace factor
