// User attribute definitions of a builder type: the lists (named like
// "%sAttribs" with the type) of name, type and type attribute, separated
// by ";" tokens, kept in an object's builder data.
//
// Minimal form until the builder's attribute definitions are built: the
// types of a definition cannot be resolved without the designer catalogue,
// so no list is read yet (every list reads as empty).
#pragma once

#include "builder_core/config/DesignerConfiguration.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// One definition read into memory.
struct AttribItemDef {
  char name[60];
  short type;     // index of the type within `types`
  short tattrib;  // index of the configured attribute within the type, -1 for none
  short pos;      // the windows' row; -1 here
  TypeDesc* types;
  TypeAttribDesc* desc;  // null when `tattrib` is -1
};

// A new array of the definitions of list `attribListName` of `ref` (freed
// with `Free`) and its count; null and 0 without the list or for an empty
// one.
AttribItemDef* ReadDefinedAttribsList(EntryRef* ref, const char* attribListName, short* count, VersionMarker** vm);

// Appends a definition group (name, type set, type attribute) to list
// `attribListName` of `ref` (`ref` itself when null), a ";" first when the
// list has tokens and its last is not ";".
void AddObjAttributeType(EntryRef* ref, const char* attribListName, const char* name, const char* type,
                         const char* tattrib);
// Removes definition group `which` of the list with its separator.
void DeleteAttribListItem(EntryRef* ref, const char* listName, const char* name, short which);
// Describes a definition: the type set named `type` ("DataTypes") and its
// attribute whose prompt is `typePrompt`; 0 when the type is unknown.
short FillInAttribDef(AttribItemDef* adef, const char* name, const char* type, const char* typePrompt);
