// Clicks in the graphic layout (minimal form, see the header).
#include "builder_layout/edit/LayoutClicks.h"

#include <vector>

#include "builder_layout/window/LayoutDrawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "script/values/AttribLocation.h"

UInt32 option_click_time = 0;
short option_click_which = -1;

void DoLayoutClick(Point where, short) {
  option_click_which = -1;
  if (!layout) return;
  LockLayout();
  LayoutItem* hit = nullptr;
  for (LayoutItem& item : layout->items) {
    Rect box;
    MakeObjectRect(&item, &box);
    if (PtInRect(where, &box)) hit = &item;
  }
  for (LayoutItem& item : layout->items) item.selected = &item == hit ? 1 : 0;
  UnlockLayout();
  PlotLayoutItems(-2);
}

void DoLayoutArrowKey(short, short) {}

void ExternSelectItem(EntryRef* ref, SInt32) {
  if (!layout || !ref) return;
  for (LayoutItem& item : layout->items) item.selected = ReferenceSameEntry(item.ref, ref) ? 1 : 0;
  PlotLayoutItems(-2);
}

void SelectItemAndOwned(short which) {
  if (!layout || !layout->at(which)) return;
  LockLayout();
  // A worklist, so that a deep tree cannot overflow the stack; the layout
  // has no loops, but the mark keeps a shared object from being seen twice.
  std::vector<bool> seen(layout->items.size(), false);
  std::vector<short> work{which};
  while (!work.empty()) {
    const short i = work.back();
    work.pop_back();
    LayoutItem* obj = layout->at(i);
    if (!obj || seen[static_cast<size_t>(i)]) continue;
    seen[static_cast<size_t>(i)] = true;
    obj->selected = 1;
    for (SInt16 link : obj->links) work.push_back(link);
  }
  UnlockLayout();
  PlotLayoutItems(-2);
}
