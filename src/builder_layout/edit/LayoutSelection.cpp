// The layout's selection codes, counts and whole-tree selection (see
// LayoutClicks.h).
#include "builder_layout/edit/LayoutClicks.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "builder_layout/window/LayoutWindow.h"
#include "editor/live/ScriptEditorHooks.h"
#include "script/read/EntryRefs.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Keeps each item's selected value: 0 is off, 1 is on and -1 is a temporary mark. SelectObject
// changes one item by a code that can also ask for a redraw, and the tree selection calls it for
// each object the walk reaches. Counting walks the items and notes the first one met.
struct CountRec {
  short count;
  LayoutItem* first;
};

SInt32 CountOne(LayoutItem* obj, intptr_t data) {
  auto* rec = reinterpret_cast<CountRec*>(data);
  if (!rec->first) rec->first = obj;
  rec->count++;
  return 1;
}

// SelectObject clears the visit mark; inside a walk the mark is put back,
// so an object shared by two owners is not visited twice.
SInt32 SelectInWalk(LayoutItem* obj, intptr_t code) {
  SelectObject(obj, static_cast<short>(code));
  obj->flag = 1;
  return 1;
}

}  // namespace

void SelectObject(LayoutItem* obj, short select) {
  if (!obj) return;
  short code = select;
  // The code is taken apart from the top: 61 is 50 plus 10 plus 1, so it shows the entry, redraws
  // the icon and selects.
  const bool showEntry = code >= 50;
  if (showEntry) code = static_cast<short>(code - 50);
  short redraw = 0;
  if (code >= 20) {
    code = static_cast<short>(code - 20);
    redraw = 2;
  } else if (code >= 10) {
    code = static_cast<short>(code - 10);
    redraw = 1;
  }
  switch (code) {
    case 0:
    case 1: obj->selected = code; break;
    case 2: obj->selected = static_cast<short>(obj->selected == 0 ? 1 : 0); break;
    // Marking and unmarking never touch an item whose value is 1.
    case 3:
      if (obj->selected == 0) obj->selected = -1;
      break;
    case 4:
      if (obj->selected == -1) obj->selected = 0;
      break;
    default: break;
  }
  obj->flag = 0;
  if (redraw == 2) {
    // If the icon cannot be plotted, the layout scrolls to the selection instead.
    if (!PlotOneIcon(obj, 1)) GraphicScrollToSelected();
  } else if (redraw == 1) {
    PlotOneIcon(obj, 1);
  }
  if (showEntry && options.interactiveScroll && obj->index != trash_item && obj->ref && ValidRef(obj->ref))
    SECorrectEntry(obj->ref->entry);
}

short CountSelected(LayoutItem** in_obj, short trashToo) {
  CountRec rec{0, nullptr};
  ForAll(CountOne, reinterpret_cast<intptr_t>(&rec), 1, trashToo, 0);
  if (in_obj) *in_obj = rec.first;
  return rec.count;
}

void SelectAllObjects(short select, short trashToo) {
  if (!layout) return;
  for (LayoutItem& item : layout->items)
    if (trashToo || item.index != trash_item) item.selected = select;
  PlotLayoutItems(-2);
}

void SelectOwnedBySelected(LayoutItem* obj) {
  if (!layout || !obj) return;
  // Code 11 selects and redraws each object as the walk reaches it.
  ForAllInObjTree(1, obj, SelectInWalk, 11, -2, 0);
}
