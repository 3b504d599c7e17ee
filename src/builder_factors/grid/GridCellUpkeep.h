// Keeping the cell names of a set in step with its table: the walk over
// the set's cells under "CrossingValues", the match that finds a factor's
// or a level's component inside a cell name, and the rewrites the grid's
// edits apply (a wildcard added, a factor's component cut or its cell
// removed, a component moved, a level renamed, a set's cells removed).
//
// Names are worked on as growable strings: a rewrite never writes past a
// name, and a name whose components do not fit is matched only as far as
// they do.
#pragma once

#include "builder_factors/grid/GridModel.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"
#include "script/values/TokenRead.h"

// Called for a cell: the attribute holding it, its full name, and the
// offsets in the name [start, end) of the component sought (nested
// components included), -1 and -1 when none was sought.
using MatchActionProc = void (*)(EntryRef* ref, char* name, short start, short end, LogicalAddress data);

// A factor moving next to `to` (the cell-name part of a factor move).
struct RearrangeRec {
  GridRec* rec = nullptr;
  GridItem* to = nullptr;
};

// The names a level or set name is checked against, and a level rename's
// old and new names.
struct TokCountPair {
  TokenValue* toks = nullptr;
  short count = 0;
  char* oldname = nullptr;
  short no_underscore = 0;
  char* name = nullptr;
  EntryRef* factor = nullptr;
};

// Calls `Proc` for every cell of the set `rec` holds: with `col` only for
// cells whose component for its factor is its level, with `grid` only for
// cells that have a component for that factor, else for all with -1, -1.
void ForAllMatchingAttribsDo(GridData* rec, ColumnRec* col, GridItem* grid, MatchActionProc Proc, LogicalAddress data);
// Matches `name` (the part after the set prefix) against the chain from
// `grid`; the position after the matched part, null for no match. `start`
// and `end` are set around the component of `find`'s level or `gfind`'s
// factor when met.
char* CheckMatchForLevel(GridItem* grid, char* name, ColumnRec* find, GridItem* gfind, char** start, char** end);
// Writes a level's component (its name and "_") into `dest` (room for 257
// bytes); its length.
short MakeMatchingName(char* dest, const unsigned char* name);

void AddWildCardForFactor(EntryRef* ref, char* name, short start, short end);
void RemoveValuesForFactor(EntryRef* ref, char* name, short start, short end);
void RearrangeValueName(EntryRef* ref, char* name, short start, short end, RearrangeRec* rrec);
void ChangeLevelNameInAttribs(EntryRef* ref, char* name, short start, short end_ignored, TokCountPair* pair);
void DeleteValueAttributeInSet(EntryRef* ref, char* name);
