// 'MENU' resources: a menu read from the input, measured, put in the bar
// and drawn there, and pulled down as a pop-up menu with the mouse dragged
// over its items, so that every item is drawn.
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/time/Clock.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseDesktop();
  if (MenuHandle direct = NewMenuFromResourceData(data, static_cast<Size>(size))) DisposeMenu(direct);

  fuzz::OpenedResources file({{'MENU', 128, data, size}});
  if (!file.IsOpen()) return 0;
  MenuHandle m = GetMenu(128);
  if (!m) return 0;
  CalcMenuSize(m);
  const SInt16 count = CountMenuItems(m);
  for (SInt16 i = 0; i <= count + 1 && i < 64; ++i) {
    Str255 text;
    GetMenuItemText(m, i, text);
    SInt16 mark = 0;
    GetItemMark(m, i, &mark);
    (void)IsMenuItemEnabled(m, i);
  }
  InsertMenu(m, 0);
  DrawMenuBar();
  (void)MenuKey('Q');

  // Pressed at the first item and dragged down the panel.
  {
    InputDriver input;
    const SInt16 top = 30, left = 40;
    UInt32 t = TickCount() + 1;
    input.MouseDown(Point{top + 4, left + 8}, 0, 0);
    for (int k = 1; k <= 6; ++k) input.MoveMouse(Point{static_cast<int16_t>(top + 4 + 16 * k), left + 8}, t += 2);
    input.MouseUp(Point{top + 100, left + 8}, t + 2);
    (void)PopUpMenuSelect(m, top, left, 1);
    FlushEvents(everyEvent, 0);
  }
  ClearMenuBar();
  DisposeMenu(m);
  return 0;
}
