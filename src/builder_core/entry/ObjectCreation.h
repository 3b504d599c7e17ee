// Creating, naming, renaming, retyping and importing builder objects. Every
// object is a script entry, so each of these is an edit of the script and
// of the builder data entry; the one-line text dialog (725) asks for names
// and other short texts.
#pragma once

#include "builder_core/choosers/ObjectChooser.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "platform/menus/Menu.h"
#include "script/read/EntryRefs.h"

// Naming methods of GetNewObjectName.
enum : short {
  new_obj_new = 0,
  new_obj_default = 1,
  rename_obj = 2,
  import_obj = 3,
  rename_obj_new = 4,
};

// Nonzero when `text` is acceptable.
using ValidStringProc = short (*)(char* text, LogicalAddress data, SInt32* check_value);
// The extra button's action; its result becomes the dialog's hit (-1 puts
// the text back and reselects it).
using HitButtonProc = short (*)(char* text, LogicalAddress data, SInt32* check_value);
// Fills a freshly created object.
using NewObjectInitProc = void (*)(EntryRef* ref, SInt32 data);

// GetAString's CheckProc that stands for CheckNewEntryName.
inline const ValidStringProc kCheckNewEntryName = reinterpret_cast<ValidStringProc>(intptr_t{-1});

// Set while the one-line dialog's proposal reads as the number 1 (the
// factor-table grid reads it).
extern short g_bFirstTable;

constexpr short kOneLineDialogID = 725;

// OKNewName, reporting a refusal; 1 when the name may be used.
short CheckNewEntryName(char* result);
// The one-line text dialog; 1 when confirmed (the text in `result`, at
// least 256 bytes), 0 when cancelled.
short GetAString(char* result, const char* tlabel, ValidStringProc CheckProc, HitButtonProc ButtonProc,
                 MenuHandle menu, SInt32* check_value, const char* label, const char* blabel, LogicalAddress data);
// Asks for an object's name by `method`: 1 confirmed, 0 cancelled, -1 when
// a default name was taken without asking.
short GetNewObjectName(char* result, char* objectDesc_ignored, const char* nameType, short method, MenuHandle menu,
                       const char* label, SInt32* data);
// Creates the object `buffer` of builder type `type`; null when its type
// list cannot be had.
EntryRef* CreateNewNamedObject(char* buffer, const char* type, NewObjectInitProc InitProc, SInt32 data);
// Asks for a name and creates the object; null when cancelled.
EntryRef* CreateNewTypedObject(const char* type, const char* nameType, MenuHandle menu, const char* label,
                               NewObjectInitProc InitProc, SInt32 data);
EntryRef* CreateNewObject(const char* type);
// Renames an object of builder type `type` in every list that holds it,
// its mirror and its entry. The kind's ChangeNameProc is the caller's.
void ChangeObjectName(EntryRef* ref, const char* type, const char* oldName, const char* newName);
// Moves the object's name from its old type list to that of `newType`.
void ChangeObjectType(EntryRef* ref, const char* newType);
// "New <object>…" or "Get <object>…", length-prefixed, in a static buffer
// the next call overwrites.
StringPtr BuildNewOrGetMenuItem(short isnew, const char* object);
// Lets the user choose existing objects of `type`; with `list` each chosen
// reference is appended to it (pointer-sized) and the list's first is
// returned. Null when cancelled.
EntryRef* ImportObjectsWithFilter(const char* type, ObjectListFilterProc Filter, infstr list);
EntryRef* ImportObjectWithFilter(const char* type, ObjectListFilterProc Filter);
EntryRef* ImportObject(const char* type);
