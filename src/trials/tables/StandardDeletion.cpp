// The factor-table deletion procedures, one module registered as
// "LatinSquare(LatS:TDEL)/LatinSquareOnNested(NLtS:TDEL)/Direct(DirT:TDEL)/
// BetweenSubjects(BtwS:TDEL)" that acts by the ID it was reached under and
// hands out no message table.
//
// Each removes cells once, while the table is read, by zeroing both parts
// of their weights: a Latin square over a crossing, a Latin square between
// a crossing and the tables nested in its cells, cells named directly, or
// one cell per subject. Their parameters are sub-attributes of "Deletion",
// usually computed from the subject number.
#include <algorithm>
#include <vector>

#include "runtime/extensions/ExtensionMessages.h"
#include "script/values/TokenRead.h"
#include "trials/TrialsModules.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/tables/Table.h"
#include "trials/tables/TableCells.h"
#include "trials/tables/TableSupport.h"

namespace factor {

namespace {

constexpr SInt32 kLatinSquare = 'LatS';
constexpr SInt32 kLatinSquareOnNested = 'NLtS';
constexpr SInt32 kDirect = 'DirT';
constexpr SInt32 kBetweenSubjects = 'BtwS';

// `v` modulo `n` in 0 .. n-1, whatever the sign of `v`.
SInt64 Wrap(SInt64 v, SInt64 n) {
  if (n <= 0) return 0;
  const SInt64 r = v % n;
  return r < 0 ? r + n : r;
}

void RemoveCell(Table* t, CountT cell) {
  t->addWeights[cell] = 0;
  t->multWeights[cell] = 0;
}

// Token `which` of the parameter `name` as a number, `absent` when there
// is no such token or it is no number.
SInt64 Parameter(const TableDeletionRec* rec, const char* name, SInt16 which, SInt32 absent) {
  return GetAttribNumberWithVersions(rec->deletionAttrib, name, which, absent, rec->vm);
}

// Keeps, for k from 0 to the largest sub-table count less 1, the cell whose
// level of each sub-table is (its offset + k) modulo its count: one cell in
// each row and column of a square, shifted by the offsets.
void LatinSquare(TableDeletionRec* rec) {
  Table* t = rec->table;
  const SubT n = t->subTables ? t->stCount : SubT{0};
  EntryRef* index = Attrib(rec->deletionAttrib, "Index");
  const bool expanded = index && TableFlag(Token(Attrib(index, "Expanded"), 0, rec->vm), false);

  std::vector<SInt64> offsets(static_cast<size_t>(n), 0);
  std::vector<SInt64> widths(static_cast<size_t>(n), 1);
  SInt64 width = t->count;
  for (SubT i = 0; i < n; ++i) {
    width /= std::max<CountT>(t->subTables[i].count, 1);
    widths[static_cast<size_t>(i)] = std::max<SInt64>(width, 1);
  }
  if (expanded) {
    for (SubT i = 0; i < n; ++i)
      offsets[static_cast<size_t>(i)] = Wrap(Parameter(rec, "Index", i, 1) - 1, t->subTables[i].count);
  } else {
    const SInt64 v = Wrap(Parameter(rec, "Index", 0, 1) - 1, t->count);
    for (SubT i = 0; i < n; ++i)
      offsets[static_cast<size_t>(i)] = Wrap(v / widths[static_cast<size_t>(i)], t->subTables[i].count);
  }

  CellFlags kept(t->count);
  if (!kept.ok()) return;
  CountT longest = 0;
  for (SubT i = 0; i < n; ++i) longest = std::max(longest, t->subTables[i].count);
  for (CountT k = 0; k < longest; ++k) {
    SInt64 cell = 0;
    for (SubT i = 0; i < n; ++i)
      cell += Wrap(offsets[static_cast<size_t>(i)] + k, t->subTables[i].count) * widths[static_cast<size_t>(i)];
    if (cell >= 0 && cell < t->count) kept[static_cast<CountT>(cell)] = 1;
  }
  for (CountT c = 0; c < t->count; ++c)
    if (!kept[c]) RemoveCell(t, c);
}

// Every table nested in `cell` keeps only its cells of residue `p` modulo
// `n`, and is marked for its weights to be computed again.
void KeepResidue(Table* t, CountT cell, SInt64 n, SInt64 p) {
  if (!t->nested[cell]) return;
  for (SubT i = 0; i < t->nestedCounts[cell]; ++i) {
    Table* nested = &t->nested[cell][i];
    if (!HasCellArrays(nested)) continue;
    const SInt64 wanted = p % nested->count;
    for (CountT l = 0; l < nested->count; ++l)
      if (l % n != wanted) RemoveCell(nested, l);
    nested->miscFlags = 1;
  }
}

// Each nested table keeps the cells of one residue modulo n (the count of
// the crossing's first or, with "Direction" "Last", last sub-table),
// rotating with that sub-table's level.
void LatinSquareOnNested(TableDeletionRec* rec) {
  Table* t = rec->table;
  if (!t->nested || !t->nestedCounts || !t->subTables || t->stCount <= 0) return;
  const SInt64 index = Parameter(rec, "Index", 0, 1);
  const char* direction = Token(Attrib(rec->deletionAttrib, "Direction"), 0, rec->vm);
  const bool last = direction && SameText(direction, "Last");
  const SInt64 n = std::max<CountT>(t->subTables[last ? t->stCount - 1 : 0].count, 1);
  // Raised into range for either direction, so an "Index" below 1 rotates
  // like any other instead of emptying nested tables.
  const SInt64 offset = Wrap(index - 1, n);
  if (last) {
    for (CountT cell = 0; cell < t->count; ++cell) KeepResidue(t, cell, n, (cell % n + offset) % n);
    return;
  }
  const SInt64 width = t->count / n;
  for (SInt64 i = 0; i < n; ++i) {
    const SInt64 p = (i + offset) % n;
    for (SInt64 m = 0; m < width; ++m) KeepResidue(t, static_cast<CountT>(i * width + m), n, p);
  }
}

// Removes every cell a "BlackOut" name names; a name naming nothing
// removes nothing.
void Direct(TableDeletionRec* rec) {
  Table* t = rec->table;
  EntryRef* blackOut = Attrib(rec->deletionAttrib, "BlackOut");
  if (!blackOut) {
    DoAppendOneVersion(rec->vm, rec->deletionAttrib);
    return;
  }
  SInt16 n = 0;
  TokenValue* names = GetToksWithVersions(blackOut, &n, rec->vm);
  if (!names) return;
  CellFlags flags(t->count);
  for (SInt16 i = 0; i < n && flags.ok(); ++i) {
    char name[256];
    if (!TranslateCellName(t, ValueText(names[i], name), flags.data())) continue;
    for (CountT c = 0; c < t->count; ++c)
      if (flags[c]) RemoveCell(t, c);
  }
  FreeToks(names, n);
}

// Keeps the one cell ("Index" - 1) modulo the count; the default 0 keeps
// the last.
void BetweenSubjects(TableDeletionRec* rec) {
  Table* t = rec->table;
  const SInt64 kept = Wrap(Parameter(rec, "Index", 0, 0) - 1, t->count);
  for (CountT c = 0; c < t->count; ++c)
    if (c != kept) RemoveCell(t, c);
}

void Delete(TableDeletionRec* rec, SInt32 id) {
  if (!rec || !rec->table || !HasCellArrays(rec->table)) return;
  switch (id) {
    case kLatinSquare:
      LatinSquare(rec);
      break;
    case kLatinSquareOnNested:
      LatinSquareOnNested(rec);
      break;
    case kDirect:
      Direct(rec);
      break;
    case kBetweenSubjects:
      BetweenSubjects(rec);
      break;
    default:
      break;
  }
}

}  // namespace

}  // namespace factor

SInt16 StandardDeletionMain(SInt32 msg, SInt16, void* block, SInt32 ID) {
  switch (msg) {
    case kQORXInit:
      InitAllTables(block);
      return 1;
    case kQORXDeinit:
      return 1;
    case factor::kDeletionDelete:
      factor::Delete(static_cast<factor::TableDeletionRec*>(block), ID);
      return 1;
    default:
      return 0;
  }
}
