// Object lists: the objects of one builder type related to an object,
// gathered along its link attributes and owner back-links; joining two
// lists; and the recognisers of the expression forms that refer to an
// entry or to an attribute.
//
// A list is an array of references with a separate count; every reference
// in it holds one owner share, given back by `FreeObjectList`. An empty
// list is null with count 0.
#pragma once

#include "script/read/EntryRefs.h"

using ListFilterFunc = short (*)(EntryRef* ref);

// The objects of builder type `object` related to `ref`, where `objects`
// names the link attribute holding such objects. With `intersect` the lists
// found below several siblings are intersected instead of united.
EntryRef** GetObjectList(char* objects, char* object, EntryRef* ref, short* count, short intersect);
// The same, keeping only the objects found in an owner's own attribute
// that `Proc` accepts.
EntryRef** GetFilteredObjectList(char* objects, char* object, EntryRef* ref, short* count, short intersect,
                                 ListFilterFunc Proc);
// The same list reached through the main tree: directly from an
// experiment, group, block or trial type, else through the object's owners.
EntryRef** GetObjectListViaMainTree(char* objects, char* object, EntryRef* ref, short* in_count, short intersect);
// A new list; both inputs are released.
EntryRef** UnionObjectLists(EntryRef** one, EntryRef** two, short onelen, short twolen, short* reslen);
EntryRef** IntersectObjectLists(EntryRef** one, EntryRef** two, short onelen, short twolen, short* reslen);
// Every object of `ref`'s own builder type below the current experiment.
EntryRef** GetConnectedObjectsOfSameType(EntryRef* ref, short* count);
void FreeObjectList(EntryRef** refs, short count);

// 1 when `expr` refers to the entry `reference` ("@name", "GetToks(name)",
// with `canQuote` also with the name in double quotes), else 0.
short ReferenceForm(char* expr, char* reference, short canQuote);
// 1 when `expr` refers to the attribute `attrib` of the entry `ref`.
short AttributeRefForm(char* expr, char* ref, char* attrib, short canQuoteFirst);
// 1 when `expr` refers to the attribute `low` of the attribute `attrib` of
// the entry `ref`.
short AttribAttribRefForm(char* expr, char* ref, char* attrib, char* low);
