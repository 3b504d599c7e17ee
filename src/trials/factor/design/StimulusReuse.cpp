// Stimulus reuse: the optimisation mode, the release of reuse records and
// the check report.
#include "trials/factor/design/StimulusReuse.h"

#include <cstdio>
#include <cstring>

#include "runtime/experiment/BuilderManager.h"
#include "script/values/AttribLocation.h"
#include "foundations/memory/MemoryLayer.h"
#include "trials/factor/engine/FactorEngine.h"
#include "trials/factor/design/FactorLevels.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/module/FactorStrings.h"

namespace factor {

// Decides whether an event already built can be used again instead of being built anew. Constant
// records serve an event throughout the run, a block or a condition, while each block's optimize
// records serve it only at the same condition, level values and versions. Both kinds take shares
// of the entries they name once they are stored, and FreeConstants and FreeOptimizeRec give them
// back. The compare functions answer 0 for a match, so their results read the opposite way from
// the finders'.
void CheckFactorOptimize(VersionMarker** vm) {
  EntryRef* experiment = ExperimentEntry();
  EntryRef* attr = Attrib(experiment, "Optimize");
  const char* token = Token(attr, 0, vm);
  if (!token) {
    // The read is recorded even though no value was found, and the mode falls to 2, the same as
    // for any unrecognised text.
    RecordRead(vm, attr, experiment);
    factor_optimize = 2;
  } else if (token[0] == 'f' || token[0] == 'F' || !std::strcmp(token, "0")) {
    factor_optimize = 0;
  } else if (token[0] == 's' || token[0] == 'S') {
    factor_optimize = 1;
  } else {
    factor_optimize = 2;
  }
}

SInt16 ConstantCompare(const void* event, const void* record) {
  const auto* one = static_cast<const ConstantRecord*>(event);
  const auto* two = static_cast<const ConstantRecord*>(record);
  if (!ReferenceSameEntry(one->ref, two->ref)) return 1;
  // The scope comes from the stored record, not from the event asked about. Scope 0 matches
  // anywhere; the other two match only while the current block or condition is the one the record
  // was made in.
  switch (two->constType) {
    case 0:
      return 0;
    case block_constant:
      return ReferenceSameEntry(two->typeEntry, blockRef) ? 0 : 1;
    case cond_constant:
      return ReferenceSameEntry(two->typeEntry, conditionRef) ? 0 : 1;
    default:
      return 1;
  }
}

SInt16 FindConstant(EntryRef* event, SInt16* eventRec, SInt32* stimulus) {
  if (!constantList) return 0;
  ConstantRecord key{};
  // ConstantCompare reads nothing but `ref` from its first argument, so the rest of the key can
  // stay zero. The first match in list order wins, and the outputs are left untouched when there
  // is none.
  key.ref = event;
  for (SInt16 i = 0; i < constantList->count; ++i) {
    auto* rec = static_cast<ConstantRecord*>(GetFromList(constantList, i));
    if (ConstantCompare(&key, rec) == 0) {
      *eventRec = rec->eventRec;
      *stimulus = rec->eventStimulus;
      return 1;
    }
  }
  return 0;
}

SInt16 RecordConstant(EntryRef* event, SInt16 eventRec, SInt32 stimulus) {
  const char* token = Token(Attrib(event, "Constant"), 0);
  if (!token || !std::strcmp(token, "0") || SameText(token, "FALSE")) return 0;
  // Starting from zero gives scope 0 with no type entry, which is what a value such as \"TRUE\"
  // keeps; only \"Block\" and \"Trial\" narrow it.
  ConstantRecord rec{};
  rec.ref = event;
  rec.eventRec = eventRec;
  rec.eventStimulus = stimulus;
  if (SameText(token, "Block")) {
    rec.constType = block_constant;
    rec.typeEntry = blockRef;
  } else if (SameText(token, "Trial")) {
    rec.constType = cond_constant;
    rec.typeEntry = conditionRef;
  }
  if (constantList && AddToZYMList(constantList, &rec, 0) >= 0) {
    // Shares are taken only once the record is in the list, so a failed add leaves nothing to
    // undo.
    Share(rec.ref);
    Share(rec.typeEntry);
  }
  // FindConstant never compares versions, so the markers gathered for this event are not kept. On
  // the earlier return of 0 they are left for the caller.
  ReleaseVersionMarkers(&eventVm);
  return 1;
}

SInt16 ComputeBlockLevelCount(BlockDef*) {
  const SInt32 n = AllLevelsFactorCount();
  // Held to what 16 bits can carry: 40000 factors would be counted as 32767 rather than wrap to a
  // negative number.
  return static_cast<SInt16>(n > 32767 ? 32767 : n);
}

SInt16 IsReusable(EntryRef* event, const OptimizeRecord* record) {
  if (!ReferenceSameEntry(record->event, event) || record->condition != currentCondition) return 1;
  // This test must come before the level compare: CheckLevelsSame walks the record's array once
  // per current factor, and an array made for fewer factors would be read past its end.
  if (record->levelCount != ComputeBlockLevelCount(currentDef)) return 1;
  if (record->levelCount > 0 && !AllLevelValues(CheckLevelsSame, record->levels)) return 1;
  return SameVersions(record->vm) ? 0 : 1;
}

void SetUsedListUsedFlags(SInt16* levels) {
  if (levels) AllLevelValues(SetUsedListUsed, levels);
}

SInt16 EventParsedAlready(EntryRef* event, BlockDef* def, SInt32* stimulus) {
  if (!def || !def->optimizeRecs) return -1;
  for (SInt16 i = 0; i < def->optimizeRecs->count; ++i) {
    auto* rec = static_cast<OptimizeRecord*>(GetFromList(def->optimizeRecs, i));
    if (IsReusable(event, rec) != 0) continue;
    *stimulus = rec->stimulus;
    // A hit still runs SetUsedListUsed over the saved level values, which a caller relying on the
    // record would otherwise have to do.
    SetUsedListUsedFlags(rec->levels);
    return rec->eventRecord;
  }
  return -1;
}

// Owns `vm` from the moment it is called: the markers either end up in the record or are released
// on each failing path.
void MakeOptimizeRec(BlockDef* def, EntryRef* event, SInt16 record, SInt32 stimulus, VersionMarker* vm) {
  if (!def->optimizeRecs) def->optimizeRecs = InitZYMList(sizeof(OptimizeRecord), structure, 5);
  OptimizeRecord rec{};
  rec.event = event;
  rec.condition = currentCondition;
  rec.eventRecord = record;
  rec.stimulus = stimulus;
  rec.vm = vm;
  rec.levelCount = ComputeBlockLevelCount(def);
  if (rec.levelCount > 0) {
    // Two bytes per factor, so three factors take 6 bytes. MakeLevelsSame fills the array in
    // EachLevel's order, the order in which CheckLevelsSame later reads it.
    rec.levels = reinterpret_cast<SInt16*>(Malloc(static_cast<SInt32>(rec.levelCount) * 2));
    if (!rec.levels || !AllLevelValues(MakeLevelsSame, rec.levels)) {
      if (rec.levels) Free(rec.levels);
      ReleaseVersionMarkers(&rec.vm);
      return;
    }
  }
  if (!def->optimizeRecs || AddToZYMList(def->optimizeRecs, &rec, 0) < 0) {
    if (rec.levels) Free(rec.levels);
    ReleaseVersionMarkers(&rec.vm);
    return;
  }
  // Taken last, so the failure paths above have no share to give back.
  Share(event);
}

void FreeConstants() {
  if (!constantList) return;
  for (SInt16 i = 0; i < constantList->count; ++i) {
    auto* rec = static_cast<ConstantRecord*>(GetFromList(constantList, i));
    Unshare(rec->ref);
    Unshare(rec->typeEntry);
  }
  // The list itself is kept for further records, only emptied; FreeOptimizeRec by contrast
  // destroys its list.
  ZeroList(constantList);
}

void FreeOptimizeRec(BlockDef* def) {
  if (!def->optimizeRecs) return;
  for (SInt16 i = 0; i < def->optimizeRecs->count; ++i) {
    auto* rec = static_cast<OptimizeRecord*>(GetFromList(def->optimizeRecs, i));
    Unshare(rec->event);
    ReleaseVersionMarkers(&rec->vm);
    if (rec->levels) Free(rec->levels);
  }
  KillList(def->optimizeRecs);
  // MakeOptimizeRec makes a new list when it finds none here, so the pointer must be cleared with
  // the list.
  def->optimizeRecs = nullptr;
}

void FactOutputCheckData(infstr report) {
  if (!report) return;
  infstrcat(report, FactorText(fs_CHECK_HEADING, "\t\tNumber of Trials:\rEvent\tOptimized\tNot\r"));
  // Both strings hold one 16-bit count per event position, and their lengths can differ. With 6
  // bytes in one and 10 in the other, five lines are written, and the shorter string counts as 0
  // for positions 4 and 5.
  const SInt32 reused = optimized ? inflength(optimized) / 2 : 0;
  const SInt32 built = nooptimized ? inflength(nooptimized) / 2 : 0;
  const SInt32 positions = reused > built ? reused : built;
  for (SInt32 i = 0; i < positions; ++i) {
    const SInt16 a = i < reused ? reinterpret_cast<SInt16*>(inftext(optimized))[i] : SInt16{0};
    const SInt16 b = i < built ? reinterpret_cast<SInt16*>(inftext(nooptimized))[i] : SInt16{0};
    char line[64];
    std::snprintf(line, sizeof line, FactorText(fs_CHECK_LINE, "%hd\t\t%hd\t\t\t%hd\r"), static_cast<SInt16>(i + 1),
                  a, b);
    infstrcat(report, line);
  }
}

}  // namespace factor
