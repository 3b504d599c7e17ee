// Cell names of factor tables and what they key while a table is read:
// "Nested" (tables nested in cells) and "CellWeights" (weights of cells);
// and the identities that make the copies of one nested table count as
// one.
//
// A cell name gives each factor of the table, in crossing order, a level
// name followed by "_" (the text up to the first "_" outside quotes,
// comments and brackets) or "_" and one more character for every level.
// The number of "_" is its specificity: fewer is more specific, and the
// more specific names are applied first.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "trials/tables/Table.h"

namespace factor {

// One byte per cell, nonzero for the cells a name names. Up to 256 cells
// live here; larger arrays come from `Malloc`.
class CellFlags {
 public:
  explicit CellFlags(CountT n);
  ~CellFlags();
  CellFlags(const CellFlags&) = delete;
  CellFlags& operator=(const CellFlags&) = delete;
  char* data() { return data_; }
  char& operator[](CountT i) { return data_[i]; }
  bool ok() const { return data_ != nullptr; }

 private:
  char local_[256];
  char* data_;
};

// Sets `flags` (one byte per cell) for the cells `name` names; the rest of
// the name after the table's part, or none when it does not match.
const char* TranslateCellName(Table* t, const char* name, char* flags);
// (the "_" in a) - (the "_" in b), for two C strings.
SInt16 CompareCellNameSpecificity(const void* a, const void* b);

// Reads `attr` ("Nested") into the table's `nested` and `nestedCounts`,
// which the caller made with `count` empty cells.
void ReadNestedTables(Table* t, EntryRef* attr, VersionMarker** vm);
// Applies `attr` ("CellWeights") to `addWeights` and `multWeights`.
void ReadCellWeights(Table* t, EntryRef* attr, VersionMarker** vm);
// The tables nested in `dest` take the `id`s of the tables of the same
// entries nested in `src` (without "NestIndep" both).
void SetNestedIDsSame(Table* dest, Table* src);
// Adds to the string list the names of the "-" marks of the cell
// attribute's "Tables", without the "-", each once.
void BuildUnnestingList(EntryRef* cellAttr, ZYMList list);
// Copies each of the `n` new tables whose entry none of `target`'s tables
// has into `target`'s next free slot (the caller sized it for `filled` +
// `n`); the number copied.
SInt16 DuplicateTablesWithoutRepeat(Table* tables, SInt16 n, Table* target, SInt16 filled);
// Frees the first table named `name` (any case) and moves the later ones
// down; 1 when one went. The caller lowers its count.
SInt16 RemoveTableFromList(const char* name, Table* tables, SInt16 count);
// Grows cell `cell` of `t` by copies of those of the `n` tables it does not
// hold yet; the number added.
SInt16 AddNestedCopies(Table* t, CountT cell, Table* tables, SInt16 n);

}  // namespace factor
