// What the Factor builder reads from the current cells of factor tables:
// the record that holds a factor (by name, by entry, or through an alias
// registered in "Multialii"), the name of a factor's current level, and
// the value an entry's "CellValues" gives for the current cells, chosen by
// the most specific cell name that names them. Cell names met while
// choosing mark the factors they consult as used.
#pragma once

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "trials/tables/Table.h"

namespace factor {

// The factor record named `name` (any case) or, without a name, made from
// `entry`; none when the tables hold no such factor. A crossing itself is
// never the result.
Table* FindFactorInTable(Table* tables, SInt16 count, const char* name, EntryRef* entry);
// The current level's name into `out` (256 bytes): a reference's entry
// name or the text; "" when there is none.
void GetCurrentLevelName(Table* t, char* out, VersionMarker** vm);
// The attribute holding `entry`'s value of `attribute` for the current
// cells ("CellValues" > attribute > table name > cell names), else its
// "Default"; none when neither is there.
EntryRef* MostSpecificTableAttrib(Table* tables, SInt16 count, EntryRef* entry, const char* attribute);
// The rest of `name` when it names the table's current cell, with its
// specificity (factors named by a level) in `*specificity`; none when not.
const char* CurrentInNamedCells(Table* t, const char* name, SInt16* specificity);
// The used flags of factors consulted through a sub-table's copy of a
// nested table reach the crossing's copy.
void PropogateNestedTableUseFlags(Table* t);
void MergeTableUSedFlags(Table* dest, Table* src);

}  // namespace factor
