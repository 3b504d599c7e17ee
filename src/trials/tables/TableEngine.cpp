// The factor-table engine's operations.
//
// Most of them visit the factors of a list in one fixed order, the factor
// walk: each record itself when it is a factor, else its sub-tables
// (without their nesting), then the tables nested in the record's current
// cell. The walk follows the current cells, so a factor nested in a cell
// that is not current is not visited.
#include "trials/tables/TableEngine.h"

#include <string>

#include "script/lists/ListAccess.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/module/FactorState.h"
#include "trials/factor/module/FactorStrings.h"
#include "trials/tables/TableAccess.h"
#include "trials/tables/TableLookups.h"
#include "trials/tables/TableMessages.h"
#include "trials/tables/TableReader.h"

namespace factor {

namespace {

Table* Tables(void* recs) { return static_cast<Table*>(recs); }

// The factor walk; stops when `f` answers false. `subsNested` walks the
// sub-tables with their nesting too.
template <typename F>
bool WalkFactors(Table* recs, SInt16 count, bool withNesting, bool subsNested, F& f) {
  for (SInt16 i = 0; recs && i < count; ++i) {
    Table* t = &recs[i];
    if (t->factor) {
      if (!f(t)) return false;
    } else if (t->subTables && t->stCount > 0) {
      if (!WalkFactors(t->subTables, t->stCount, subsNested, subsNested, f)) return false;
    }
    if (withNesting && HasNestedAt(t, t->current))
      if (!WalkFactors(t->nested[t->current], t->nestedCounts[t->current], true, subsNested, f)) return false;
  }
  return true;
}

template <typename F>
bool WalkFactors(void* recs, SInt16 count, F f) {
  return WalkFactors(Tables(recs), count, true, false, f);
}

// The records that choose at `time`: such a record is acted on and its
// sub-tables are left alone; a crossing that lets its sub-tables choose
// has them visited instead.
template <typename F>
void WalkByTime(Table* recs, SInt16 count, bool withNesting, SInt16 time, F& act) {
  for (SInt16 i = 0; recs && i < count; ++i) {
    Table* t = &recs[i];
    if (t->order && t->when == time)
      act(t);
    else if ((!t->order || t->orderFlags.flag.doSubsFirst) && !t->factor)
      WalkByTime(t->subTables, t->subTables ? t->stCount : SubT{0}, false, time, act);
    if (withNesting && HasNestedAt(t, t->current))
      WalkByTime(t->nested[t->current], t->nestedCounts[t->current], true, time, act);
  }
}

// The level value of a factor: its cell, 16 bits wide so every level a
// factor can have is compared.
SInt16 LevelValue(const Table* t) {
  return static_cast<SInt16>(t->current < 0 ? 0 : t->current > 32767 ? 32767 : t->current);
}

SInt16 Clamp16(SInt64 n) { return static_cast<SInt16>(n > 32767 ? 32767 : n < -32768 ? -32768 : n); }

// Reports through the builder's error message, which cancels the build.
void ValueError(SInt16 slot, const char* fallback) { FactorError(FactorText(slot, fallback)); }

// Value `pos` of `attr` as a one-value array; none when it has none.
TokenValue* OneValue(EntryRef* attr, SInt16 pos) {
  if (pos < 0) return nullptr;
  SInt16 kind = -1;
  void* value = nullptr;
  {
    QuietReads quiet;
    value = GetATokOrRefWithInfoAndVersions(attr, pos, &kind, nullptr, nullptr);
  }
  if (!value) return nullptr;
  return ExpandTokenValueList(nullptr, 0, value, kind == 2 ? reference_tok_info : string_tok_info, nullptr);
}

// The level entry `pos` of `levels` names: a reference's entry, or the
// entry named by a text; none when there is none.
EntryRef* LevelEntry(EntryRef* levels, SInt16 pos) {
  if (pos < 0) return nullptr;
  QuietReads quiet;
  SInt16 kind = -1;
  void* value = GetATokOrRefWithInfoAndVersions(levels, pos, &kind, nullptr, nullptr);
  if (!value) return nullptr;
  if (kind == 2) return static_cast<EntryRef*>(value);
  std::string name = static_cast<const char*>(value);
  return LocateEntry(name.data());
}

}  // namespace

void* SetUpFactor2s(EntryRef* entry, SInt16* count, VersionMarker** vm) {
  SInt16 n = 0;
  Table* recs = ReadTableStructure(entry, &n, 0, vm);
  if (count) *count = n;
  return recs;
}

void FreeFactor2Info(void* recs, SInt16 count) {
  if (recs) FreeTables(Tables(recs), count);
}

void* LookForFactor2Reference(void* recs, SInt16 count, const char* name, EntryRef* entry, SInt16* pos) {
  if (pos) *pos = 0;
  Table* rec = FindFactorInTable(Tables(recs), count, name, entry);
  if (!rec) return nullptr;
  rec->miscFlags = 1;
  if (rec->when == at_EVERY_USE || rec->when == at_EVERY_USE_THEN_RESET) {
    AccessTable(rec, rec->when);
    cellsChanged = 1;
  }
  return rec;
}

void NewFactor2Crossings(void* recs, SInt16 count, SInt16 forced) {
  for (SInt16 i = 0; recs && i < count; ++i) AccessTable(&Tables(recs)[i], forced ? at_TRIAL_USED : at_TRIAL, forced);
}

void GetCurrentFactor2Levels(void*, SInt16) {}

EntryRef* SearchTable2ForAttrib(void* recs, SInt16 count, EntryRef* entry, const char* name) {
  if (externedMode) {
    if (!factorStateFuncs || !factorStateFuncs->TableFunc) return nullptr;
    return factorStateFuncs->TableFunc(entry, name);
  }
  return MostSpecificTableAttrib(Tables(recs), count, entry, name);
}

void AddFactor2NamesToString(void* recs, SInt16 count, infstr text, const char* spacer, SInt16* first) {
  WalkFactors(recs, count, [&](Table* t) {
    if (first && *first)
      *first = 0;
    else if (spacer)
      infstrcat(text, spacer);
    char name[256];
    GetCurrentLevelName(t, name, nullptr);
    infstrcat(text, name);
    return true;
  });
}

SInt16 ComputeFactor2FactorizationCount(void* recs, SInt16 count) {
  SInt32 n = 0;
  WalkFactors(recs, count, [&](Table*) {
    ++n;
    return true;
  });
  return Clamp16(n);
}

SInt16* MakeLevelsSame2(void* recs, SInt16 count, SInt16* levels) {
  WalkFactors(recs, count, [&](Table* t) {
    *levels++ = t->miscFlags ? LevelValue(t) : kUnusedLevel;
    return true;
  });
  return levels;
}

SInt16* CheckLevelsSame2(void* recs, SInt16 count, SInt16* levels) {
  const bool same = WalkFactors(recs, count, [&](Table* t) {
    const SInt16 v = *levels++;
    return v < 0 || v == LevelValue(t);
  });
  return same ? levels : nullptr;
}

SInt16* SetUsedListUsed2(void* recs, SInt16 count, SInt16* levels) {
  WalkFactors(recs, count, [&](Table* t) {
    if (*levels++ >= 0) t->miscFlags = 1;
    return true;
  });
  return levels;
}

void ZeroFactorsUsedFlag2(void* recs, SInt16 count) {
  auto clear = [](Table* t) {
    t->miscFlags = 0;
    return true;
  };
  WalkFactors(Tables(recs), count, true, true, clear);
}

void RememberAllUsedListForms2(void* recs, SInt16 count) {
  if (!usedListForms) return;
  auto remember = [](Table* t) {
    for (SInt16 i = 0; i < usedListForms->count; ++i)
      if (*static_cast<void**>(GetFromList(usedListForms, i)) == t) return;
    void* item = t;
    AddToZYMList(usedListForms, &item, 0);
  };
  WalkByTime(Tables(recs), count, true, at_TRIAL_USED, remember);
}

void DoResetUseResetForms2(void* recs, SInt16 count) {
  auto reset = [](Table* t) { ResetTableAccesses(t); };
  WalkByTime(Tables(recs), count, true, at_EVERY_USE_THEN_RESET, reset);
}

SInt16 GetMaxRemainTrialCount(void* recs, SInt16 count, SInt16 multiplier) {
  // In 32 bits and held at 32767, so a large table is never taken as
  // having no trials left.
  SInt64 best = 0;
  for (SInt16 i = 0; recs && i < count; ++i) {
    const Table& t = Tables(recs)[i];
    const SInt64 remain = SInt64{multiplier} * t.trialCount - t.trialsUsed;
    if (remain > best) best = remain;
  }
  return static_cast<SInt16>(best > 32767 ? 32767 : best);
}

SInt16 ReadCurrentFactor2Value(void* rec, SInt16, const char* name, TokenValue** values, SInt16* count, EntryRef*,
                               EntryRef* factorEntry) {
  *values = nullptr;
  *count = 0;
  EntryRef* owner = nullptr;
  EntryRef* levels = nullptr;
  SInt16 level = 0;
  {
    QuietReads quiet;
    if (factorBlockStruct) {
      if (!rec) return 0;
      owner = Tables(rec)->ref;
      levels = Attrib(owner, "Levels");
      level = LevelValue(Tables(rec));
    } else {
      owner = factorEntry;
      if (!owner || Attrib(owner, "Tables")) return 0;
      levels = Attrib(owner, "Levels");
      if (levels) level = static_cast<SInt16>(GetCurrentIndex(levels) - 1);
    }
  }
  if (!levels) {
    ValueError(ts_LEVELS_MISSING, "\"Levels\" attribute missing.");
    return 0;
  }

  EntryRef* attr = nullptr;
  bool list = false;
  {
    QuietReads quiet;
    list = !IsFalseToken(Token(Attrib(owner, "IsList"), 0));
    attr = list && name ? Attrib(owner, name) : nullptr;
  }
  if (list) {
    if (!attr) {
      ValueError(ts_ATTRIBUTE_MISSING, "Attribute missing.");
      return 0;
    }
    bool multiple = false;
    {
      QuietReads quiet;
      multiple = !IsFalseToken(Token(Attrib(attr, "Multiple"), 0));
    }
    if (multiple) {
      EntryRef* target = nullptr;
      {
        QuietReads quiet;
        if (level >= 0) target = GetAReferenceWithInfoAndVersions(attr, level, nullptr, nullptr);
      }
      if (!target || !target->entry) {
        ValueError(ts_NO_MULTIPLE_REFERENCE, "Error getting reference for multiple.");
        return 0;
      }
      *values = GetToksAndRefsWithVersions(target, count, nullptr);
    } else {
      *values = OneValue(attr, level);
      // A list shorter than the levels has nothing for this one.
      if (!*values) {
        ValueError(ts_ATTRIBUTE_MISSING, "Attribute missing.");
        return 0;
      }
      *count = 1;
    }
    return *values ? 1 : 0;
  }

  EntryRef* levelEntry = LevelEntry(levels, level);
  if (!levelEntry || !levelEntry->entry) {
    ValueError(ts_NO_FREE_LEVEL, "Unable to get free level.");
    return 0;
  }
  {
    QuietReads quiet;
    attr = name ? Attrib(levelEntry, name) : nullptr;
  }
  if (!attr) {
    ValueError(ts_LEVEL_ATTRIBUTE_MISSING, "Attribute missing in level.");
    return 0;
  }
  *values = GetToksAndRefsWithVersions(attr, count, nullptr);
  return *values ? 1 : 0;
}

}  // namespace factor
