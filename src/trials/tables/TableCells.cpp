// Cell names, "Nested", "CellWeights" and the shared identities of nested
// tables.
#include "trials/tables/TableCells.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ConfigTokenize.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/tables/TableMessages.h"
#include "trials/tables/TableReader.h"
#include "trials/tables/TableSupport.h"

namespace factor {

namespace {

// Counts in the raw text, so a "_" inside quotes counts as well; a null name gives 0. With "__"
// for every level, "a_b_" gives 2, "a___" gives 3 and "____" gives 4.
SInt16 Underscores(const char* name) {
  SInt16 n = 0;
  for (; name && *name; ++name)
    if (*name == '_') ++n;
  return n;
}

// The sub-attributes of `attr`, one per name (the first of a name), most
// specific first; names of equal specificity keep their order, so that
// what a script means never depends on the sort.
std::vector<EntryRef*> SortedCellNames(EntryRef* attr) {
  std::vector<EntryRef*> names;
  for (SInt16 i = 0;; ++i) {
    EntryRef* sub = LocateIndexedAttrib(attr, i);
    if (!sub) break;
    const char* name = sub->entry ? sub->entry->name : nullptr;
    if (!name) continue;
    const bool seen = std::any_of(names.begin(), names.end(),
                                  [&](EntryRef* other) { return SameText(other->entry->name, name); });
    if (!seen) names.push_back(sub);
    // Leaves before the 16-bit index would wrap; the same guard ends the other attribute loops
    // here.
    if (i == 32767) break;
  }
  std::stable_sort(names.begin(), names.end(), [](EntryRef* a, EntryRef* b) {
    return CompareCellNameSpecificity(a->entry->name, b->entry->name) < 0;
  });
  return names;
}

const char* NameOfAttrib(EntryRef* attr) { return attr && attr->entry ? attr->entry->name : nullptr; }

// The unnesting names of one cell attribute, in a list made once per
// reading and emptied for each use.
class UnnestingNames {
 public:
  UnnestingNames() = default;
  ~UnnestingNames() {
    // The list belongs to this object. What `Fill` hands out is valid only until the next `Fill`
    // or the end of the reading.
    if (list_) KillList(list_);
  }
  UnnestingNames(const UnnestingNames&) = delete;
  UnnestingNames& operator=(const UnnestingNames&) = delete;

  ZYMList Fill(EntryRef* cellAttr) {
    // Made only when the first "-" mark turns up. If that fails the caller gets null and removes
    // nothing.
    if (!list_) list_ = InitZYMList(0, Cstring, 4);
    if (!list_) return nullptr;
    ZeroList(list_);
    BuildUnnestingList(cellAttr, list_);
    return list_;
  }

 private:
  ZYMList list_ = nullptr;
};

// Registered while ReadNestedTables has its reading bracket open, so that a cancel in between
// closes the bracket in place of the call at the end.
void EndReadingOnCancel(LogicalAddress) { EndOptimizeTableReading(); }

}  // namespace

CellFlags::CellFlags(CountT n) : local_{}, data_(local_) {
  // 256 cells still fit in `local_`; 257 go to the heap. A failed allocation leaves `data_` null,
  // so `ok()` has to be asked before any index is used.
  if (n > static_cast<CountT>(sizeof local_)) data_ = Malloc(n);
  if (data_) std::memset(data_, 0, static_cast<size_t>(n > 0 ? n : 0));
}

CellFlags::~CellFlags() {
  if (data_ && data_ != local_) Free(data_);
}

// Works through the name from left to right: each factor consumes its own part and returns the
// remainder, which a crossing hands to its next sub-table. Every path that returns null has set
// all flags to 0 first.
const char* TranslateCellName(Table* t, const char* name, char* flags) {
  const CountT count = t->count;
  // A record that is neither a factor nor a crossing consumes none of the name and names no cells.
  if (!t->factor && t->stCount <= 0) {
    std::memset(flags, 0, static_cast<size_t>(count));
    return name;
  }
  if (!name || !name[0] || !name[1]) {
    std::memset(flags, 0, static_cast<size_t>(count));
    return nullptr;
  }
  if (t->factor) {
    if (name[0] == '_') {
      std::memset(flags, 1, static_cast<size_t>(count));
      return name + 2;
    }
    std::memset(flags, 0, static_cast<size_t>(count));
    // The search and the cut need writable text, so they work on a copy; the offset of the mark is
    // then applied to `name` itself.
    std::string text = name;
    char* mark = SkipTo(text.data(), '_');
    if (!*mark) return nullptr;
    *mark = 0;
    EntryRef* levels = Attrib(t->ref, "Levels");
    // The position counts from 1 and 0 means not found, so the first level sets flags[0]. A level
    // beyond the table's cells is refused as well.
    const SInt16 pos = levels ? IsInListOfToksWithVersions(levels, text.c_str(), nullptr) : SInt16{0};
    if (pos <= 0 || pos > count) return nullptr;
    flags[pos - 1] = 1;
    // For "low_high_" the mark is at offset 3, so the remainder starts at offset 4: "high_".
    return name + (mark - text.data()) + 1;
  }

  // Starts with every cell named and lets each sub-table strike out the cells whose level it does
  // not name. In a 2 by 3 crossing, "a___" gives the subs {1,0} and {1,1,1}, which leaves 3 of the
  // 6 cells.
  std::memset(flags, 1, static_cast<size_t>(count));
  // Each sub-table takes its part of the name; a cell stays named when
  // every sub-table names its level.
  std::vector<std::unique_ptr<CellFlags>> subFlags;
  const char* rest = name;
  for (SubT j = 0; j < t->stCount; ++j) {
    Table* sub = &t->subTables[j];
    // Held by pointer because a CellFlags may point into its own `local_` and can't be copied when
    // the vector grows.
    subFlags.push_back(std::make_unique<CellFlags>(sub->count));
    CellFlags& own = *subFlags.back();
    rest = own.ok() ? TranslateCellName(sub, rest, own.data()) : nullptr;
    if (!rest) {
      std::memset(flags, 0, static_cast<size_t>(count));
      return nullptr;
    }
  }
  EachCrossingCell(t, [&](Table* sub, CountT cell, CountT level) {
    if (!(*subFlags[static_cast<size_t>(sub - t->subTables)])[level]) flags[cell] = 0;
  });
  return rest;
}

// Negative when `a` has fewer "_", which puts the more specific name first in the sort.
SInt16 CompareCellNameSpecificity(const void* a, const void* b) {
  return static_cast<SInt16>(Underscores(static_cast<const char*>(a)) - Underscores(static_cast<const char*>(b)));
}

SInt16 AddNestedCopies(Table* t, CountT cell, Table* tables, SInt16 n) {
  if (!t->nested || !t->nestedCounts || n <= 0) return 0;
  const SubT filled = t->nestedCounts[cell];
  // Keeps the cell's table count within 32767. With 3 tables held and 2 offered, room is 2 and the
  // block is sized for 5 records.
  const SInt16 room = static_cast<SInt16>(std::min<SInt32>(n, 32767 - filled));
  if (room <= 0) return 0;
  Table* old = t->nested[cell];
  const SInt32 bytes = static_cast<SInt32>(sizeof(Table)) * (filled + room);
  auto* grown = static_cast<Table*>(old ? ExpRealloc(old, bytes) : ExpMalloc(bytes));
  if (!grown) return 0;
  // The records now lie at another address, so the ones already filled are repointed before
  // anything uses them.
  if (grown != old) RepointSubTables(grown, filled);
  // Stored before the copying, since the old block may be gone once the reallocation has
  // succeeded.
  t->nested[cell] = grown;
  const SInt16 added = DuplicateTablesWithoutRepeat(tables, room, grown, filled);
  // Only the tables really copied are counted. Repeats leave spare room at the end of the block,
  // which the next growth takes into account by starting from `filled`.
  t->nestedCounts[cell] = static_cast<SubT>(filled + added);
  return added;
}

// For each cell name, most specific first, this reads the tables listed, matches their `id`s with
// copies already held, adds them to the named cells, removes the "-" ones, and then recurses into
// the inner "Nested" of the tables those cells hold.
void ReadNestedTables(Table* t, EntryRef* attr, VersionMarker** vm) {
  if (!t || !attr || !t->nested || !t->nestedCounts) return;
  // Its own bracket keeps every table it reads in the cache, which owns
  // what the records it hands back share.
  StartOptimizeTableReading();
  PushCancelProc(EndReadingOnCancel, nullptr);
  DoAppendOneVersion(vm, attr);
  CellFlags flags(t->count);
  UnnestingNames unnesting;
  for (EntryRef* cellAttr : SortedCellNames(attr)) {
    const char* name = NameOfAttrib(cellAttr);
    // The buffer is tested first because TranslateCellName writes to it without a check.
    if (!flags.ok() || !TranslateCellName(t, name, flags.data())) {
      TableError(ts_BAD_NESTING_CELL, "Bad nesting cell name: \"%.200s\"", name, kTableErrorWithCancel);
      continue;
    }
    SInt16 n = 0;
    SInt16 marks = 0;
    Table* tables = DoReadSomeTableStructure(cellAttr, &n, 1, vm, 0, &marks);
    // A cell attribute may consist of "-" marks alone, which gives no tables but still has work to
    // do.
    if (n > 0 || marks > 0) {
      for (SInt16 i = 0; i < n; ++i) {
        Table* table = &tables[i];
        table->miscFlags = 0;
        if (table->nestIndep) continue;
        for (CountT c = 0; c < t->count; ++c)
          for (SubT e = 0; t->nested[c] && e < t->nestedCounts[c]; ++e) {
            Table* held = &t->nested[c][e];
            // A table of the same entry in any cell passes its `id` on, also to the tables nested
            // inside. This has to come before AddNestedCopies duplicates the record into the
            // cells.
            if (held->nestIndep || !ReferenceSameEntry(held->ref, table->ref)) continue;
            table->id = held->id;
            SetNestedIDsSame(table, held);
          }
      }
      ZYMList names = marks > 0 ? unnesting.Fill(cellAttr) : nullptr;
      for (CountT c = 0; c < t->count; ++c) {
        if (!flags[c]) continue;
        if (n > 0) AddNestedCopies(t, c, tables, n);
        for (SInt16 k = 0; names && k < names->count; ++k) {
          const std::string mark = static_cast<const char*>(GetFromList(names, k));
          // Each mark removes at most one table per cell, and the count is lowered here because
          // RemoveTableFromList does not touch it.
          if (t->nested[c] && RemoveTableFromList(mark.c_str(), t->nested[c], t->nestedCounts[c]))
            --t->nestedCounts[c];
        }
      }
      // The records share the cache's arrays: only their block goes.
      FreeTableArray(tables);
    }

    EntryRef* inner = Attrib(cellAttr, "Nested");
    if (!inner) {
      DoAppendOneVersion(vm, cellAttr);
      continue;
    }
    for (SInt16 x = 0;; ++x) {
      EntryRef* sub = LocateIndexedAttrib(inner, x);
      if (!sub) break;
      const char* tableName = NameOfAttrib(sub);
      for (CountT c = 0; c < t->count; ++c) {
        if (!flags[c]) continue;
        for (SubT r = 0; t->nested[c] && r < t->nestedCounts[c]; ++r) {
          Table* held = &t->nested[c][r];
          if (!SameText(held->name, tableName)) continue;
          // Most nested tables hold nothing themselves, so the arrays are made only when an inner
          // "Nested" names the table.
          if (!held->nested) {
            held->nested = NewTableArray<Table*>(held->count);
            held->nestedCounts = NewTableArray<SubT>(held->count);
            if (!held->nested || !held->nestedCounts) {
              FreeTableArray(held->nested);
              FreeTableArray(held->nestedCounts);
              continue;
            }
          }
          ReadNestedTables(held, sub, vm);
          if (held->nestIndep) continue;
          // Each copy of the table is read separately, so its inner tables must take the `id`s of
          // those in the other cells. If a name covers cells 0 and 1 and neither copy had inner
          // tables, cell 0 finds nothing to take and cell 1 then takes the `id`s from cell 0.
          for (CountT other = 0; other < t->count; ++other) {
            if (other == c) continue;
            for (SubT e = 0; t->nested[other] && e < t->nestedCounts[other]; ++e)
              if (t->nested[other][e].id == held->id) SetNestedIDsSame(held, &t->nested[other][e]);
          }
        }
      }
      if (x == 32767) break;
    }
  }
  // The cancel procedure goes first, so that it can't close the bracket a second time.
  PopCancelProc();
  EndOptimizeTableReading();
}

// `hit` holds the cells of the current name, `set` those a more specific name has claimed. With
// "a_b_" at 5 and "____" at 2 in a 2 by 2 crossing, cell a,b uses 5 and the other three use 2.
void ReadCellWeights(Table* t, EntryRef* attr, VersionMarker** vm) {
  if (!t || !attr) return;
  CellFlags hit(t->count);
  CellFlags set(t->count);
  DoAppendOneVersion(vm, attr);
  for (EntryRef* cellAttr : SortedCellNames(attr)) {
    const char* name = NameOfAttrib(cellAttr);
    if (!hit.ok() || !set.ok() || !TranslateCellName(t, name, hit.data())) {
      TableError(ts_BAD_WEIGHT_CELL, "Bad weight cell name: \"%.200s\"", name, kTableErrorWithCancel);
      continue;
    }
    const char* token = Token(cellAttr, 0, vm);
    // Stays -1 when the text can't be read, which fails the test below; a weight of 0 is accepted.
    SInt16 weight = -1;
    if (token && ReadShort(token, &weight) && weight >= 0 && HasCellArrays(t)) {
      // Without an "Override" attribute the weight overrides; with one, its value decides.
      bool override = true;
      if (EntryRef* flag = Attrib(cellAttr, "Override")) {
        override = TableFlag(Token(flag, 0, vm), false);
      }
      for (CountT c = 0; c < t->count; ++c) {
        if (!hit[c] || set[c]) continue;
        if (override) {
          // A cell gets either an added or a multiplied weight from here: writing one puts the
          // other to 0.
          t->addWeights[c] = AddWeight(t->addWeights[c], weight);
          t->multWeights[c] = 0;
        } else {
          t->multWeights[c] = MulWeight(t->multWeights[c], weight);
          t->addWeights[c] = 0;
        }
      }
    } else {
      DoAppendOneVersion(vm, cellAttr);
    }

    EntryRef* inner = t->nested ? Attrib(cellAttr, "Nested") : nullptr;
    if (inner) {
      for (SInt16 x = 0;; ++x) {
        EntryRef* sub = LocateIndexedAttrib(inner, x);
        if (!sub) break;
        const char* tableName = NameOfAttrib(sub);
        for (CountT c = 0; c < t->count; ++c) {
          if (!hit[c] || set[c]) continue;
          for (SubT r = 0; t->nested[c] && r < t->nestedCounts[c]; ++r) {
            Table* held = &t->nested[c][r];
            if (!SameText(held->name, tableName)) continue;
            ReadCellWeights(held, sub, vm);
            // ReadNestedTables left this at 0, so 1 marks a nested table that "CellWeights" has
            // reached.
            held->miscFlags = 1;
          }
        }
        if (x == 32767) break;
      }
    } else {
      DoAppendOneVersion(vm, cellAttr);
    }
    // Claimed only after both the cell weights and the nested weights are done, as both loops skip
    // claimed cells. A name whose weight could not be read claims its cells too.
    for (CountT c = 0; c < t->count; ++c)
      if (hit[c]) set[c] = 1;
  }
}

void SetNestedIDsSame(Table* dest, Table* src) {
  if (!dest->nested || !dest->nestedCounts || !src->nested || !src->nestedCounts) return;
  bool given = false;
  // Runs without stopping at a match, from the last cell down, so the lowest source cell holding
  // the same entry has the final say on the `id`.
  for (CountT c = dest->count - 1; c >= 0; --c)
    for (SubT i = 0; dest->nested[c] && i < dest->nestedCounts[c]; ++i) {
      Table* d = &dest->nested[c][i];
      if (d->nestIndep) continue;
      for (CountT s = src->count - 1; s >= 0; --s)
        for (SubT j = 0; src->nested[s] && j < src->nestedCounts[s]; ++j) {
          Table* from = &src->nested[s][j];
          // `from == d` guards against a table being matched with itself when both sides share
          // nested records.
          if (from == d || from->nestIndep || !ReferenceSameEntry(from->ref, d->ref)) continue;
          d->id = from->id;
          SetNestedIDsSame(d, from);
          given = true;
        }
    }
  if (!given) return;
  // The sub-tables keep their own copies of the nested tables, so a changed `id` is passed down to
  // them, with `dest` now as the source.
  for (SubT b = 0; dest->subTables && b < dest->stCount; ++b) SetNestedIDsSame(&dest->subTables[b], dest);
}

void BuildUnnestingList(EntryRef* cellAttr, ZYMList list) {
  EntryRef* tables = Attrib(cellAttr, "Tables");
  if (!tables || !list) return;
  SInt16 n = 0;
  TokenValue* values = nullptr;
  {
    QuietReads quiet(kQuietCantReadValue);
    values = GetToksWithVersions(tables, &n, nullptr);
  }
  if (!values) return;
  for (SInt16 i = 0; i < n; ++i) {
    char text[256];
    ValueText(values[i], text);
    // Only marked values count: "-Color" adds "Color", and a plain "Color" is skipped.
    if (text[0] != '-') continue;
    AddToZYMList(list, text + 1, 1);
  }
  FreeToks(values, n);
}

SInt16 DuplicateTablesWithoutRepeat(Table* tables, SInt16 n, Table* target, SInt16 filled) {
  SInt16 added = 0;
  for (SInt16 i = 0; i < n; ++i) {
    bool repeat = false;
    // The range includes the copies just made, so repeats within `tables` are dropped too. With 2
    // held and C, C, D offered, C goes to slot 2, D to slot 3, and the result is 2.
    for (SInt16 j = 0; j < filled + added && !repeat; ++j) repeat = ReferenceSameEntry(target[j].ref, tables[i].ref);
    if (repeat) continue;
    DuplicateTables(&tables[i], 1, &target[filled + added]);
    ++added;
  }
  return added;
}

SInt16 RemoveTableFromList(const char* name, Table* tables, SInt16 count) {
  for (SInt16 i = 0; i < count; ++i) {
    if (!SameText(tables[i].name, name)) continue;
    DoFreeTables(&tables[i], 1);
    // Removing index 1 of 4 moves two records down. The last slot keeps stale bytes, which is why
    // the caller must lower its count at once.
    const SInt16 after = static_cast<SInt16>(count - i - 1);
    if (after > 0)
      std::memmove(static_cast<void*>(&tables[i]), &tables[i + 1], sizeof(Table) * static_cast<size_t>(after));
    // The moved records sit one slot lower and have to be repointed, just as after a growth.
    RepointSubTables(&tables[i], after);
    return 1;
  }
  return 0;
}

}  // namespace factor
