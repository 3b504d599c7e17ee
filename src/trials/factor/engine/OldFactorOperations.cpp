// The old engine's operations on runs of `Factorization` records, bound to
// the builder's engine slots under 'FACT'.
#include <cstdio>

#include "runtime/experiment/CompiledExperiment.h"
#include "script/lists/ListAccess.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/factor/design/FactorLevels.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/engine/OldFactorEngine.h"

namespace factor {

namespace {

// Works on runs of `Factorization` records: crossings are advanced or reset, their levels copied
// into `currentLevels`, and lookups mark factors in `factorsUsed`. Those two arrays then feed the
// level comparisons, the condition's name text and the list of used sets. Levels count from 1
// while attribute positions count from 0, hence the `level - 1` in calls on nested sets. Shared
// state is touched too: `scopeds` on freeing, `cellsChanged` on lookup and `usedListForms` when
// used sets are remembered.
Factorization* Records(void* recs) { return static_cast<Factorization*>(recs); }

// The levels attribute's value at the factor's current level; `*isRef`
// tells a reference from a text.
const char* CurrentLevelToken(EntryRef* levels, SInt16 level, bool* isRef) {
  SInt16 kind = -1;
  QuietReads quiet;
  // Level 3 is read at position 2.
  void* value = GetATokOrRefWithInfoAndVersions(levels, static_cast<SInt16>(level - 1), &kind, nullptr, nullptr);
  *isRef = kind == 2;
  if (!value) return nullptr;
  // The empty text only says that a value exists; the caller writes a reference as its level
  // number, such as "[3]".
  return *isRef ? "" : static_cast<const char*>(value);
}

}  // namespace

void OldFreeRecordContents(Factorization* rec) {
  // A copy leaves the arrays to their owner. A record already freed also stops here, because it is
  // blanked at the end and has no crossing.
  if (!rec->free_stuff || !rec->factors) return;
  // A shared set that copies this one would outlive its crossing.
  if (scopeds)
    for (SInt16 i = static_cast<SInt16>(scopeds->count - 1); i >= 0; --i)
      if (static_cast<ScopedSet*>(GetFromList(scopeds, i))->factorize.factors == rec->factors)
        RemoveListItem(scopeds, i);
  // Freed only after the shared sets were matched against this pointer.
  FreeCrossing(rec->factors);
  IMSFree(rec->currentLevels);
  IMSFree(rec->factorLists);
  IMSFree(rec->factorsUsed);
  if (rec->factorNames) KillList(rec->factorNames);
  IMSFree(rec->map);
  *rec = Factorization{};
}

void OldFreeFactorInfo(void* recs, SInt16 count) {
  if (!recs) return;
  for (SInt16 r = 0; r < count; ++r) OldFreeRecordContents(&Records(recs)[r]);
  // The array goes last, as its records are read while their contents are freed.
  IMSFree(recs);
}

// A hit has side effects: it marks the factor used and may advance the set. With `entry` given,
// `name` is ignored; without a hit `*pos` keeps its old value.
void* OldLookForFactorReference(void* recs, SInt16 count, const char* name, EntryRef* entry, SInt16* pos) {
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    for (SInt16 f = 0; f < rec->factCount; ++f) {
      bool found = false;
      if (entry) {
        found = ReferenceSameEntry(GetOwnerForReference(rec->factEntries[f]), entry) != 0;
      } else if (name && rec->factorNames && f < rec->factorNames->count) {
        found = SameText(static_cast<const char*>(GetFromList(rec->factorNames, f)), name);
      }
      if (!found) continue;
      if (pos) *pos = f;
      if (rec->access == USE_ACCESS || rec->access == USE_RESET_ACCESS) {
        // Forced, because an unforced call passes over these access types. Only this record
        // advances, and its levels are fresh before the caller reads them.
        OldNewFactorCrossings(rec, 1, 1);
        cellsChanged = 1;
      }
      if (rec->factorsUsed) rec->factorsUsed[f] = 1;
      return rec;
    }
  }
  return nullptr;
}

// `*first` is carried from call to call, so several runs can build one text with spacers only
// between the parts.
void OldAddFactorNamesToString(void* recs, SInt16 count, infstr text, const char* spacer, SInt16* first) {
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    for (SInt16 f = 0; f < rec->factCount; ++f) {
      EntryRef* levels = rec->factEntries[f];
      const SInt16 level = rec->currentLevels ? rec->currentLevels[f] : SInt16{1};
      bool isRef = false;
      const char* token = CurrentLevelToken(levels, level, &isRef);
      // A factor without a value adds nothing, neither spacer nor nested names, and leaves
      // `*first` as it was.
      if (!token) continue;
      if (*first)
        *first = 0;
      else if (spacer)
        infstrcat(text, spacer);
      if (isRef) {
        char number[16];
        std::snprintf(number, sizeof number, "[%hd]", level);
        infstrcat(text, number);
      } else {
        infstrcat(text, token);
      }
      AddNestedFactorNames(levels, static_cast<SInt16>(level - 1), spacer);
    }
  }
}

// Takes one value per factor and returns the position after the last, so runs can be chained:
// records of 2 and 3 factors consume 5 values. Saved levels 0, 3 fit current levels 2, 3, but 1, 3
// do not.
SInt16* OldCheckLevelsSame(void* recs, SInt16 count, SInt16* levels) {
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    for (SInt16 f = 0; f < rec->factCount; ++f, ++levels)
      if (*levels != 0 && rec->currentLevels && *levels != rec->currentLevels[f]) return nullptr;
  }
  return levels;
}

// Compares nothing: a nonzero saved level marks its factor used, which lets
// `OldRememberAllUsedListForms` pick up the set. Flags already set stay set.
SInt16* OldSetUsedListUsed(void* recs, SInt16 count, SInt16* levels) {
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    for (SInt16 f = 0; f < rec->factCount; ++f, ++levels)
      if (rec->access == LIST_ACCESS && *levels != 0 && rec->factorsUsed) rec->factorsUsed[f] = 1;
  }
  return levels;
}

// The buffer needs room for the factors of the whole run. Current levels 2, 1 with only the first
// factor used are saved as 2, 0.
SInt16* OldMakeLevelsSame(void* recs, SInt16 count, SInt16* levels) {
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    for (SInt16 f = 0; f < rec->factCount; ++f, ++levels) {
      const bool used = rec->factorsUsed && rec->factorsUsed[f];
      *levels = used && rec->currentLevels ? rec->currentLevels[f] : SInt16{0};
    }
  }
  return levels;
}

void OldNewFactorCrossings(void* recs, SInt16 count, SInt16 forced) {
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    if (rec->factors && (forced || rec->access == STD_ACCESS || rec->access == LAT_SQUARES))
      SelectNewCrossing(rec->factors);
  }
  // A second pass, so that no level is read before the whole run has been advanced. Sets that were
  // not advanced have their levels read again as well.
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    if (!rec->factors || !rec->currentLevels) continue;
    for (SInt16 f = 0; f < rec->factCount; ++f) {
      rec->currentLevels[f] = GetCurrentCrossingLevel(rec->factors, f);
      CheckNestedCrossings(rec->factEntries[f], static_cast<SInt16>(rec->currentLevels[f] - 1));
    }
  }
}

// Reads levels without advancing a crossing; when levels are imposed, they come from the entry's
// current index instead.
void OldGetCurrentFactorLevels(void* recs, SInt16 count) {
  const bool imposed = Imposed(&StateFuncTable::factorOn);
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    if (!rec->factors || !rec->currentLevels) continue;
    for (SInt16 f = 0; f < rec->factCount; ++f) {
      rec->currentLevels[f] =
          imposed ? GetCurrentIndex(rec->factEntries[f]) : GetCurrentCrossingLevel(rec->factors, f);
      SetNestedFactorLevels(rec->factEntries[f], static_cast<SInt16>(rec->currentLevels[f] - 1));
    }
  }
}

void OldZeroFactorsUsedFlag(void* recs, SInt16 count) {
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    if (rec->factorsUsed)
      for (SInt16 f = 0; f < rec->factCount; ++f) rec->factorsUsed[f] = 0;
  }
}

// The list holds pointers into the run, not copies, so the records must neither move nor be freed
// while listed. One used factor is enough to list a set, and a set already listed is not added
// twice.
void OldRememberAllUsedListForms(void* recs, SInt16 count) {
  if (!usedListForms) return;
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    if (rec->access != LIST_ACCESS || !rec->factorsUsed) continue;
    bool used = false;
    for (SInt16 f = 0; f < rec->factCount && !used; ++f) used = rec->factorsUsed[f] != 0;
    if (!used) continue;
    bool listed = false;
    for (SInt16 i = 0; i < usedListForms->count && !listed; ++i)
      listed = *static_cast<void**>(GetFromList(usedListForms, i)) == rec;
    void* item = rec;
    if (!listed) AddToZYMList(usedListForms, &item, 0);
  }
}

void OldDoResetUseResetForms(void* recs, SInt16 count) {
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &Records(recs)[r];
    // `currentLevels` is not rewritten here; it keeps the old levels until they are next read from
    // the crossing.
    if (rec->access == USE_RESET_ACCESS && rec->factors) ResetCrossing(rec->factors);
  }
}

SInt16 OldComputeFactorizationFactorCount(void* recs, SInt16 count) {
  SInt32 n = 0;
  for (SInt16 r = 0; r < count; ++r) n += Records(recs)[r].factCount;
  // Summed in 32 bits and held at the limit, since a sum of 40000 cast directly would come out as
  // -25536.
  return static_cast<SInt16>(n > 32767 ? 32767 : n);
}

}  // namespace factor
