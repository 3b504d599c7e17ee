// The builder data entry: the one script entry (named by builder string
// `_str_BUILDER_DATA`) where the builder keeps what it knows about the
// script's entries beyond their own text. Each entry or attribute has a
// mirror attribute there, at the same path of names, whose sub-attributes
// are its builder data (types, links, trash and desk flags, positions).
// Beside the mirrors lie the type lists, "Desk" and the trash list.
//
// Looking at builder data never makes the script need saving and is never
// part of an undo step: the data entry, the mirrors and the lists that
// reading creates are made with change recording off and under
// `disableConfigDirty`. What a write creates on its way (LocateOrCreate-
// DataAttrib) belongs to the write, so undoing it leaves the text as it was.
#pragma once

#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// The mirror attribute of `ref` (an entry or attribute), creating the data
// entry (in the script file) and every missing level of the path; null
// when any step fails. A data entry that cannot be made is reported with
// a quit-only alert and logged.
EntryRef* GetDataEntry(EntryRef* ref);
// The attribute `name` of the data entry itself (a type list, "Desk", the
// trash list), created when missing.
EntryRef* LocateDataEntry(const char* name);
// Removes the attribute `name` (an object's mirror) from the data entry.
void DeleteDataEntry(const char* name);
// The builder data attribute `attrib` of `ref`, or null; the mirror path is
// created, the attribute itself is not.
EntryRef* LocateDataAttrib(EntryRef* ref, const char* attrib);
// The same, the attribute and any missing level of its path created when
// missing (recorded edits).
EntryRef* LocateOrCreateDataAttrib(EntryRef* ref, const char* attrib);
// Token `which` of the data attribute `name` of `ref`, or null. The chain
// `vm` gets the mirror when the attribute is missing, else the attribute.
char* GetDataAttribTokWithVersions(EntryRef* ref, const char* name, SInt16 which, VersionMarker** vm);
// Renames a mirror attribute.
void ChangeDataEntryName(const char* oldName, const char* newName);
// Nonzero when `ref` lies inside the data entry.
SInt16 IsDataAttrib(EntryRef* ref);

// The entry references of a list attribute, after every token naming no
// entry was deleted from it (outside a step, into the last step, so its
// undo brings them back); null when there are none. Free with FreeToks.
TokenValue* GetBuilderRefsWithVersions(EntryRef* ref, SInt16* count, VersionMarker** vm);
// Replaces every token of `list` naming `oldName` by `newName`; with
// `newName` null removes the first such token (and its weight).
void MatchAndChange(EntryRef* list, const char* oldName, const char* newName);
// The same; with `startsWith` a token naming `oldName`>>... also matches and
// keeps the rest of its path after the new name.
void MatchAndChangeStartsWith(EntryRef* list, const char* oldName, const char* newName, SInt16 startsWith);
// MatchAndChange on the attribute `attribName` of every entry that `list`
// names (on its data attribute when `data` is nonzero).
void MatchAndChangeInEntries(EntryRef* list, const char* attribName, const char* oldName, const char* newName,
                             SInt16 data);

// Whether a flag token is set: present, and neither the false word (any
// case) nor exactly "0".
bool IsFlagTokenSet(const char* token);
// The builder's words for a set and a clear flag.
const char* TrueFlagWord();
const char* FalseFlagWord();
