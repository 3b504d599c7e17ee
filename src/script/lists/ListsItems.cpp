// Turning a list item into a value: the current item, an item by number,
// a list used where a token's values are gathered, and the walk over an
// entry's tokens that finds the token (and the value inside it) that holds
// an item.
#include <cstdio>

#include "foundations/messages/Messages.h"
#include "script/lists/Lists.h"
#include "script/lists/ListsInternal.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"

namespace {

// The largest SInt16, used as a starting position so high that a token's values run out long
// before it is reached.
constexpr SInt16 kValueBudget = 32767;

// The codes in `types` end with a zero, which is the only mark of the entry's length. A missing
// entry or missing codes count as no tokens.
SInt16 OwnCount(EntryType* entry) {
  SInt16 n = 0;
  if (entry && entry->types)
    while (entry->types[n]) n++;
  return n;
}

// How many values token `i` of `node` yields.
SInt16 ValuesOfToken(EntryRef* node, SInt16 i, GrabRec* theRec) {
  SInt16 code = static_cast<SInt16>(node->entry->types[i] & kTokenCodeMask);
  // These codes stand for exactly one value, so they are counted without evaluating the token.
  if (code >= 1 && code <= 109) return 1;
  // The probe works in its own record, so that counting leaves the caller's result alone; only
  // `infbuf` is shared with it.
  GrabRec scratch{};
  scratch.infbuf = theRec->infbuf;
  scratch.from = node;
  UInt8 savedAll = ssf->getAllFlag;
  ssf->getAllFlag = 0;
  SInt16 which = kValueBudget;
  SInt16 got = FromTokenTypes(node->entry->tokens[i], node->entry->types[i], &which, &scratch, i);
  ssf->getAllFlag = savedAll;
  // Cleared so that a mark set while merely counting does not reach the code that asked.
  gf.directReferenceFound = 0;
  // The fall of `which` counts the values passed over, and a delivered value adds one: if `which`
  // ends at 32764 with nothing delivered, the token has 3 values.
  return static_cast<SInt16>(kValueBudget - which + (got ? 1 : 0));
}

// Fetches value `which` inside token `i`, with the gathering of all values switched off for the
// call. The caller gets back the position it asked for, not what GrabThisTok leaves in the working
// copy `w`.
SInt16 Deliver(EntryRef* node, SInt16 i, SInt16 which, GrabRec* theRec, SInt16* outWhich) {
  UInt8 savedAll = ssf->getAllFlag;
  ssf->getAllFlag = 0;
  SInt16 w = which;
  SInt16 r = GrabThisTok(node, &w, theRec, i);
  ssf->getAllFlag = savedAll;
  if (outWhich) *outWhich = which;
  return r;
}

void NoToken(EntryRef* ref, SInt16 pureItem) {
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_NXT), ref ? BuildErrorName(ref) : "???",
                pureItem + 1);
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
}

}  // namespace

// With `precalced` at 0, `pureItem` is a position in the view and is mapped to an item first; any
// other value means it is an item number already.
SInt16 ItemToTokRef(EntryRef* ref, SInt16 pureItem, SInt16* which, GrabRec* theRec, SInt16 precalced) {
  if (!ref || !ref->entry) return 0;
  SInt16 item = pureItem;
  if (!precalced) {
    ListInfoType* li = ListInfoOf(ref);
    if (!li || ref->b.type != LIST_REFERENCE) return 0;
    item = PureItemToItem(ref->This, &ref->special.listDef, li, pureItem);
  }
  EntryRef* node = precalced < 0 ? ref : (ref->b.type == LIST_REFERENCE ? ref->This : ref);
  while (node && node->b.type == LIST_REFERENCE && node->This && node->This != node) node = node->This;
  if (!node || !node->entry) return 0;
  // Here each token is one item, so the item number is the token index and nothing needs counting.
  if (node->b.type == FILE_LIST_REFERENCE) {
    if (item >= OwnCount(node->entry)) {
      NoToken(ref, pureItem);
      return 0;
    }
    return Deliver(node, item, 0, theRec, which);
  }
  // With tokens of 1, 3 and 2 values, item 3 leaves 2 after the first token; 2 is below 3, so the
  // second token delivers its value at position 2.
  SInt16 remaining = item;
  while (node && node->entry) {
    SInt16 n = OwnCount(node->entry);
    for (SInt16 i = 0; i < n; i++) {
      SInt16 values = ValuesOfToken(node, i, theRec);
      if (remaining < values) return Deliver(node, i, remaining, theRec, which);
      remaining = static_cast<SInt16>(remaining - values);
    }
    // An inline reference goes on in its `carry`, with `remaining` still counting from the first
    // token.
    node = node->b.type == INLINE_REFERENCE ? node->special.inline_entry.carry : nullptr;
  }
  NoToken(ref, pureItem);
  return 0;
}

// `last[1]` holds an item number, not a view position, hence the `precalced` of 1 below. In a list
// of 5, a `last[1]` of -1 becomes item 4.
SInt16 ListGet(EntryRef* listRef, GrabRec* theRec) {
  ListInfoType* li = ListInfoOf(listRef);
  if (!li) return 0;
  // Before any selection the current item is the last one.
  SInt16 item = PositiveMod(li->last[1] + li->size, li->size);
  RaiseScriptOperations(OP_LIST_USE);
  SInt16 which = 0;
  SInt16 r = ItemToTokRef(listRef, item, &which, theRec, 1);
  if (gf.collectVersionMarkers) VersionMarkerIsAccessed(gf.versionMarkers, listRef);
  return r;
}

// Reads an item without selecting it. The number counts from 0 and wraps: with 5 positions, 7
// reads position 2 and -1 reads position 4.
SInt16 ItemRef(EntryRef* listRef, SInt16 number, SInt16* num, GrabRec* theRec) {
  ListInfoType* li = ListInfoOf(listRef);
  if (!li || listRef->special.listDef.count <= 0) return 0;
  return ItemToTokRef(listRef, PositiveMod(number, listRef->special.listDef.count), num, theRec, 0);
}

SInt16 TokRefOnList(EntryRef* ref, SInt16* which, GrabRec* theRec) {
  ListInfoType* li = ListInfoOf(ref);
  SInt16 count = ref ? ref->special.listDef.count : 0;
  if (!li || count <= 0) return 0;
  // The position lies beyond this list, so the list's share is taken off for whatever follows: 7
  // with a count of 5 leaves 2.
  if (*which >= count) {
    *which = static_cast<SInt16>(*which - count);
    return 0;
  }
  SInt16 position = *which < 0 ? SInt16{0} : *which;
  *which = 0;
  if (!ssf->getAllFlag) {
    SInt16 inner = 0;
    return ItemToTokRef(ref, position, &inner, theRec, 0);
  }
  InheritRec* base = theRec->info ? theRec->info->refs : nullptr;
  // Every position from here on is pushed as its own result. An item that yields nothing is
  // skipped, while a refused push ends the loop. The final 0 is returned even when values were
  // pushed.
  for (SInt16 p = position; p < count; p++) {
    SInt16 inner = 0;
    if (ItemToTokRef(ref, p, &inner, theRec, 0))
      if (!PushOneResult(theRec, nullptr, base)) break;
  }
  return 0;
}
