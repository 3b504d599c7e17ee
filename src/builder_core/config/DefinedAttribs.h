// User attribute lists: the fields the user gives factors, groups, blocks,
// trial types, the experiment and other objects. A list is the token list
// of one attribute (a builder data attribute of the object, or the given
// attribute itself): definitions separated by ";" tokens, each a name, the
// type or attribute set whose configured attribute it copies, and that
// attribute's prompt. Here they are read, edited, and copied and pasted
// through the clipboard as the flavor '!att'.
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

// Flags of GetAttribType and ChangeAttribType.
enum : short {
  attr_CHECK_KEY = 1,
  attr_STAT_NAME = 2,
  attr_NO_MULT = 4,
  attr_FORCE_MULT = 8,
  attr_IS_FIELD = 16,
};

// Fills `adef` from its texts (null type and prompt: the defaults) and
// returns its `tattrib`.
short FillInAttribDef(AttribItemDef* adef, const char* name, const char* type, const char* typePrompt);
// The index of the attribute of `types[type]` whose prompt is `aname`
// (null: the default prompt), with `desc`; -1 and null when none.
short TypeAttribToIndex(short type, const char* aname, TypeAttribDesc** desc, TypeDesc* types);
// A new array of the definitions of the list (freed with `Free`) and its
// count; null and 0 without the list or for an empty one. With `vm`, what
// was read is recorded so that a later change is noticed.
AttribItemDef* ReadDefinedAttribsList(EntryRef* ref, const char* attribListName, short* count, VersionMarker** vm);

// List edits; each is one run of script edits, recorded for undo.
void AddObjAttributeType(EntryRef* ref, const char* attribListName, const char* name, const char* type,
                         const char* tattrib);
void ChangeObjAttributeType(EntryRef* ref, const char* attribListName, const char* name, const char* newName,
                            const char* type, const char* tattrib);
// Removes definition `which` (from 0) and the separator after it; its name
// into `attribName` (256 bytes) when given.
void DeleteAttribListItem(EntryRef* ref, const char* attribListName, char* attribName, short which);
void SwapAttributesInList(EntryRef* ref, const char* attribListName, short pos1, short pos2);
void RearrangeAttributesInList(EntryRef* ref, const char* attribListName, short from, short to);

// Adds one definition to the clipboard as '!att' (the caller empties the
// clipboard first).
void CopyAttributeByName(const char* name, const char* type, const char* tattrib);
void CopyAttribute(const char* name, TypeDesc* types, short type, short tattrib);
// Appends the clipboard's definition to the list under a name no
// definition has; 0 without one, else 1 for a single and -1 for a
// multiple attribute. The final name into `result` (256 bytes) when given.
short PasteAttribute(EntryRef* ref, const char* attribListName, char* result, short checkForKeyword);

// The attribute type dialog: defines a new attribute, or renames and
// retypes `oldName`; 0 when cancelled, else 1 single, -1 multiple.
short GetAttribType(EntryRef* ref, const char* attribListName, char* result, short flags);
short ChangeAttribType(EntryRef* ref, const char* attribListName, const char* oldName, char* result, short flags);

// A list filter: objects whose factor attribute list defines the list field.
short HasListAttribFilter(EntryRef* ref);
