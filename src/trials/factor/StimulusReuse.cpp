// Stimulus reuse: the optimisation mode, the release of reuse records and
// the check report.
#include "trials/factor/StimulusReuse.h"

#include <cstdio>
#include <cstring>

#include "runtime/experiment/BuilderManager.h"
#include "script/values/AttribLocation.h"
#include "trials/factor/FactorScript.h"
#include "trials/factor/FactorStrings.h"

namespace factor {

// Sets the reuse mode, tests whether a constant record fits the present scope, releases reuse
// records and prints the reuse counts. The parts meet in shared state: factor_optimize holds the
// mode, constantList the constant records, and blockRef and conditionRef the scope that
// ConstantCompare tests against. Records hold entry shares, so they have to be released here and
// not just dropped with their list.
void CheckFactorOptimize(VersionMarker** vm) {
  EntryRef* experiment = ExperimentEntry();
  EntryRef* attr = Attrib(experiment, "Optimize");
  const char* token = Token(attr, 0, vm);
  // Only the first letter counts, except for "0", which must be the whole token: "False" gives 0,
  // "s" gives 1, and "0.5" falls through to 2, the same mode as an absent value.
  if (!token) {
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

// The arguments are not interchangeable: the scope is read from the second one, and the first
// supplies just its `ref`. A block_constant record whose typeEntry is block A matches only while
// blockRef is A.
SInt16 ConstantCompare(const void* event, const void* record) {
  const auto* one = static_cast<const ConstantRecord*>(event);
  const auto* two = static_cast<const ConstantRecord*>(record);
  if (!ReferenceSameEntry(one->ref, two->ref)) return 1;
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

void FreeConstants() {
  if (!constantList) return;
  // The shares go back first, while the records can still be read; after ZeroList nothing would
  // lead to them.
  for (SInt16 i = 0; i < constantList->count; ++i) {
    auto* rec = static_cast<ConstantRecord*>(GetFromList(constantList, i));
    Unshare(rec->ref);
    Unshare(rec->typeEntry);
  }
  ZeroList(constantList);
}

void FreeOptimizeRec(BlockDef* def) {
  if (!def->optimizeRecs) return;
  for (SInt16 i = 0; i < def->optimizeRecs->count; ++i) {
    auto* rec = static_cast<OptimizeRecord*>(GetFromList(def->optimizeRecs, i));
    Unshare(rec->event);
    ReleaseVersionMarkers(&rec->vm);
  }
  KillList(def->optimizeRecs);
  def->optimizeRecs = nullptr;
}

void FactOutputCheckData(infstr report) {
  if (!report) return;
  infstrcat(report, FactorText(fs_CHECK_HEADING, "\t\tNumber of Trials:\rEvent\tOptimized\tNot\r"));
  // Both strings are used as arrays of 16-bit counts, so a length of 6 means 3 event positions.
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
