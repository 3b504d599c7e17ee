// The levels of factors of the trial being built, and the walks over them.
#include "trials/factor/design/FactorLevels.h"

#include <cstdio>

#include "foundations/messages/Messages.h"
#include "script/values/AttribLocation.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/module/FactorState.h"
#include "trials/factor/module/FactorStrings.h"

namespace factor {

namespace {

// Every walk here follows one order of factor levels: nested records, the current condition, the
// blocks outward, then the pre-count records. Most operations hand EachLevel a callback, which
// answers true to end the walk early and false to reach every level. Finding a factor by name goes
// its own way, from the nearest level outward, and uses the nested-factor stack. That stack holds
// indices into `nestedFactors`, so a nested set must be recorded before it can be pushed, and both
// are emptied together.
LevelRec NestedAt(SInt16 i) { return *static_cast<LevelRec*>(GetFromList(nestedFactors, i)); }

SInt16 NestedCount() { return nestedFactors ? nestedFactors->count : 0; }

// Applies `f` to every level in order; stops when it answers true.
template <typename F>
bool EachLevel(bool withNested, F f) {
  if (withNested)
    for (SInt16 i = 0; i < NestedCount(); ++i) {
      // The record is copied out, so `rec` stays valid even if the callback makes the list grow or
      // move.
      LevelRec rec = NestedAt(i);
      if (rec.fact && f(rec.fact, rec.fCount)) return true;
    }
  if (currentCondition) {
    if (currentCondition->fact && f(currentCondition->fact, currentCondition->fCount)) return true;
    if (currentCondition->table && f(currentCondition->table, currentCondition->tCount)) return true;
  }
  // Starts at the current block and follows `owner` outward, so an inner block is seen before
  // those that enclose it.
  for (BlockDef* def = currentDef; def; def = def->owner)
    if (def->fact && f(def->fact, def->fCount)) return true;
  if (preCountFactors)
    for (SInt16 i = 0; i < preCountFactors->count; ++i) {
      auto rec = *static_cast<PreCountFactorization*>(GetFromList(preCountFactors, i));
      if (rec.fact && f(rec.fact, rec.fCount)) return true;
    }
  return false;
}

// The stack is a byte string of 16-bit indices: a length of 6 means a depth of 3.
SInt16 StackDepth() { return nestedFactorStack ? static_cast<SInt16>(inflength(nestedFactorStack) / 2) : 0; }

SInt16 StackAt(SInt16 i) { return reinterpret_cast<SInt16*>(inftext(nestedFactorStack))[i]; }

// The index of the nested record for (owner, pos), or -1.
SInt16 FindNested(EntryRef* owner, SInt16 pos) {
  if (!nestedFactors || !owner) return -1;
  // Only the owner and position name a record, as in SameNestedFactor, so the key leaves the
  // factors empty.
  LevelRec key{owner, pos, nullptr, 0};
  return IsInList(nestedFactors, &key);
}

}  // namespace

// Searches from the nearest level outward, so a name used at several levels resolves to the
// innermost. Unlike EachLevel, it looks only at the nested records now on the stack, last pushed
// first, and goes through the pre-count records backwards.
void* GetFactorReference(EntryRef* entry, const char* name, const char*, SInt16* pos, EntryRef* source) {
  void* found = nullptr;
  auto look = [&](void* recs, SInt16 count) {
    found = LookForFactorReference(recs, count, name, entry, pos);
    return found != nullptr;
  };
  for (SInt16 i = static_cast<SInt16>(StackDepth() - 1); i >= 0; --i) {
    const SInt16 at = StackAt(i);
    // An index that no longer falls within `nestedFactors` is passed over rather than read.
    if (at < 0 || at >= NestedCount()) continue;
    LevelRec rec = NestedAt(at);
    if (rec.fact && look(rec.fact, rec.fCount)) return found;
  }
  if (currentCondition) {
    if (currentCondition->fact && look(currentCondition->fact, currentCondition->fCount)) return found;
    if (currentCondition->table && look(currentCondition->table, currentCondition->tCount)) return found;
  }
  for (BlockDef* def = currentDef; def; def = def->owner)
    if (def->fact && look(def->fact, def->fCount)) return found;
  // The innermost group first.
  if (preCountFactors)
    for (SInt16 i = static_cast<SInt16>(preCountFactors->count - 1); i >= 0; --i) {
      auto rec = *static_cast<PreCountFactorization*>(GetFromList(preCountFactors, i));
      if (rec.fact && look(rec.fact, rec.fCount)) return found;
    }

  char entryName[256];
  // The message shows the entry's own name when an entry was given, otherwise the name asked for,
  // or an empty text when there is neither.
  const char* shown = entry ? NameOf(entry, entryName) : (name ? name : "");
  char text[512];
  std::snprintf(text, sizeof text, FactorText(fs_NOT_A_FACTOR, "\"%s\" is not a valid factor (in %s).{FACT4}"),
                shown, ExtendedNameOf(source));
  FactorError(text);
  return nullptr;
}

EntryRef* GenericLocateAttribInFactorTable(EntryRef* entry, const char* name) {
  // Without a current condition no cell is looked up at all, not even in the tables of the
  // enclosing blocks.
  if (!currentCondition || !SearchTableForAttrib) return nullptr;
  EntryRef* found = nullptr;
  EachLevel(true, [&](void* recs, SInt16 count) {
    found = SearchTableForAttrib(recs, count, entry, name);
    return found != nullptr;
  });
  return found;
}

void DoAllCrossings() {
  const bool imposed = Imposed(&StateFuncTable::factorOn);
  // The callback answers false each time so that no level is left out. Nested records are skipped
  // here; CheckNestedCrossings and SetNestedFactorLevels handle those one at a time.
  EachLevel(false, [&](void* recs, SInt16 count) {
    if (imposed)
      GetCurrentFactorLevels(recs, count);
    else
      NewFactorCrossings(recs, count, 0);
    return false;
  });
}

void GenericAllFactorizations(RecordsProc operation) {
  EachLevel(true, [&](void* recs, SInt16 count) {
    operation(recs, count);
    return false;
  });
}

SInt32 AllLevelsFactorCount() {
  SInt32 n = 0;
  EachLevel(true, [&](void* recs, SInt16 count) {
    n += ComputeFactorizationFactorCount(recs, count);
    return false;
  });
  return n;
}

SInt16* AllLevelValues(LevelsProc operation, SInt16* levels) {
  EachLevel(true, [&](void* recs, SInt16 count) {
    // The pointer one level answers is handed to the next, so a single array can run through all
    // levels in order. A null answer ends the walk and becomes the result; with no levels the
    // caller's pointer comes back unchanged.
    levels = operation(recs, count, levels);
    return levels == nullptr;
  });
  return levels;
}

void ZeroFactorsUsed() { GenericAllFactorizations(ZeroFactorsUsedFlag); }

void RememberUsedListForms() { GenericAllFactorizations(RememberAllUsedListForms); }

void ResetUseResetForms() { GenericAllFactorizations(DoResetUseResetForms); }

void AccessUsedListForms() {
  if (!usedListForms) return;
  // The list stays frozen while the engine is called on its entries, and is thawed before it is
  // emptied.
  FreezeList(usedListForms);
  for (SInt16 i = 0; i < usedListForms->count; ++i)
    NewFactorCrossings(*static_cast<void**>(GetFromList(usedListForms, i)), 1, 1);
  ThawList(usedListForms);
  ZeroList(usedListForms);
}

SInt16 SetUpNestedFactors(EntryRef* owner, SInt16 pos) {
  const SInt16 at = FindNested(owner, pos);
  if (at < 0 || !nestedFactorStack) return 0;
  // Pushes the record's index. The answer 1 tells the caller that there is a push for
  // PopNestedFactorStack to undo; on 0 the stack is as it was.
  infaddint(nestedFactorStack, at);
  return 1;
}

void PopNestedFactorStack() {
  // Drops one 16-bit index, so a length of 6 becomes 4; an empty stack is left alone.
  if (StackDepth() > 0) (*nestedFactorStack)->length -= 2;
}

void SetNestedFactorLevels(EntryRef* owner, SInt16 pos) {
  const SInt16 at = FindNested(owner, pos);
  if (at < 0) return;
  LevelRec rec = NestedAt(at);
  GetCurrentFactorLevels(rec.fact, rec.fCount);
}

void CheckNestedCrossings(EntryRef* owner, SInt16 pos) {
  const SInt16 at = FindNested(owner, pos);
  if (at < 0) return;
  LevelRec rec = NestedAt(at);
  NewFactorCrossings(rec.fact, rec.fCount, 0);
}

void AddNestedFactorNames(EntryRef* owner, SInt16 pos, const char* spacer) {
  const SInt16 at = FindNested(owner, pos);
  if (at < 0 || !conditionname) return;
  LevelRec rec = NestedAt(at);
  SInt16 first = 0;
  AddFactorNamesToString(rec.fact, rec.fCount, conditionname, spacer, &first);
}

void FreeEmbeddedFactors() {
  if (!nestedFactors) return;
  for (SInt16 i = 0; i < nestedFactors->count; ++i) {
    LevelRec rec = NestedAt(i);
    FreeFactorInfo(rec.fact, rec.fCount);
    Unshare(rec.owner);
  }
  ZeroList(nestedFactors);
  // The stack's indices point into the list just emptied, so they have to go with it.
  if (nestedFactorStack) zeroinf(nestedFactorStack);
}

SInt16 SameNestedFactor(const void* a, const void* b) {
  const auto* one = static_cast<const LevelRec*>(a);
  const auto* two = static_cast<const LevelRec*>(b);
  // Follows the compare convention in which 0 means equal. Positions are tested first, so levels 2
  // and 3 of one owner differ without their entries being compared.
  return one->pos == two->pos && ReferenceSameEntry(one->owner, two->owner) ? 0 : 1;
}

// Takes over `fact` on every path: it is either stored in the list or freed here, so the caller
// must not free it afterwards.
void AddNestedFactors(EntryRef* owner, SInt16 pos, void* fact, SInt16 fCount) {
  if (!nestedFactors) {
    FreeFactorInfo(fact, fCount);
    return;
  }
  Share(owner);
  LevelRec rec{owner, pos, fact, fCount};
  // The share of `owner` was taken before the add, so a failed add has to give it back along with
  // the factors.
  if (AddToZYMList(nestedFactors, &rec, 0) < 0) {
    FreeFactorInfo(fact, fCount);
    Unshare(owner);
  }
}

}  // namespace factor
