// Clicks in the graphic layout (minimal form, see the header).
#include "builder_layout/edit/LayoutClicks.h"

#include "builder_layout/window/LayoutDrawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "script/values/AttribLocation.h"

void DoLayoutClick(Point where, short) {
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
