// The attributes window's rows: filling one from a user attribute
// definition or from a configured attribute, and freeing them.
#pragma once

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/config/DefinedAttribs.h"

// A row for user attribute `adef` of `ref`: named `prefix` and the
// definition's name, its status and display read now (markers into the
// row). `offset` is not used. With `getAttrib` the row's `ref` stays null.
void AttribDefToAttribItem(EntryRef* ref, AttribItemDef* adef, AttribItemRec* item, const char* prefix, short offset,
                           short pos, HierRec* hrec, short getAttrib);
// A row for configured attribute `desc`; for an action `ref` is the action
// attribute and its owner the row's object.
void TypeAttribDescToAttribItem(EntryRef* ref, TypeAttribDesc* desc, AttribItemRec* item, short pos, short isAction,
                                HierRec* hrec);
// Releases each row's markers and the array.
void FreeAttribItems(AttribItemRec* items, short count);
