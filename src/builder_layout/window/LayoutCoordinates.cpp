// The graphic layout's coordinates and scroll bars (see LayoutWindow.h):
// one horizontal step is a tenth of the layout area's width, one vertical
// step an eighth of its height.
#include <algorithm>

#include "builder_layout/window/LayoutDrawing.h"
#include "builder_layout/window/LayoutWindow.h"
#include "toolkit/dialogs/DialogItems.h"
#include "shell/startup/ShellGlobals.h"

// Converts between item positions in the layout and window coordinates, and keeps the two scroll
// bars in step with the scroll offsets. XPos and YPos place an item from the area's corner, the
// layout's base and the offsets; XInvPos and YInvPos go back. ResetLayoutScrollBars turns offsets
// into bar settings, while ReadScrollsAndRedrawLayout turns bar values into offsets and redraws.
// Code that scrolls therefore sets a bar first and then calls the latter. The globals defined here
// are shared with the drawing and window code.
DialogPtr graphic = nullptr;
PaletteInfo* p = nullptr;
ControlHandle vscroll = nullptr, hscroll = nullptr;
short layout_active = 0;
short layout_area_h = 42, layout_area_v = 0;
SInt32 layout_h_off = 0, layout_v_off = 0;
Rect trash_can_box{};
char experiment_name[50] = "";
short graphic_need_update = 0;

namespace {

// A scroll bar's maximum and value for one axis.
struct ScrollSetting {
  SInt32 maximum, value;
};
// Counts the whole pages beyond the first: a page of 400 and a total of 900 give 2 pages and a
// maximum of 20 for 10 steps, a total of 800 gives 10. The total includes the present offset, so
// the current view stays within reach.
ScrollSetting AxisSetting(SInt32 page, SInt32 steps, SInt32 base, SInt32 pmin, SInt32 off, SInt32 max) {
  if (page <= 0) return {0, 0};
  const SInt32 extra = std::max<SInt32>(0, base - pmin);
  const SInt32 total = std::max<SInt32>(page + off + extra, max - pmin);
  SInt32 pages = total / page;
  if (total % page == 0) pages--;
  const SInt32 num = (off + extra) * steps;
  // Rounded up because ReadScrollsAndRedrawLayout rounds its offset down: with a page of 403,
  // value 1 reads as offset 40, and 400 / 403 rounded down would put the bar back to 0.
  const SInt32 value = num >= 0 ? (num + page - 1) / page : num / page;
  return {pages * steps, value};
}

short Clamp16(SInt32 v) { return SaturateCoordinate(v); }

}  // namespace

Rect LayoutArea() {
  Rect area{};
  if (graphic) GetDItemRect(graphic, kLayoutAreaItem, &area);
  return area;
}

short XPos(LayoutItem* obj) {
  if (options.fixedTrashCan && obj && obj->index == trash_item) return trash_can_box.left;
  const SInt32 x = options.displayVert ? obj->position.v : obj->position.h;
  // Position 50 with the area at 42 and no base or offset lands at 102, the 10 being a margin;
  // XInvPos(102) gives 50 again.
  return Clamp16(x + layout_area_h - layout_h_base - layout_h_off + 10);
}

short YPos(LayoutItem* obj) {
  if (options.fixedTrashCan && obj && obj->index == trash_item) return trash_can_box.top;
  const SInt32 y = options.displayVert ? obj->position.h : obj->position.v;
  return Clamp16(y + layout_area_v - layout_v_base - layout_v_off + 10);
}

// With displayVert set the result belongs to position.v, as the axes are swapped on screen.
SInt32 XInvPos(SInt32 h) { return h + layout_h_base + layout_h_off - layout_area_h - 10; }
SInt32 YInvPos(SInt32 v) { return v + layout_v_base + layout_v_off - layout_area_v - 10; }

void ResetLayoutScrollBars() {
  if (!graphic || !hscroll || !vscroll) return;
  const Rect area = LayoutArea();
  const ScrollSetting h = AxisSetting(area.right - area.left, 10, layout_h_base, layout_h_pmin, layout_h_off,
                                      layout_h_max);
  const ScrollSetting v = AxisSetting(area.bottom - area.top, 8, layout_v_base, layout_v_pmin, layout_v_off,
                                      layout_v_max);
  // The maximum goes first, since a control limits its value to its range.
  SetControlMaximum(hscroll, Clamp16(h.maximum));
  SetControlValue(hscroll, Clamp16(h.value));
  SetControlMaximum(vscroll, Clamp16(v.maximum));
  SetControlValue(vscroll, Clamp16(v.value));
}

void ReadScrollsAndRedrawLayout() {
  if (!graphic || !hscroll || !vscroll) return;
  const Rect area = LayoutArea();
  const SInt32 w = area.right - area.left, hh = area.bottom - area.top;
  layout_h_off = GetControlValue(hscroll) * w / 10 - std::max<SInt32>(0, layout_h_base - layout_h_pmin);
  layout_v_off = GetControlValue(vscroll) * hh / 8 - std::max<SInt32>(0, layout_v_base - layout_v_pmin);
  PlotLayoutItems(-2);
}

void GraphicScrollToSelected() {
  if (!graphic || !layout || !hscroll || !vscroll) return;
  LayoutItem* chosen = nullptr;
  for (LayoutItem& item : layout->items)
    if (item.selected) {
      chosen = &item;
      break;
    }
  if (!chosen) return;
  const Rect area = LayoutArea();
  struct Axis {
    SInt32 c, m, page, steps;
    ControlHandle bar;
  };
  const bool vert = options.displayVert != 0;
  Axis axes[2] = {{vert ? chosen->position.v : chosen->position.h, layout_h_pmin, area.right - area.left, 10, hscroll},
                  {vert ? chosen->position.h : chosen->position.v, layout_v_pmin, area.bottom - area.top, 8, vscroll}};
  for (Axis& a : axes) {
    if (a.page <= 0) continue;
    // c - m + 10 is the corner's distance from the scroll origin: at 610 with a page of 400 and 10
    // steps, the value climbs from 0 to 6, where 400 + 240 reaches it.
    SInt32 value = GetControlValue(a.bar);
    while (value > 0 && a.c - a.m + 10 < value * a.page / a.steps) value--;
    while (value < GetControlMaximum(a.bar) && a.page + value * a.page / a.steps < a.c - a.m + 10) value++;
    SetControlValue(a.bar, Clamp16(value));
  }
  ReadScrollsAndRedrawLayout();
}

// Moves one step a call, so a drag scrolls on for as long as it keeps calling.
short ScrollForDragging(Point mouse) {
  if (!graphic || !hscroll || !vscroll) return 0;
  const Rect area = LayoutArea();
  short moved = 0;
  if (mouse.v > area.bottom) SetControlValue(vscroll, static_cast<short>(GetControlValue(vscroll) + 1)), moved = 1;
  if (mouse.v < area.top) SetControlValue(vscroll, static_cast<short>(GetControlValue(vscroll) - 1)), moved = 1;
  if (mouse.h > area.right) SetControlValue(hscroll, static_cast<short>(GetControlValue(hscroll) + 1)), moved = 1;
  if (mouse.h < area.left) SetControlValue(hscroll, static_cast<short>(GetControlValue(hscroll) - 1)), moved = 1;
  if (!moved) return 0;
  ReadScrollsAndRedrawLayout();
  return 1;
}
