// Selecting cells of a crossing: the levels are chosen in order, each
// under the block of cells the earlier levels fixed, so that every cell is
// used as often as its capacity allows; a block whose cells are all used
// up is cleared on its own. Also setting a given cell, reading a level's
// item, the capacities and the diagonal groups.
#include <algorithm>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "script/lists/Crossings.h"
#include "script/lists/CrossingsInternal.h"
#include "script/lists/Lists.h"
#include "script/lists/ListsInternal.h"
#include "script/model/ListInfo.h"
#include "script/model/ZYMxConfigStructure.h"

namespace {

// How one level picks its item during a single selection. It is kept apart from the list, so a
// crossing-wide access type does not alter the list's own settings.
struct LevelAccess {
  SInt8 access;
  SInt8 accessMod;
  SInt16 step;
};

LevelAccess AccessOfLevel(SInt16 accessType, ListInfoType* li) {
  switch (accessType) {
    case cross_access_SEQ: return {aSeq, amLazy, 1};
    case cross_access_RANDOM: return {aRand, amReg, 1};
    case cross_access_RRANDOM: return {aRRand, amReg, 1};
    case cross_access_CRANDOM: return {aRand, amIndep, 1};
    case cross_access_LRANDOM: return {aRand, amLeast, 1};
    case cross_access_BLOCK_RANDOM: return {aRand, amLazy, 1};
    // With cross_access_BY_FACTOR each level follows its own list. A step of 0 or less becomes 1,
    // since a sequential level stepping by 0 would stay on a used-up item.
    default: return {li->access, li->accessMod, li->accessData > 0 ? li->accessData : SInt16{1}};
  }
}

// The history moves down one place and `item` becomes current.
void PushCurrent(ListInfoType* li, SInt16 item) {
  // Element 0 holds the length of the history, element 1 the current item, and older items follow.
  // Copying runs from the top down so that nothing is overwritten before it has moved: with length
  // 2, element 2 goes to 3, then 1 to 2, then the item into 1.
  SInt16 n = static_cast<SInt16>(li->last[0] + 1);
  for (SInt16 i = n; i >= 2; i--) li->last[i] = li->last[i - 1];
  li->last[1] = item;
}

// The history moves down one place; the current item stays.
void ShiftHistory(ListInfoType* li) {
  SInt16 n = static_cast<SInt16>(li->last[0] + 1);
  for (SInt16 i = n; i >= 2; i--) li->last[i] = li->last[i - 1];
}

// A cell with capacity 0 is closed even right after its count is cleared.
bool CellOpen(CrossType* cross, SInt32 cell) { return cross->mapping[cell] < cross->maxmap[cell]; }

// The bookkeeping that the diagonal search carries from level to level.
struct DiagState {
  // Position within the group that later groups must match, with the diagonal's shift taken out.
  SInt32 sel = 0;
  // Number of combinations in that matching group; -1 while the first group is still being chosen.
  SInt32 sel_len = -1;
  // Position within the current group, counted with its last level fastest: items 1 and 2 of
  // levels with 2 and 3 items give 1 * 3 + 2 = 5.
  SInt32 set_item = 0;
  SInt32 set_size = 1;
};

struct Crossing {
  CrossType* cross;
  std::vector<ListInfoType*> lists;
  // Cells covered by one item of each level: sizes 2, 3 and 4 give strides 12, 4 and 1.
  std::vector<SInt32> stride;

  SInt32 Span(SInt16 level) const { return stride[level] * lists[level]->size; }
  bool StartsGroup(SInt16 level) const {
    // Level 0 is not reported as a start, and without a diagonal no level is, so callers handle
    // the first level themselves.
    return cross->diagonal && level > 0 && level < cross->count && cross->diagonal->groupStart[level];
  }
  bool EndsGroup(SInt16 level) const { return level == cross->count - 1 || StartsGroup(level + 1); }
};

// The smallest use count of an open cell among the cells of level `c`'s
// items `b` .. `e` - 1 (`e` -1: all) below `base` that lie on the diagonal,
// or -1. With `setting` the level's list use counts are written, with
// `clearing` the cells looked at are emptied; `openings` (may be null)
// receives the open cells per item.
SInt32 GetMinMarker(const Crossing& x, SInt16 c, SInt32 b, SInt32 e, SInt32 base, SInt32 len,
                    DiagState st, bool setting, bool clearing, SInt32* openings, SInt32* opened) {
  CrossType* cross = x.cross;
  // Below the last level `base` is a single cell. Clearing comes before the test, so an emptied
  // cell with capacity counts as open with use 0.
  if (c == cross->count) {
    if (clearing) cross->mapping[base] = 0;
    bool open = CellOpen(cross, base);
    if (opened) *opened = open ? 1 : 0;
    return open ? cross->mapping[base] : -1;
  }
  ListInfoType* li = x.lists[c];
  SInt32 size = li->size;
  SInt32 stride = len / size;
  if (e < 0) e = size;
  bool ends = x.EndsGroup(c);
  bool selAdvances = false;
  if (!x.StartsGroup(c)) {
    st.set_size *= size;
    st.set_item *= size;
    // While the first group is still open its own position is the one to match, so it grows along
    // with the group.
    if (st.sel_len == -1) {
      st.sel *= size;
      selAdvances = true;
    }
  } else {
    // The first group has just ended, and its number of combinations becomes the length that later
    // groups are compared with.
    if (st.sel_len == -1) st.sel_len = st.set_size;
    st.set_size = size;
    st.set_item = 0;
  }
  SInt32 firstItem = st.set_item, firstSel = st.sel;
  SInt32 best = -1;
  if (opened) *opened = 0;
  for (SInt32 i = b; i < e; i++) {
    DiagState inner = st;
    inner.set_item = firstItem + i;
    if (selAdvances) inner.sel = firstSel + i;
    // The diagonal offset turns the items: with 3 items, stride 1 and offset 1, steps 0, 1 and 2
    // look at items 1, 2 and 0.
    SInt16 item = static_cast<SInt16>(PositiveMod(i + cross->diagonal->diag / stride, size));
    SInt32 start = base + item * stride;
    // Only the level that ends a group can tell whether the whole group matches, and the first
    // group matches by definition. Groups of different size are compared by remainder: position 4
    // of 6 goes with position 1 in a group of 3.
    bool look = !ends || selAdvances ||
                PositiveMod(PositiveMod(inner.sel, inner.sel_len), inner.set_size) ==
                    PositiveMod(PositiveMod(inner.set_item, inner.sel_len), inner.set_size);
    if (!look) {
      // Off the diagonal: closed for this selection.
      if (setting) li->mapping[item] = static_cast<UInt8>(ItemCapacity(li, item));
      continue;
    }
    SInt32 itemOpenings = 0;
    // Deeper levels run with `setting` off, so only this level's list counts are written, while
    // `clearing` is passed down to the cells.
    SInt32 r = GetMinMarker(x, static_cast<SInt16>(c + 1), 0, -1, start, stride, inner, false, clearing,
                            nullptr, &itemOpenings);
    if (r == -1) {
      if (setting) li->mapping[item] = static_cast<UInt8>(ItemCapacity(li, item));
      itemOpenings = 0;
    } else {
      if (setting) li->mapping[item] = static_cast<UInt8>(r > 255 ? 255 : r);
      if (best == -1 || r < best) best = r;
    }
    // The counts are added up here, not assigned, so the caller has to zero the array before each
    // pass.
    if (openings) openings[item] += itemOpenings;
    if (opened) *opened += itemOpenings;
  }
  return best;
}

// Carries the item chosen at level j into the state that the next levels are matched against; it
// must run once per level, in order, before the next level is searched.
void AdvanceDiag(const Crossing& x, SInt16 j, SInt16 t, DiagState* st) {
  SInt32 size = x.lists[j]->size;
  if (x.StartsGroup(j) || j == 0) {
    st->set_size = size;
    st->set_item = t;
  } else {
    st->set_size *= size;
    st->set_item = st->set_item * size + t;
  }
  SInt32 dj = PositiveMod(x.cross->diagonal->diag, x.Span(j)) / x.stride[j];
  // Takes the turn made by the search out again: with 3 items and a shift of 1, chosen item 2
  // stands for position 1.
  SInt32 sel = PositiveMod(st->set_item + st->set_size - dj, st->set_size);
  // The first group to end becomes the one to match, and a later group replaces it only if it has
  // more combinations.
  if (x.EndsGroup(j) && (st->sel_len == -1 || st->set_size > st->sel_len)) {
    st->sel = sel;
    st->sel_len = st->set_size;
  } else if (st->sel_len == -1) {
    st->sel = sel;
  }
}

// Without a diagonal: whether item `l` of level `j` has an open cell below
// `base`, with the list's use count set from it.
bool PlainItemOpen(const Crossing& x, SInt16 j, SInt16 l, SInt32 base, bool least, SInt32* openings) {
  CrossType* cross = x.cross;
  ListInfoType* li = x.lists[j];
  SInt32 stride = x.stride[j];
  SInt32 first = base + l * stride;
  SInt32 cap = ItemCapacity(li, l);
  SInt32 openCount = 0, use = -1;
  for (SInt32 k = 0; k < stride; k++) {
    if (!CellOpen(cross, first + k)) continue;
    openCount++;
    use = cross->mapping[first + k];
    // One open cell is enough to know that the item can be chosen; the amLeast rule also needs the
    // number of open cells, so it goes through all of them.
    if (!least) break;
  }
  if (openings) openings[l] = openCount;
  if (use < 0) {
    // A count equal to the capacity marks the item as used up for the list's own selection.
    li->mapping[l] = static_cast<UInt8>(cap);
    return false;
  }
  // A cell's capacity is a product over all levels and can exceed the item's own, so the remainder
  // keeps an open item below its cap: use 5 with cap 3 gives 2. The test for 0 avoids a division
  // by zero.
  li->mapping[l] = static_cast<UInt8>(cap > 0 ? use % cap : 0);
  return true;
}

void ClearBlock(const Crossing& x, SInt16 j, SInt32 base, const DiagState& st) {
  if (!x.cross->diagonal) {
    SInt32 span = x.Span(j);
    for (SInt32 k = 0; k < span; k++) x.cross->mapping[base + k] = 0;
    return;
  }
  // With a diagonal only the cells that lie on it for the current choice are emptied; the other
  // cells of the block keep their counts.
  GetMinMarker(x, j, 0, -1, base, x.Span(j), st, false, true, nullptr, nullptr);
}

// amIndep: the level's own cycle raises the use counts it has already
// spent, so the level stays balanced whatever the other levels do.
void ApplyIndepTable(ListInfoType* li, SInt8* table) {
  // The level's own cycle is applied only if at least one item is open in both counts. Otherwise
  // it would close the last items that still have open cells, and the counts from the cells stand
  // alone.
  bool some = false;
  for (SInt16 l = 0; l < li->size; l++) {
    SInt16 cap = ItemCapacity(li, l);
    if (li->mapping[l] < cap && static_cast<UInt8>(table[l]) < cap) some = true;
  }
  if (!some) return;
  for (SInt16 l = 0; l < li->size; l++)
    if (static_cast<UInt8>(table[l]) > li->mapping[l]) li->mapping[l] = static_cast<UInt8>(table[l]);
}

void CountIndep(ListInfoType* li, SInt8* table, SInt16 chosen) {
  if (chosen < 0) return;
  // The table's bytes are read as unsigned, so counts above 127 still compare correctly with the
  // capacity.
  if (static_cast<UInt8>(table[chosen]) < ItemCapacity(li, chosen)) table[chosen]++;
  // Once each item has reached its capacity the table returns to zero and a new cycle begins: with
  // three items of capacity 1, that happens on the third different choice.
  for (SInt16 l = 0; l < li->size; l++)
    if (static_cast<UInt8>(table[l]) < ItemCapacity(li, l)) return;
  for (SInt16 l = 0; l < li->size; l++) table[l] = 0;
}

}  // namespace

bool CrossingLists(CrossType* cross, std::vector<ListInfoType*>* lists) {
  lists->clear();
  SInt32 cells = 1;
  for (SInt16 j = 0; j < cross->count; j++) {
    EntryRef* ref = cross->refs ? cross->refs[j] : nullptr;
    ListInfoType* li = ref && ref->entry ? ref->entry->listInfo : nullptr;
    if (!li || li->size <= 0 || !li->mapping || li->mapping == kLinkInProgress || !li->last) return false;
    cells *= li->size;
    if (cells > 32767) return false;
    lists->push_back(li);
  }
  // A list that changed its size since the crossing was built would lead
  // outside the cell table: such a crossing must be built again first.
  return cells == cross->size && cross->mapping != nullptr;
}

// Each level adds its item times its stride to `base`, so the next level sees only cells that fit
// the items already chosen; after the last level `base` is the cell itself. Sizes 2 and 3 with
// items 1 and 2 give cell 1 * 3 + 2 = 5.
SInt16 SelectCrossingCell(CrossType* cross, EntryRef* from) {
  Crossing x{cross, {}, {}};
  if (cross->count <= 0 || cross->size <= 0 || !CrossingLists(cross, &x.lists)) return 0;
  x.stride.assign(cross->count, 1);
  for (SInt16 j = static_cast<SInt16>(cross->count - 2); j >= 0; j--)
    x.stride[j] = x.stride[j + 1] * x.lists[j + 1]->size;

  SInt32 base = 0;
  bool restartNext = false, anyRRand = false;
  DiagState diag;
  for (SInt16 j = 0; j < cross->count; j++) {
    ListInfoType* li = x.lists[j];
    SInt16 size = li->size;
    SInt32 span = x.Span(j), stride = x.stride[j];
    LevelAccess acc = AccessOfLevel(cross->accessType, li);
    if (acc.access == aRRand) anyRRand = true;
    bool seqLazy = acc.accessMod == amLazy && acc.access != aRand && acc.access != aRRand;

    // A cell set without being counted is taken as it stands, with no look at its capacity, and is
    // counted at the end. A `last` of -7 means cell 5, which for sizes 2 and 3 is items 1 and 2.
    if (cross->last < -1) {
      PushCurrent(li, static_cast<SInt16>(PositiveMod(-cross->last - 2, span) / stride));
      RaiseScriptOperations(OP_LIST_SELECT);
    } else {
      SInt16 none = seqLazy ? 0 : -1;
      // The current item is worked out from the crossing's last cell, because the list may have
      // been moved by other users since. After an earlier random level ran out of open cells, the
      // old item no longer means anything and the level starts afresh.
      if (restartNext) li->last[1] = none;
      else if (cross->last >= 0) li->last[1] = static_cast<SInt16>(PositiveMod(cross->last, span) / stride);
      else li->last[1] = none;
      restartNext = false;
      SInt16 startMark = 0;
      if (acc.accessMod == amLazy) {
        ShiftHistory(li);
        // -1 says that no starting item has been noted yet for the trip around the list.
        startMark = -1;
      }
      std::vector<SInt32> openings;
      bool least = acc.accessMod == amLeast;
      if (least) openings.assign(size, 0);

      bool prevLazy = false, firstPass = true;
      for (SInt32 guard = 0;; guard++) {
        SInt16 cur = li->last[1];
        // A sequential lazy level tries one item per pass. A random lazy level tries its current
        // item first, staying on it until its cells are used up, and then looks at all items.
        bool lazy = acc.accessMod == amLazy && (seqLazy || ((firstPass || !prevLazy) && cur >= 0));
        firstPass = false;
        SInt16 b = lazy ? cur : SInt16{0};
        SInt16 e = lazy ? static_cast<SInt16>(cur + 1) : size;
        if (lazy && cur < 0) b = 0, e = 1;
        bool found = false;
        if (least) std::fill(openings.begin(), openings.end(), 0);
        if (!cross->diagonal) {
          for (SInt16 l = b; l < e; l++)
            if (PlainItemOpen(x, j, l, base, least, least ? openings.data() : nullptr)) found = true;
        } else {
          found = GetMinMarker(x, j, b, e, base, span, diag, true, false, least ? openings.data() : nullptr,
                               nullptr) != -1;
        }
        if (found) {
          // The current item stays and SelectFromListInfo is not called, so the operation is
          // raised here.
          if (lazy) {
            RaiseScriptOperations(OP_LIST_SELECT);
          } else {
            SInt8* table = cross->indepmaps ? cross->indepmaps[j] : nullptr;
            if (acc.accessMod == amIndep && table) ApplyIndepTable(li, table);
            // Items with fewer open cells than the best one are closed, which leaves the least
            // used: open counts 2, 3 and 3 rule out item 0.
            if (least) {
              SInt32 most = 0;
              for (SInt16 l = 0; l < size; l++) most = std::max(most, openings[l]);
              for (SInt16 l = 0; l < size; l++)
                if (openings[l] < most) li->mapping[l] = static_cast<UInt8>(ItemCapacity(li, l));
            }
            ListDefStruct view{size, li->offset, acc.access, acc.accessMod, acc.step};
            SelectFromListInfo(nullptr, &view, li);
            if (acc.accessMod == amIndep && cross->indepmaps) {
              // The table is made at the level's first independent selection, so that choice is
              // already counted. If the memory is refused, the level selects without a cycle of
              // its own.
              if (!cross->indepmaps[j]) {
                cross->indepmaps[j] = static_cast<SInt8*>(ExpMalloc(size));
                if (cross->indepmaps[j])
                  for (SInt16 l = 0; l < size; l++) cross->indepmaps[j][l] = 0;
              }
              if (cross->indepmaps[j]) CountIndep(li, cross->indepmaps[j], li->last[1]);
            }
          }
          break;
        }
        // A failed pass: a full pass, or a lazy one back at its start,
        // found the whole block under `base` used up.
        if (!lazy || cur == startMark) ClearBlock(x, j, base, diag);
        if (!seqLazy) {
          li->last[1] = -1;
          startMark = 0;
        } else {
          if (startMark == -1) startMark = cur;
          li->last[1] = static_cast<SInt16>(PositiveMod(cur + acc.step, size));
        }
        if (acc.access == aRand) restartNext = true;
        prevLazy = lazy;
        if (guard > 4 * size + 4) break;  // cells without capacity: nothing to find
      }
    }
    // When the search gave up, the level may have no current item; item 0 then keeps the cell
    // number inside the table.
    SInt16 cur = li->last[1] >= 0 ? li->last[1] : SInt16{0};
    base += cur * stride;
    if (cross->diagonal && j < cross->count - 1) AdvanceDiag(x, j, cur, &diag);
  }
  BumpAskingVersion(from);
  // If a level uses aRRand the cell's use is not counted, so such a selection does not use up the
  // table. The limit keeps the 16-bit count from overflowing.
  if (!anyRRand && cross->mapping[base] < 32767) cross->mapping[base]++;
  cross->last = base;
  return 1;
}

// Goes down one level at a time, multiplying `val` by block times weight, and stores the product
// at the cell. With blocks of 1, weights 1 and 2 on the first level and none on a second level of
// two items, the capacities are 1, 1, 2, 2.
void SetCrossingMaxMap(CrossType* cross, SInt16 pos, SInt32 start, SInt32 len, SInt32 val) {
  if (pos == cross->count) {
    cross->maxmap[start] = static_cast<SInt16>(val > 32767 ? 32767 : val);
    return;
  }
  EntryRef* ref = cross->refs[pos];
  ListInfoType* li = ref && ref->entry ? ref->entry->listInfo : nullptr;
  if (!li || li->size <= 0) return;
  SInt32 part = len / li->size;
  for (SInt16 k = 0; k < li->size; k++) {
    SInt32 w = li->block * (li->weights ? li->weights[k] : 1);
    if (w < 0) w = 0;
    SetCrossingMaxMap(cross, static_cast<SInt16>(pos + 1), start + k * part, part, val * w);
  }
}

// An existing record is kept. By default each level after the first starts its own group; when
// memory is refused the crossing simply stays without a diagonal.
void InitializeDiagRecord(CrossType* cross) {
  if (cross->diagonal) return;
  auto* d = static_cast<DiagAccessRec*>(ExpMalloc(sizeof(DiagAccessRec)));
  if (!d) return;
  d->diag = 0;
  // At least one element is allocated because element 0 is written even for a crossing with no
  // levels.
  d->groupStart = static_cast<SInt16*>(ExpMalloc(sizeof(SInt16) * (cross->count > 0 ? cross->count : 1)));
  if (!d->groupStart) {
    ExpFree(d);
    return;
  }
  d->groupStart[0] = 0;
  for (SInt16 j = 1; j < cross->count; j++) d->groupStart[j] = 1;
  cross->diagonal = d;
}

void SetListCrossing(CrossType* cross, SInt32 which, SInt16 set_used) {
  std::vector<ListInfoType*> lists;
  if (cross->size <= 0 || !CrossingLists(cross, &lists)) return;
  which = PositiveMod(which, cross->size);
  SInt32 stride = cross->size;
  for (SInt16 j = 0; j < cross->count; j++) {
    ListInfoType* li = lists[j];
    // Each level's block is the previous level's stride: cell 5 of 2 by 3 gives span 6, stride 3,
    // item 1, and then span 3, stride 1, item 2.
    SInt32 span = stride;
    stride = span / li->size;
    SInt16 position = static_cast<SInt16>(PositiveMod(which, span) / stride);
    ListDefStruct view{li->size, li->offset, li->access, li->accessMod, li->accessData};
    SetListLast(nullptr, &view, li, position);
  }
  if (set_used) {
    if (cross->mapping[which] < 32767) cross->mapping[which]++;
    cross->last = which;
  } else {
    // Uncounted cells are stored from -2 downwards, so cell 0 is not confused with -1 for none;
    // cell 5 becomes -7. The next SelectCrossingCell delivers this cell and counts it.
    cross->last = -which - 2;
  }
}

// Bad input also gives 0, which the caller cannot tell from item 0. For sizes 2, 3 and 2, level 1
// has stride 2 and span 6, so cell 9 leaves 3 and gives item 1.
SInt16 GetCurrentIndexForFactorInCrossing(CrossType* cross, SInt16 whichFactor) {
  std::vector<ListInfoType*> lists;
  if (!cross || whichFactor < 0 || whichFactor >= cross->count || !CrossingLists(cross, &lists)) return 0;
  SInt32 stride = 1;
  for (SInt16 j = static_cast<SInt16>(cross->count - 1); j > whichFactor; j--) stride *= lists[j]->size;
  SInt32 span = stride * lists[whichFactor]->size;
  // A cell set without being counted is still the current one.
  SInt32 cell = cross->last < -1 ? -cross->last - 2 : cross->last;
  return static_cast<SInt16>(PositiveMod(cell, span) / stride);
}
