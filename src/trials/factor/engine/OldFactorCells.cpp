// The old engine's cell lookup: the attribute of a condition's
// "CrossingValues" that the current factor-table cells give for an entry.
// A cell is named by its set name, then for every factor in table order
// its level text and "_" ("__" for a factor left open), a level with
// nested sets followed by theirs; the cell naming the most factors wins.
#include <cstring>
#include <string>

#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/engine/OldFactorEngine.h"

namespace factor {

namespace {

// The text of the factor's levels attribute at its current level.
std::string LevelText(Factorization* rec, SInt16 p, bool* found) {
  *found = false;
  if (p < 0 || p >= rec->factCount || !rec->currentLevels || !rec->factEntries) return {};
  QuietReads quiet;
  const char* text = Token(rec->factEntries[p], static_cast<SInt16>(rec->currentLevels[p] - 1));
  if (!text) return {};
  *found = true;
  return text;
}

// The nested records of a levels attribute at a level position, in list order.
template <typename F>
bool EachNested(EntryRef* owner, SInt16 pos, F f) {
  if (!nestedFactors) return true;
  for (SInt16 i = 0; i < nestedFactors->count; ++i) {
    LevelRec rec = *static_cast<LevelRec*>(GetFromList(nestedFactors, i));
    if (rec.pos != pos || !ReferenceSameEntry(rec.owner, owner)) continue;
    for (SInt16 r = 0; r < rec.fCount; ++r)
      if (!f(&static_cast<Factorization*>(rec.fact)[r])) return false;
  }
  return true;
}

}  // namespace

namespace {

// Matches from factor `j` on, moving `*cursor` past what matched.
SInt16 Match(const char** cursor, Factorization* rec, SInt16 j, SInt16* match) {
  SInt16 specificity = 0;
  const char* at = *cursor;
  if (at[0] == '_') {
    // A factor left open: "__".
    at += at[1] ? 2 : 1;
  } else {
    const SInt16 p = rec->map ? rec->map[j] : j;
    bool found = false;
    const std::string level = LevelText(rec, p, &found);
    if (found && rec->factorsUsed) rec->factorsUsed[p] = 1;
    const size_t n = level.size();
    if (!found || !BeginsWith(at, level.c_str()) || std::strlen(at) <= n || at[n] != '_') {
      *match = 0;
      return 0;
    }
    at += n + 1;
    specificity = 1;
    const bool fits = EachNested(rec->factEntries[p], static_cast<SInt16>(rec->currentLevels[p] - 1),
                                 [&](Factorization* nested) {
                                   if (nested->factCount <= 0) return true;
                                   SInt16 m = 1;
                                   const SInt16 s = Match(&at, nested, 0, &m);
                                   if (!m) return false;
                                   specificity = static_cast<SInt16>(specificity + s);
                                   return true;
                                 });
    if (!fits) {
      *match = 0;
      return 0;
    }
  }
  *cursor = at;
  if (j + 1 < rec->factCount) {
    const SInt16 rest = Match(cursor, rec, static_cast<SInt16>(j + 1), match);
    if (!*match) return 0;
    specificity = static_cast<SInt16>(specificity + rest);
  }
  return specificity;
}

}  // namespace

SInt16 MatchesFactorSet(const char* cursor, Factorization* rec, SInt16 j, SInt16* match) {
  if (!cursor || !rec || j < 0 || j >= rec->factCount) {
    *match = 0;
    return 0;
  }
  return Match(&cursor, rec, j, match);
}

EntryRef* OldLocateAttribInFactorTable(EntryRef* entry, const char* name) {
  if (!currentCondition || !currentCondition->table || currentCondition->tCount <= 0) return nullptr;
  const bool preview = externedMode && factorStateFuncs;
  if (preview && !factorStateFuncs->tableOn) return nullptr;

  QuietReads quiet;
  char entryName[256];
  EntryRef* cells = Attrib(Attrib(Attrib(currentCondition->entry, "CrossingValues"), NameOf(entry, entryName)), name);
  if (!cells) return nullptr;

  if (preview) {
    ZYMList labels = factorStateFuncs->tableLabels;
    for (SInt16 i = 0; labels && i < labels->count; ++i) {
      const char* label = static_cast<const char*>(GetFromList(labels, i));
      if (!label || !label[0]) continue;
      if (EntryRef* cell = Attrib(cells, label + 1)) return cell;
    }
    return nullptr;
  }

  auto* tables = static_cast<Factorization*>(currentCondition->table);
  for (SInt16 r = 0; r < currentCondition->tCount; ++r) {
    Factorization* rec = &tables[r];
    const size_t prefix = std::strlen(rec->setName);
    EntryRef* best = nullptr;
    SInt16 bestSpecificity = 0;
    for (SInt16 i = 0;; ++i) {
      EntryRef* cell = LocateIndexedAttrib(cells, i);
      if (!cell) break;
      const char* cellName = cell->entry ? cell->entry->name : nullptr;
      if (!cellName || !BeginsWith(cellName, rec->setName) || rec->factCount <= 0) continue;
      SInt16 match = 1;
      const SInt16 specificity = MatchesFactorSet(cellName + prefix, rec, 0, &match);
      if (match && specificity > bestSpecificity) {
        best = cell;
        bestSpecificity = specificity;
      }
    }
    if (best) return best;
  }
  return Attrib(cells, "_");
}

}  // namespace factor
