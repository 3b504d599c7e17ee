// Object lists: the objects of one builder type related to an object.
#pragma once

#include "script/read/EntryRefs.h"

// The objects of builder type `object` related to `ref`, where `objects`
// names the link attribute holding such objects; each reference holds one
// owner share.
EntryRef** GetObjectList(char* objects, char* object, EntryRef* ref, short* count, short intersect);
// Gives the shares back and frees the list; null is allowed.
void FreeObjectList(EntryRef** refs, short count);
