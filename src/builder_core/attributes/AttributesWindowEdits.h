// The attributes window's structural edits: an event's or stimulus's
// type, the attribute set shown, and adding, deleting, copying and pasting
// user attributes for the object or for every object of its level; and
// the window's Edit menu.
#pragma once

#include "builder_core/attributes/AttributesWindow.h"

void AttribsEdit(WindowPtr wind, short msg, intptr_t data);
// how above 0: a new attribute through the type dialog; 0 or below: paste.
void AddNewAttribute(AttribWindow* aw, short how);
short AttribCheckDelEnabled(AttribWindow* aw);
void CheckDelEnabled(AttribWindow* aw);
// Deletes the selected row's attribute (asking One or All for a level).
void DeleteAttribInList(AttribWindow* aw);
// Removes `attrib` of `ref` with its value links; null when it was missing.
EntryRef* DeleteAttrib(EntryRef* ref, const char* attrib);
// Tracks the type pop-up and changes the type.
void DoEventTypeMenu(DialogPtr dial);
// The type change itself, to pop-up item `item`; Option (`keepOld`) keeps
// the old type's attributes.
void ChangeAttribsWindowType(AttribWindow* aw, short item, short keepOld);
// 0 tracks the sets pop-up; -1 and 1 step to the neighbouring enabled set.
void DoAttributeSetMenu(AttribWindow* aw, short increment);
// Shows set item `item`.
void ChangeAttribsWindowSet(AttribWindow* aw, short item);
void ChangeOrAddAcrossLevel(EntryRef* ref, EntryRef* origAlistRef, const char* oldName, const char* attribName);
void DeleteAcrossLevel(EntryRef* ref, EntryRef* origAlistRef, const char* attribName);
void CopySelectedAttribs(AttribWindow* aw);
// Removes the attributes of event type `oldType` that `newType` lacks,
// except those flagged "$S".
void DeleteOldTypeAttribs(EntryRef* ref, short oldType, short newType);
