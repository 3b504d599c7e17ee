// Linking objects under owners, the desk and the trash.
#pragma once

#include "script/read/EntryRefs.h"

void RemoveFromTrash(EntryRef* ref);
void PutObjectOnDesk(EntryRef* ref);
void RemoveFromDesk(EntryRef* ref);
void EmptyBuilderTrash();
// Build menu item 9 follows whether the trash holds anything.
void SetTrashItemEnable();
// Links `item` under `ref` in its link attribute `types`; 1 when linked.
short StandardConnectObject(EntryRef* ref, EntryRef* item, char* types);
