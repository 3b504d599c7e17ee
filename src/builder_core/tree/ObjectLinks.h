// Linking objects by name, and where an object goes when it loses its last
// owner: the builder's trash or the desk of the graphic layout.
//
// An owner lists the objects below it in a forward link attribute of its
// own entry; each object lists its owners in its builder data attribute of
// links. An object in the trash has its trash flag set and its name in the
// trash list; one on the desk has "OnDesk" set and its name in "Desk".
#pragma once

#include "script/read/EntryRefs.h"

// A kind's way of linking `item` under `owner`; 1 on success.
using ConnectProcedure = short (*)(EntryRef* owner, EntryRef* item, char* type);

// Where an orphan goes: 0 the trash, 1 the desk, 2 this one to the trash
// and the orphans it leaves to the desk (the value becomes 1).
extern short orphansToDesk;

// Links `item` under `ref` in its link attribute `types`; 1 on success, 0
// when it is linked there already, when `ref` is `item` or lies below it,
// or when an attribute cannot be had.
short StandardConnectObject(EntryRef* ref, EntryRef* item, char* types);
// Removes the owner `link` from `ref`'s owners; the owner's own link
// attribute is left alone. Without owners left the object is an orphan.
void DismissObject(EntryRef* ref, char* link);
// Removes `ref` from the link attribute `forward` of every owner and
// dismisses it from them; 1 when it had owners.
short ObjectDeleteSelf(EntryRef* ref, char* forward, short trashIfNoOwners);
// Moves every object linked in `from`'s `attrib` under `to`; 1 when done,
// else the first result other than 1 of `ConnectProc`.
short MoveLinksDown(EntryRef* from, EntryRef* to, char* attrib, ConnectProcedure ConnectProc);

void TrashBuilderEntry(EntryRef* ref);
void RemoveFromTrash(EntryRef* ref);
void PutObjectOnDesk(EntryRef* ref);
void RemoveFromDesk(EntryRef* ref);
// Deletes every trashed object for good; cannot be undone.
void EmptyBuilderTrash();
// Build menu item 9 (Empty Trash) enabled exactly when the trash holds
// something.
void SetTrashItemEnable();
// 1 while `obj` is a valid reference to an object out of the trash.
short ObjectStillHere(EntryRef* obj);
