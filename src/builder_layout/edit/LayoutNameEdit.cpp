// Name editing in the graphic layout (minimal form, see the header).
#include "builder_layout/edit/LayoutNameEdit.h"

#include "builder_layout/tree/LayoutTree.h"

short in_name_edit = 0;
UInt32 in_name_click_time = 0;

void StartLayoutNameEdit() {
  in_name_edit = 0;
  if (!layout) return;
  for (LayoutItem& item : layout->items)
    if (item.selected == 1 && item.index != trash_item) {
      item.nameInEdit = 1;
      in_name_edit = 1;
      return;
    }
}

void EndLayoutNameEdit(short) {
  if (in_name_edit == 1 && layout)
    for (LayoutItem& item : layout->items) item.nameInEdit = 0;
  in_name_edit = 0;
}
