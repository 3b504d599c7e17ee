// Type-ahead in linked lists: the characters typed in quick succession
// select the first cell whose text begins with them.
#include "platform/lists/List.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ListClicks.h"

char listType[kListTypeRoom] = {};
short listTypeCount = 0;
UInt32 lastTypeTime = 0;

namespace {

// Appends the character to the typed text, which starts over after a
// pause; a full text takes no more until then, so a long run cannot
// overrun it.
void AddTyped(unsigned char ch, UInt32 when) {
  if (when - lastTypeTime > kListTypeTicks) listTypeCount = 0;
  if (listTypeCount < kListTypeRoom - 1) listType[listTypeCount++] = static_cast<char>(ch);
  listType[listTypeCount] = 0;
  lastTypeTime = when;
}

// The first enabled cell, in cell order from the top, matching the typed
// text; a matching disabled cell sends the search on from the next row.
bool FindTyped(ListHandle list, Cell* found) {
  ListDialogItemStruct* rec = GetListDialogRecord(list);
  ListSearchProcPtr compare = rec && rec->CompareProc ? rec->CompareProc : StandardListCompare;
  Cell c{0, 0};
  const short rows = (**list).dataBounds.bottom;
  while (c.v < rows && LSearch(listType, listTypeCount, compare, &c, list)) {
    if (!IsListCellDisabled(list, c)) {
      *found = c;
      return true;
    }
    c = Cell{static_cast<short>(c.v + 1), 0};
  }
  return false;
}

}  // namespace

short ListTypeAhead(ListHandle list, unsigned char ch, UInt32 when) {
  if (!list) return -1;
  Cell first{0, 0};
  const bool selected = LGetSelect(true, &first, list);
  const short current = selected ? first.v : -1;
  AddTyped(ch, when);
  Cell found{};
  if (!FindTyped(list, &found) || found.v == current) return -1;
  if (selected) LSetSelect(false, first, list);
  LSetSelect(true, found, list);
  ListAutoScroll(list, 0);
  (**list).lastClick = kNoCellClicked;
  return -2;
}
