// Selecting items of a list through a view: mapping view positions to
// items and back, use counts, grips and histories, the draw by remaining
// capacity, sequential walking, choosing a given item, earlier current
// items, weighted sizes, and the program-wide smallest-list carry-over.
// Every draw comes from `scriptRandom`.
#include <cstdint>
#include <cstring>

#include "foundations/system/ExpRandom.h"
#include "script/edit/EditInterface.h"
#include "script/lists/Lists.h"
#include "script/lists/ListsInternal.h"
#include "script/model/ListInfo.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/values/ValuePools.h"

SInt16 g_sLeastSize = 2000;
// Length of a carry-over period, counted in calls of CarryOver; its sign is ignored there.
SInt16 g_sProduct = 1;
// -1 means that the draw for the next period has still to be made.
SInt32 the_think = -1;
// 1 while the current period carries counts over, 0 while it does not.
SInt32 the_var = 1;
// Calls of CarryOver so far in this period. The count is shared by all lists, not kept for each
// one.
SInt32 rep = 0;
SInt16 checkVersionVers = 0;
bool g_bSetLeastSize = false;

namespace {

// A use count stops at the largest value its byte holds, so counting never
// wraps a used-up item back to unused.
constexpr SInt16 kMaxUseCount = 255;

SInt16 UseCount(ListInfoType* li, SInt16 item) { return li->mapping[item]; }

// The match is by size, so every list of that size with a copy buffer takes part. A `g_sLeastSize`
// of -1 matches no built list.
bool SmallestListActive(ListInfoType* li) {
  return li->size == g_sLeastSize && li->f_CopyMapping != nullptr;
}

// The carry-over: in a period whose draw is above 4 the counts are raised
// back to the copy taken at the last random selection.
void CarryOver(ListInfoType* li) {
  if (the_think == -1) {
    the_think = ExpRandomInt(scriptRandom, 10) + 1;
    the_var = the_think > 4 ? 1 : 0;
  }
  rep++;
  // Widened before the sign is turned, so that -32768 has a positive counterpart. A product of 0
  // gives a period that never ends.
  SInt32 period = g_sProduct < 0 ? -static_cast<SInt32>(g_sProduct) : g_sProduct;
  if (period != 0 && rep % period == 0) {
    rep = 0;
    the_think = -1;
    // With the copy at zero, the raising below changes nothing in this call. `the_var` keeps its
    // value until the next call draws again, so a random selection that follows at once can still
    // fill the copy anew.
    for (SInt16 i = 0; i < li->size; i++) li->f_CopyMapping[i] = 0;
  }
  if (the_var == 1) {
    for (SInt16 i = 0; i < li->size; i++)
      if (li->mapping[i] < li->f_CopyMapping[i]) li->mapping[i] = li->f_CopyMapping[i];
  }
}

// Uses left for one position, never below 0, so that an overused item cannot take away from the
// others' share in the total.
SInt32 Remaining(EntryRef* from, ListDefStruct* view, ListInfoType* li, SInt16 pos) {
  SInt16 item = PureItemToItem(from, view, li, pos);
  SInt32 rest = ItemCapacity(li, item) - UseCount(li, item);
  return rest > 0 ? rest : 0;
}

SInt32 RemainingTotal(EntryRef* from, ListDefStruct* view, ListInfoType* li) {
  SInt32 total = 0;
  for (SInt16 j = 0; j < view->count; j++) total += Remaining(from, view, li, j);
  return total;
}

SInt16 DrawByCapacity(EntryRef* from, ListDefStruct* view, ListInfoType* li) {
  SInt32 total = RemainingTotal(from, view, li);
  // Every item the view reaches is used up, so its counts start again before the draw.
  if (total == 0) {
    ResetListinfo(from, li, view);
    total = RemainingTotal(from, view, li);
  }
  if (total == 0) return 0;  // only items without capacity: take the first
  // With 2, 0 and 3 uses left and a `g` of 3, the first position lowers it to 1, the second leaves
  // it at 1 and the third takes it to -2, so position 2 is drawn. A position with nothing left
  // cannot bring `g` down to 0 and is never drawn here.
  SInt32 g = ExpRandomInt(scriptRandom, total) + 1;
  for (SInt16 j = 0; j < view->count; j++) {
    g -= Remaining(from, view, li, j);
    if (g <= 0) return j;
  }
  return static_cast<SInt16>(view->count - 1);
}

}  // namespace

// The level only rises: a later read of an item does not hide an earlier selection.
void RaiseScriptOperations(SInt16 level) {
  if (scriptOperationsFlag < level) scriptOperationsFlag = level;
}

void BumpAskingVersion(EntryRef* from) {
  if (from && from->entry) from->entry->version[0]++;
}

ListInfoType* ListInfoOf(EntryRef* listRef) {
  if (!listRef || !listRef->entry) return nullptr;
  ListInfoType* li = listRef->entry->listInfo;
  // Callers index `mapping` and `last` and divide by `size` without further tests, relying on this
  // line. The in-progress mark needs its own test because it is not null.
  if (!li || li->size <= 0 || !li->mapping || li->mapping == kLinkInProgress || !li->last) return nullptr;
  return li;
}

// Block times weight, so a block of 3 and a weight of 2 allow 6 uses. The result is held to 255
// because a use count stops there, and a larger capacity could never be used up.
SInt16 ItemCapacity(ListInfoType* li, SInt16 item) {
  SInt32 cap = li->block;
  if (li->weights) cap *= li->weights[item];
  if (cap < 0) cap = 0;
  return static_cast<SInt16>(cap > kMaxUseCount ? kMaxUseCount : cap);
}

// `view` is the outermost view and `from` the reference it looks at. Each level turns a position
// into one of the next level, and the last wraps it to the list's size. Position 1 of a view with
// offset 3 and step 1 is position 4 of the view below; if that one has offset 2, step 1 and count
// 6, the item is 6.
SInt16 PureItemToItem(EntryRef* from, ListDefStruct* view, ListInfoType* li, SInt16 position) {
  if (view->count <= 0 || li->size <= 0) return 0;
  SInt32 k = view->offset + static_cast<SInt32>(PositiveMod(position, view->count)) * view->stepSize;
  if (from && from->b.type == LIST_REFERENCE && from->This && from->This != from)
    return PureItemToItem(from->This, &from->special.listDef, li, PositiveMod(k, from->special.listDef.count));
  return PositiveMod(k, li->size);
}

// Turns an item back into a view position, or -1 when the view does not hold it. With offset 2,
// step 3, count 4 and 12 items, item 8 lies 6 past the offset and is position 2; item 1 lies 11
// past it, no multiple of 3, and gives -1.
SInt16 InRange(ListDefStruct* view, ListInfoType* li, SInt16 item) {
  if (item < 0 || li->size <= 0) return -1;
  SInt16 d = PositiveMod(static_cast<SInt32>(item) - view->offset, li->size);
  SInt16 step = view->stepSize > 0 ? view->stepSize : 1;
  if (d % step != 0) return -1;
  SInt16 p = static_cast<SInt16>(d / step);
  return p < view->count ? p : -1;
}

// An item with capacity 0 counts as used up from the start, even with a count of 0.
SInt16 IsUsed(EntryRef* from, ListDefStruct* view, ListInfoType* li, SInt16 position) {
  SInt16 item = PureItemToItem(from, view, li, position);
  return UseCount(li, item) >= ItemCapacity(li, item);
}

// With a grip of 3, counts 1 and 2 keep the item and count 3 lets it go. A grip of 1 or less never
// keeps it.
SInt16 KeepGrip(EntryRef* from, ListDefStruct* view, ListInfoType* li, SInt16 position) {
  SInt16 item = PureItemToItem(from, view, li, position);
  SInt16 grip = li->grip > 0 ? li->grip : 1;
  return UseCount(li, item) % grip != 0;
}

void SetUsed(EntryRef* from, ListDefStruct* view, ListInfoType* li, SInt16 position) {
  SInt16 item = PureItemToItem(from, view, li, position);
  if (li->mapping[item] < kMaxUseCount) li->mapping[item]++;
}

void SetListLast(EntryRef* from, ListDefStruct* view, ListInfoType* li, SInt16 position) {
  // This happens when the list is locked and the current item is not in the view.
  if (position < 0) position = static_cast<SInt16>(view->count - 1);
  SInt16 n = static_cast<SInt16>(li->last[0] + 1);
  // `last[0]` is how many earlier items are remembered, so the slots in use run from 1 to `last[0]
  // + 1`. Shifting from the far end keeps each entry until it has been copied.
  for (SInt16 i = n; i >= 2; i--) li->last[i] = li->last[i - 1];
  // The item number is stored rather than the position, so that other views of the same list can
  // read it.
  li->last[1] = PureItemToItem(from, view, li, position);
  RaiseScriptOperations(OP_LIST_SELECT);
}

// Moves `*position` on to the first item that is not used up; a full
// circle clears the view's counts.
void VerifyNext(EntryRef* from, ListDefStruct* view, ListInfoType* li, SInt16* position) {
  // The start must lie within the view's positions, since coming back to it is what ends the
  // circle.
  SInt16 start = *position;
  bool cleared = false;
  while (IsUsed(from, view, li, *position)) {
    *position = PositiveMod(*position + 1, view->count);
    if (*position == start) {
      if (cleared) return;  // nothing has capacity: keep the start
      ResetListinfo(from, li, view);
      cleared = true;
    }
  }
}

// Clears only the items this view reaches; the rest of the list keeps its counts.
void ResetListinfo(EntryRef* from, ListInfoType* li, ListDefStruct* view) {
  for (SInt16 j = 0; j < view->count; j++) li->mapping[PureItemToItem(from, view, li, j)] = 0;
}

void SelectFromListInfo(EntryRef* from, ListDefStruct* view, ListInfoType* li) {
  if (view->count <= 0) return;
  SInt16 b = InRange(view, li, li->last[1]);
  // Must come before the draw, which reads the raised counts.
  if (SmallestListActive(li)) CarryOver(li);
  // A locked list keeps its item and its counts, but the choice still enters the history below.
  if (gf.ListLocked <= 0) {
    if (view->access == aRand || view->access == aRRand) {
      if (b == -1 || !KeepGrip(from, view, li, b)) b = DrawByCapacity(from, view, li);
      // Under aRRand nothing is counted here, so an item can be drawn again with its chance
      // unchanged.
      if (view->access == aRand) SetUsed(from, view, li, b);
      if (SmallestListActive(li) && the_var == 1) std::memcpy(li->f_CopyMapping, li->mapping, li->size);
    } else {
      if (b == -1) {
        b = 0;
      } else {
        SInt16 item = PureItemToItem(from, view, li, b);
        SInt16 cap = ItemCapacity(li, item);
        // Stays on an item until its count fills the capacity: with a capacity of 3, counts 1 and
        // 2 stay and 3 moves on.
        if (cap == 0 || UseCount(li, item) % cap == 0) b = PositiveMod(b + 1, view->count);
      }
      VerifyNext(from, view, li, &b);
      SetUsed(from, view, li, b);
    }
  }
  SetListLast(from, view, li, b);
}

SInt16 SelectNew(EntryRef* listRef, EntryRef* from) {
  ListInfoType* li = ListInfoOf(listRef);
  if (!li || listRef->special.listDef.count <= 0) return 0;
  SelectFromListInfo(listRef->This, &listRef->special.listDef, li);
  BumpAskingVersion(from);
  return 1;
}

SInt16 SelectThisOne(EntryRef* listRef, SInt16 which, EntryRef* from) {
  ListInfoType* li = ListInfoOf(listRef);
  if (!li || listRef->special.listDef.count <= 0) return 0;
  ListDefStruct* view = &listRef->special.listDef;
  which = PositiveMod(which, view->count);
  // Choosing a used-up item starts the view's counts afresh, and the choice is then counted as the
  // first use.
  if (IsUsed(listRef->This, view, li, which)) ResetListinfo(listRef->This, li, view);
  SetUsed(listRef->This, view, li, which);
  SetListLast(listRef->This, view, li, which);
  BumpAskingVersion(from);
  return 1;
}

// `which` is 0 for the current item and 1 for the one before it. Over nested views the innermost
// answer is an item number, and each outer view then turns it into its own position.
SInt16 GetListLast(EntryRef* listRef, SInt16 which) {
  ListInfoType* li = ListInfoOf(listRef);
  if (!li || which < 0 || which > li->last[0]) return -1;
  EntryRef* viewed = listRef->This;
  if (!viewed || viewed == listRef || viewed->b.type != LIST_REFERENCE) return li->last[which + 1];
  SInt16 a = GetListLast(viewed, which);
  if (a < 0) return -1;  // no current item stays none through every view
  ListDefStruct* view = &listRef->special.listDef;
  SInt16 viewedCount = viewed->special.listDef.count;
  if (viewedCount <= 0 || view->count <= 0) return -1;
  SInt16 e = PositiveMod(static_cast<SInt32>(a) - view->offset, viewedCount);
  SInt16 step = view->stepSize > 0 ? view->stepSize : 1;
  if (e % step == 0) return PositiveMod(e / step, view->count);
  // The step may reach `e` only after wrapping: with step 3 over 8 positions, an `e` of 1 is met
  // after 3, 6 and 1, giving 3. If the walk returns to 0 first, the length of the circle is the
  // answer.
  SInt32 k = 0, at = 0;
  do {
    k++;
    at = PositiveMod(at + step, viewedCount);
    if (at == e) return static_cast<SInt16>(k);
  } while (at != 0);
  return static_cast<SInt16>(k);
}

// Without weights each position counts as 1. With weights 1, 3 and 1 and a block of 2 the result
// is 10.
SInt16 GetListWeight(EntryRef* listRef) {
  ListInfoType* li = ListInfoOf(listRef);
  if (!li) return 0;
  ListDefStruct* view = &listRef->special.listDef;
  SInt32 sum = view->count;
  if (li->weights) {
    sum = 0;
    for (SInt16 j = 0; j < view->count; j++) sum += li->weights[PureItemToItem(listRef->This, view, li, j)];
  }
  return static_cast<SInt16>(sum * li->block);
}

// Clears the whole list, whatever the view reaches; the history in `last` stays.
void ResetList(EntryRef* ref) {
  if (!ref || !ref->entry || !ref->entry->listInfo) return;
  ListInfoType* li = ref->entry->listInfo;
  if (li->mapping && li->size > 0) std::memset(li->mapping, 0, li->size);
}

void ExecuteCheckCondition(SInt32* array, SInt16 len) {
  int64_t product = 1;
  // Multiplied in 64 bits and cut to 32 at each step; the stored product is cut again to 16, so
  // 300 times 300 is kept as 24464.
  for (SInt16 i = 0; i < len; i++) product = static_cast<SInt32>(product * array[i]);
  g_sProduct = static_cast<SInt16>(product);
  SInt32 smallest = 50000;
  SInt16 at = -1;
  for (SInt16 i = 0; i < len; i++)
    if (array[i] < smallest) {
      smallest = array[i];
      at = i;
    }
  // Another value within 4 of the smallest switches the carry-over off: 10 and 14 do so, 10 and 15
  // do not.
  for (SInt16 i = 0; i < len; i++)
    if (i != at && array[i] - smallest <= 4) g_sLeastSize = -1;
}
