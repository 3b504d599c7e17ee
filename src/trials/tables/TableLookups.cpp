// Lookups over the current cells of factor tables.
#include "trials/tables/TableLookups.h"

#include <cstdio>
#include <string>

#include "script/read/ConfigTokenize.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/factor/module/FactorScript.h"

namespace factor {

namespace {

// Depth first, and the first match wins. A null `name` means comparing by entry. A crossing itself
// is never returned, only tables without sub-tables.
Table* Search(Table* tables, SInt16 count, const char* name, EntryRef* entry, bool withNesting) {
  for (SInt16 i = 0; tables && i < count; ++i) {
    Table* t = &tables[i];
    if (t->stCount > 0) {
      // Sub-tables are searched without their nesting: the crossing's own nested tables are
      // searched below, so a hit is the crossing's copy and not a sub-table's.
      if (Table* hit = Search(t->subTables, t->stCount, name, entry, false)) return hit;
    } else if (name ? SameText(t->name, name) : ReferenceSameEntry(t->ref, entry)) {
      return t;
    }
    if (withNesting && HasNestedAt(t, t->current))
      if (Table* hit = Search(t->nested[t->current], t->nestedCounts[t->current], name, entry, true)) return hit;
  }
  return nullptr;
}

// An alias registered in "Multialii" stands for whichever factor of its
// "Tables" the tables hold.
Table* SearchAlias(Table* tables, SInt16 count, const char* name) {
  EntryRef* alias = nullptr;
  EntryRef* registry = nullptr;
  {
    // The name need not belong to an entry, so a failed lookup here is an ordinary result.
    QuietReads quiet;
    std::string text = name;
    alias = LocateEntry(text.data());
    char registryName[] = "Multialii";
    registry = alias ? LocateEntry(registryName) : nullptr;
  }
  if (!alias || !registry || !IsInListOfRefsWithVersions(registry, alias, nullptr)) return nullptr;
  EntryRef* list = Attrib(alias, "Tables");
  if (!list) return nullptr;
  SInt16 n = 0;
  TokenValue* refs = GetRefsWithVersions(list, &n, nullptr);
  if (!refs) return nullptr;
  Table* hit = nullptr;
  // Follows the order of the alias's "Tables": the first factor that the tables hold, nested ones
  // in current cells included, is taken.
  for (SInt16 i = 0; i < n && !hit; ++i)
    if (EntryRef* ref = RefValue(refs[i])) hit = Search(tables, count, nullptr, ref, true);
  FreeToks(refs, n);
  return hit;
}

const char* AttribName(EntryRef* attr) { return attr && attr->entry ? attr->entry->name : nullptr; }

EntryRef* SearchValues(Table* tables, SInt16 count, EntryRef* values);

// The best cell name among the sub-attributes of `byName` for `t`.
EntryRef* BestCellName(Table* t, EntryRef* byName) {
  // Starts below 0 so that a name with only "every level" parts can still match. Here specificity
  // counts the levels named, so higher is better: "____" has 0, "a___" has 1 and "a_b_" has 2.
  // Among equals the first stays.
  SInt16 best = -1;
  EntryRef* match = nullptr;
  for (SInt16 i = 0; i < 32767; ++i) {
    EntryRef* cell = LocateIndexedAttrib(byName, i);
    if (!cell) break;
    const char* name = AttribName(cell);
    SInt16 specificity = 0;
    if (!name || !CurrentInNamedCells(t, name, &specificity) || specificity <= best) continue;
    EntryRef* candidate = cell;
    if (t->nested) {
      if (EntryRef* inner = Attrib(cell, "Nested")) {
        const bool cellHasTables = HasNestedAt(t, t->current);
        // With an inner "Nested", the value comes from the tables nested in the current cell, and
        // the cell's "Value" is the fallback.
        candidate = cellHasTables ? SearchValues(t->nested[t->current], t->nestedCounts[t->current], inner) : nullptr;
        if (!candidate) candidate = Attrib(cell, "Value");
      }
    }
    // A matching name that yields no value does not raise `best`, so a less specific name can
    // still supply one.
    if (!candidate) continue;
    best = specificity;
    match = candidate;
  }
  return match;
}

// For each table, tries its own name among `values`, then its sub-tables, then the tables nested
// in its current cell; the first value found ends the search. Use flags are passed on before each
// return.
EntryRef* SearchValues(Table* tables, SInt16 count, EntryRef* values) {
  for (SInt16 i = 0; tables && i < count; ++i) {
    Table* t = &tables[i];
    if (EntryRef* byName = Attrib(values, t->name)) {
      if (EntryRef* match = BestCellName(t, byName)) {
        if (t->nested) PropogateNestedTableUseFlags(t);
        return match;
      }
    }
    if (t->stCount > 0) {
      if (EntryRef* found = SearchValues(t->subTables, t->stCount, values)) {
        if (t->nested) PropogateNestedTableUseFlags(t);
        return found;
      }
    }
    if (t->nested) {
      EntryRef* found = HasNestedAt(t, t->current)
                            ? SearchValues(t->nested[t->current], t->nestedCounts[t->current], values)
                            : nullptr;
      // Done even when nothing was found, because comparing a factor's level already marks it as
      // used.
      PropogateNestedTableUseFlags(t);
      if (found) return found;
    }
  }
  return nullptr;
}

}  // namespace

Table* FindFactorInTable(Table* tables, SInt16 count, const char* name, EntryRef* entry) {
  if (!tables || count <= 0) return nullptr;
  // A factor held directly goes before an alias of the same name; a search by entry alone never
  // tries aliases.
  if (Table* hit = Search(tables, count, name, entry, true)) return hit;
  return name ? SearchAlias(tables, count, name) : nullptr;
}

// `out` needs room for 256 characters and is left empty when there is no level to name.
void GetCurrentLevelName(Table* t, char* out, VersionMarker** vm) {
  out[0] = 0;
  EntryRef* levels = t ? Attrib(t->ref, "Levels") : nullptr;
  // Positions in a list are 16 bits wide, so a cell outside 0 to 32767 can't be looked up.
  if (!levels || t->current < 0 || t->current > 32767) return;
  SInt16 kind = -1;
  QuietReads quiet;
  void* value = GetATokOrRefWithInfoAndVersions(levels, static_cast<SInt16>(t->current), &kind, nullptr, vm);
  if (!value) return;
  if (kind == 2)
    GetEntryName(out, static_cast<EntryRef*>(value));
  else
    std::snprintf(out, 256, "%s", static_cast<const char*>(value));
}

// Goes from the entry's "CellValues" to the attribute, then to a table's name and a cell name
// under it. "Default" answers when no table matches.
EntryRef* MostSpecificTableAttrib(Table* tables, SInt16 count, EntryRef* entry, const char* attribute) {
  EntryRef* values = Attrib(Attrib(entry, "CellValues"), attribute);
  if (!values) return nullptr;
  if (EntryRef* found = SearchValues(tables, count, values)) return found;
  return Attrib(values, "Default");
}

// Tests the name against the current cell only, consuming it part by part as TranslateCellName
// does, and returns the remainder or null on a mismatch.
const char* CurrentInNamedCells(Table* t, const char* name, SInt16* specificity) {
  *specificity = 0;
  if (!t->factor && t->stCount <= 0) return name;
  if (!name || !name[0] || !name[1]) return nullptr;
  if (!t->factor) {
    SInt16 total = 0;
    const char* rest = name;
    for (SubT j = 0; j < t->stCount && rest; ++j) {
      SInt16 own = 0;
      // For "a_b_" the first factor takes "a_" and the second "b_", each adding 1, for a total of
      // 2. The first mismatch ends the loop.
      rest = CurrentInNamedCells(&t->subTables[j], rest, &own);
      total = static_cast<SInt16>(total + own);
    }
    if (!rest) return nullptr;
    *specificity = total;
    return rest;
  }
  // A part for every level does not depend on the current one, so the factor is not marked as
  // used.
  if (name[0] == '_') return name + 2;
  // Set before the comparison, since a mismatch depends on the current level just as much as a
  // match.
  t->miscFlags = 1;
  std::string text = name;
  char* mark = SkipTo(text.data(), '_');
  if (!*mark) return nullptr;
  *mark = 0;
  EntryRef* levels = Attrib(t->ref, "Levels");
  if (!levels || t->current < 0 || t->current > 32767) return nullptr;
  QuietReads quiet;
  const char* level = Token(levels, static_cast<SInt16>(t->current));
  if (!level || !SameText(level, text.c_str())) return nullptr;
  *specificity = 1;
  return name + (mark - text.data()) + 1;
}

void PropogateNestedTableUseFlags(Table* t) {
  if (!HasNestedAt(t, t->current)) return;
  Table* cell = t->nested[t->current];
  const SubT held = t->nestedCounts[t->current];
  for (SubT j = 0; t->subTables && j < t->stCount; ++j) {
    Table* sub = &t->subTables[j];
    if (!HasNestedAt(sub, sub->current)) continue;
    for (SubT i = 0; i < sub->nestedCounts[sub->current]; ++i) {
      Table* copy = &sub->nested[sub->current][i];
      // Copies are paired by `id`, not by position, as the crossing's cell may hold them in
      // another order. Flags go from the sub-table's copy to the crossing's, the one Search
      // returns.
      for (SubT k = static_cast<SubT>(held - 1); k >= 0; --k)
        if (cell[k].id == copy->id) {
          MergeTableUSedFlags(&cell[k], copy);
          break;
        }
    }
  }
}

void MergeTableUSedFlags(Table* dest, Table* src) {
  if (dest->factor) {
    // Only adds flags, so a factor already marked as used stays so.
    dest->miscFlags |= src->miscFlags;
    return;
  }
  // Sub-tables are paired by position, and the smaller count keeps both sides in range.
  const SubT pairs = dest->stCount < src->stCount ? dest->stCount : src->stCount;
  for (SubT j = static_cast<SubT>(pairs - 1); j >= 0; --j) MergeTableUSedFlags(&dest->subTables[j], &src->subTables[j]);
}

}  // namespace factor
