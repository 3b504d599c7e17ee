// Growing, zooming and the access pop-up, shared by both factor windows.
#include "builder_factors/factor/FactorWindowFrame.h"

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "platform/dialogs/Dialog.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "script/values/AttribLocation.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/WindowRedraw.h"

namespace factor_window {

// Both ways change the window's size first, then share the layout and redraw below. A grow that
// ends without a change returns early and leaves the items alone.
void GrowOrZoom(WindowPtr wind, short part, Point where, short minHeight, short minWidth,
                void (*relayout)(WindowPtr)) {
  PortSwitch port(wind);
  if (part == inZoomIn || part == inZoomOut) {
    EraseRect(&wind->portRect);
    ZoomWindow(wind, part, false);
  } else {
    Rect limits{minHeight, minWidth, 32767, 32767};
    // GrowWindow packs the new height in the high word and the width in the low one: 0x012C0190 is
    // 300 high and 400 wide.
    const int32_t size = GrowWindow(wind, where, &limits);
    if (!size) return;
    SizeWindow(wind, static_cast<int16_t>(size & 0xFFFF), static_cast<int16_t>(size >> 16), true);
  }
  // The redraw starts after the resize, so portRect already has the new size.
  BeginWindowRedraw(&wind->portRect, 0);
  relayout(wind);
  DrawDialog(GetDialogFromWindow(wind));
  EndWindowRedraw(0);
}

bool ChooseLevelAccess(WindowPtr wind, EntryRef* factor, short item, short* current) {
  MenuHandle menu = GetAccessTypeMenu();
  if (!menu) return false;
  // A pop-up menu must be in the menu list while it is tracked; -1 puts it there without a title
  // in the bar.
  InsertMenu(menu, -1);
  for (short i = 1; i <= CountMenuItems(menu); i++) CheckItem(menu, i, i == *current);
  const short choice = DoPullDownMenu(GetDialogFromWindow(wind), menu, item);
  DeleteMenu(GetMenuID(menu));
  // Zero means nothing was chosen. Picking the checked item again also leaves the script
  // untouched.
  if (choice <= 0 || choice == *current) return false;
  *current = choice;
  InvalDItem(GetDialogFromWindow(wind), item);
  if (EntryRef* levels = LocateOrCreateAttrib(factor, BuilderString(_str_LEVELS))) WriteAccessType(levels, choice);
  return true;
}

}  // namespace factor_window
