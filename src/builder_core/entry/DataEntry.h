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

// The data entry's own lists and the name-list primitives.
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"

// The attribute `name` of the data entry itself (a type list, "Desk", the
// trash list), created when missing.
EntryRef* LocateDataEntry(char* name);
// Nonzero when `ref` lies inside the builder data entry.
short IsDataAttrib(EntryRef* ref);
// Removes an object's mirror attribute.
void DeleteDataEntry(char* name);
// The references of a list attribute, after the names that no longer
// resolve have been deleted from it; freed with `FreeToks`.
TokenValue* GetBuilderRefsWithVersions(EntryRef* ref, short* count, VersionMarker** vm);
// Replaces every token naming `oldName` by `newName`; with `newName` null
// removes the first one (and its weight).
void MatchAndChange(EntryRef* list, char* oldName, char* newName);
// `MatchAndChange` on the attribute `attribName` of every entry `list`
// references (their builder data attribute when `data` is nonzero).
void MatchAndChangeInEntries(EntryRef* list, char* attribName, char* oldName, char* newName, short data);
