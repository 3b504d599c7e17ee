// The builder data entry: the one script entry (named by builder string
// `_str_BUILDER_DATA`) where the builder keeps what it knows about the
// script's entries beyond their own text. Each entry or attribute has a
// mirror attribute there, at the same path of names, whose sub-attributes
// are its builder data (window positions, shown or hidden, types, links).
//
// The name-list primitives of the data entry are added with the builder
// Parts that keep its lists.
#pragma once

#include "script/read/EntryRefs.h"

// The mirror attribute of `ref` (an entry or attribute), creating the data
// entry (in the script file) and every missing level of the path; null
// when any step fails. A data entry that cannot be made is reported with
// a quit-only alert and logged.
EntryRef* GetDataEntry(EntryRef* ref);
// The builder data attribute `attrib` of `ref`, or null; the mirror path is
// created, the attribute itself is not.
EntryRef* LocateDataAttrib(EntryRef* ref, const char* attrib);
// The same, the attribute created when missing.
EntryRef* LocateOrCreateDataAttrib(EntryRef* ref, const char* attrib);

// The attribute `name` of the builder data entry, both made when missing.
EntryRef* LocateDataEntry(const char* name);
