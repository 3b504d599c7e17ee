// Redirection of an object's attribute values into factor-table cells.
#pragma once

#include "script/read/EntryRefs.h"

struct HierRec;

// 1 and the name of the `index`-th attribute (from 0) that `ref` has in
// the table `hrec` chose, into `attrName`; 0 when there is none.
short GetIndexedTableAttrib(EntryRef* ref, HierRec* hrec, short index, char* attrName);
