// Lists: building a list entry's selection state from its attributes,
// selecting items in every access mode (weights, blocks, grips, links,
// histories), the views of a list (map block, sublist, row, column,
// diagonal) and turning an item number into a value. Randomness comes only
// from `scriptRandom`.
#pragma once

#include "platform/base/Types.h"
#include "script/model/ListInfo.h"

struct EntryRef;
struct GrabRec;
struct ListDefStruct;
struct TokenValue;
struct VersionMarker;

// `value` modulo `modulus` in 0 .. modulus - 1, for positions that wrap
// around a list; 0 for a modulus of 0 or less.
inline SInt32 PositiveMod(SInt32 value, SInt32 modulus) {
  if (modulus <= 0) return 0;
  SInt32 r = value % modulus;
  return r < 0 ? r + modulus : r;
}

// Builds or rebuilds the list information of `ref`'s entry: 1 on success.
// With `forceList` an empty entry is reported and gives 0; without it an
// empty entry gives 1 and no list information.
SInt16 InitializeList(EntryRef* ref, SInt16 forceList);
// Nonzero while a list's version chain, and every list it depends on, is
// current. A non-null `ref` starts a new check stamp.
SInt16 SameListVersions(VersionMarker* vm, EntryRef* ref);
SInt16 CheckListInitialization(VersionMarker* vm, SInt16 vers);

// The list reference for a script function's values: `type` tMap ... tDiag
// makes that view, any other the plain view of value `which`.
EntryRef* GetList(TokenValue* vals, SInt16 type, SInt16 length, EntryRef* from, SInt16 which);

SInt16 SelectNew(EntryRef* listRef, EntryRef* from);
SInt16 SelectThisOne(EntryRef* listRef, SInt16 which, EntryRef* from);
SInt16 ListGet(EntryRef* listRef, GrabRec* theRec);
SInt16 ItemRef(EntryRef* listRef, SInt16 number, SInt16* num, GrabRec* theRec);
SInt16 TokRefOnList(EntryRef* ref, SInt16* which, GrabRec* theRec);
SInt16 ItemToTokRef(EntryRef* ref, SInt16 pureItem, SInt16* which, GrabRec* theRec,
                    SInt16 precalced);
SInt16 GetListLast(EntryRef* listRef, SInt16 which);
SInt16 GetListWeight(EntryRef* listRef);
void ResetList(EntryRef* ref);
// Records the smallest-list condition of a new crossing from its list sizes.
void ExecuteCheckCondition(SInt32* array, SInt16 len);

// Selection steps shared with the crossings. `from` is the reference whose
// view is `view` (the `This` of the list reference).
void SelectFromListInfo(EntryRef* from, ListDefStruct* view, ListInfoType* listInfo);
SInt16 PureItemToItem(EntryRef* from, ListDefStruct* view, ListInfoType* listInfo, SInt16 position);
SInt16 InRange(ListDefStruct* view, ListInfoType* listInfo, SInt16 item);
SInt16 IsUsed(EntryRef* from, ListDefStruct* view, ListInfoType* listInfo, SInt16 position);
SInt16 KeepGrip(EntryRef* from, ListDefStruct* view, ListInfoType* listInfo, SInt16 position);
void SetUsed(EntryRef* from, ListDefStruct* view, ListInfoType* listInfo, SInt16 position);
void SetListLast(EntryRef* from, ListDefStruct* view, ListInfoType* listInfo, SInt16 position);
void VerifyNext(EntryRef* from, ListDefStruct* view, ListInfoType* listInfo, SInt16* position);
void ResetListinfo(EntryRef* from, ListInfoType* listInfo, ListDefStruct* view);
// Capacity of item `item`: block x weight.
SInt16 ItemCapacity(ListInfoType* listInfo, SInt16 item);
