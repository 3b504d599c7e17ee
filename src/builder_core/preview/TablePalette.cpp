// The factor-table palette: opening and closing it with the hierarchy
// window, its size kept in 'hpos' 129, drawing the table view of the
// path's table template, and the clicks that choose cells or switch sets.
#include "builder_core/preview/TablePalette.h"

#include <algorithm>
#include <string>

#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/preview/HierarchyWindow.h"
#include "builder_core/tree/TreeSupport.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/controls/Control.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace {

constexpr short kFactorTableItem = 6;
constexpr short kGrowBox = 16;

// Null while no palette is open; the functions below test this to tell whether there is a window
// to work on.
WindowPtr factor_table = nullptr;
// The path whose table is shown, borrowed from the opener: it must stay alive until another path
// replaces it or the palette is closed.
HierRec* table_for = nullptr;
WindowProcRec paletteProcs{};

short ScreenHeight() { return VelmarEnv.screen.bottom; }

// Shifts the window vertically, keeping its left edge and its place in the window order. A
// put-away palette is still an open window, parked one screen height lower: with a height of 768,
// a top of 100 becomes 868.
void MoveBy(WindowPtr wind, short dv) {
  Rect content{};
  GetWindowBounds(wind, kWindowContentRgn, &content);
  MoveWindow(wind, content.left, static_cast<short>(content.top + dv), false);
}

HierLink* TableLink() { return HierTableInPath(table_for); }

// The link's display data, made on first use and kept in the link.
Ptr TableData() {
  // Looked up afresh on each call, so a new path takes effect at once. The result is null without
  // a window or without a table in the path.
  HierLink* link = TableLink();
  if (!link || !factor_table) return nullptr;
  if (!link->tableData) link->tableData = builderWindowHooks.GetFactorTableData(factor_table, ftp_Table, link->ref);
  return static_cast<Ptr>(link->tableData);
}

// The table item fills the whole port, so this must run again after each size change, or drawing
// and hit tests would use the old rectangle.
void StretchTableItem(DialogPtr dial) {
  Rect item = dial->portRect;
  SetDItemRect(dial, ftp_Table, &item);
}

void DrawFactorTable(DialogPtr dial, int16_t) {
  PortSwitch scope(dial);
  Ptr data = TableData();
  builderWindowHooks.DrawFactorTableData(dial, data);
  HierLink* link = TableLink();
  if (!link) return;
  Rect place{};
  GetDItemRect(dial, ftp_Name, &place);
  const std::string name = tree::NameOf(link->ref);
  TextFont(4);
  TextSize(9);
  MoveTo(place.left, static_cast<short>(place.bottom - 3));
  DrawText(name.data(), 0, static_cast<short>(std::min<size_t>(name.size(), 255)));
  TextFont(0);
  TextSize(0);
}

// The close box only toggles the view; the window itself is taken down by RealCloseFactorTable.
short CloseFactorTable(WindowPtr) {
  ToggleFactorTableView();
  return 1;
}

void FactorTableBackground(WindowPtr wind) {
  if (builderWindowHooks.FactorTableDataBackground(wind, TableData()) > 0) {
    PortSwitch scope(wind);
    DrawGrowIcon(wind);
  }
}

// The table item covers the whole window, so the grow box and the two buttons must be tested
// before it.
short FactorTableEvent(WindowPtr wind, EventRecord* event) {
  if (event->what != mouseDown) return 1;
  DialogPtr dial = GetDialogFromWindow(wind);
  PortSwitch scope(wind);
  Point pt = event->where;
  GlobalToLocal(&pt);
  const Rect& port = wind->portRect;
  const Rect grow{static_cast<short>(port.bottom - kGrowBox), static_cast<short>(port.right - kGrowBox), port.bottom,
                  port.right};
  if (PtInRect(pt, &grow)) {
    const Rect limits{10, 10, 32767, 32767};
    // GrowWindow wants the global point, not the local `pt`. It returns 0 for no change, otherwise
    // height in the high word and width in the low: 0x006400C8 is 200 wide and 100 high.
    const int32_t size = GrowWindow(wind, event->where, &limits);
    if (size) {
      SizeWindow(wind, static_cast<short>(size & 0xFFFF), static_cast<short>(size >> 16), true);
      StretchTableItem(dial);
      InvalWindowRect(wind, &wind->portRect);
    }
    return 1;
  }
  for (short item : {ftp_Next, ftp_Previous}) {
    Rect box{};
    GetDItemRect(dial, item, &box);
    if (!PtInRect(pt, &box)) continue;
    auto control = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item));
    if (control && TrackControl(control, pt, nullptr))
      builderWindowHooks.ChangeTableDataSet(wind, TableData(), item == ftp_Next);
    // A press on a button ends here even if released outside it, so it never also counts as a
    // click in the table.
    return 1;
  }
  Rect table{};
  GetDItemRect(dial, ftp_Table, &table);
  if (PtInRect(pt, &table)) builderWindowHooks.ClickInTableData(wind, event, TableData());
  return 1;
}

void WindowsItem(bool enable, bool check) {
  MenuHandle menu = GetMenuHandle(kWindowsMenu);
  if (!menu) return;
  if (enable) EnableItem(menu, kFactorTableItem);
  else DisableItem(menu, kFactorTableItem);
  CheckItem(menu, kFactorTableItem, check);
}

}  // namespace

void OpenFactorTablePalette(HierRec* hrec, short hidden) {
  table_for = hrec;
  if (factor_table) {
    // A `hidden` palette was shifted down a screen height; it comes back up only if the user has
    // the view open, otherwise it stays parked.
    if (hidden && options.factorTableOpen) MoveBy(factor_table, static_cast<short>(-ScreenHeight()));
    TableData();
    InvalWindowRect(factor_table, &factor_table->portRect);
    return;
  }
  builderWindowHooks.PrepareToOpenGhost();
  DialogPtr dial = OpenADialog(kFactorTableDialogID, 0);
  if (!dial) return;
  factor_table = dial;
  builderWindowHooks.DoneOpeningGhost(dial, nullptr);
  short width = 0, height = 0;
  // The stored size must be applied before the table item is stretched to the port.
  if (GetHierarchyWindowSize(kFactorTablePosID, &width, &height)) SizeWindow(dial, width, height, false);
  StretchTableItem(dial);
  SetDItemProc(dial, ftp_Table, DrawFactorTable);
  if (!options.factorTableOpen) MoveBy(dial, ScreenHeight());
  paletteProcs = WindowProcRec{};
  paletteProcs.verify = 42;
  paletteProcs.CloseProc = CloseFactorTable;
  paletteProcs.EventProc = FactorTableEvent;
  paletteProcs.NeedTimeProc = FactorTableBackground;
  RegisterWindow(dial, &paletteProcs);
  // Needs `factor_table` and `table_for` set; it makes the display data before the window is
  // shown.
  TableData();
  SendBehind(dial, nullptr);
  ShowHide(dial, true);
}

void RealCloseFactorTable(short offScreen) {
  if (!factor_table) return;
  WindowPtr wind = factor_table;
  // Undoes the parking shift, once even when both conditions hold.
  if (!options.factorTableOpen || offScreen) MoveBy(wind, static_cast<short>(-ScreenHeight()));
  HideWindow(wind);
  PutHierarchyWindowSize(kFactorTablePosID, static_cast<short>(wind->portRect.right - wind->portRect.left),
                         static_cast<short>(wind->portRect.bottom - wind->portRect.top));
  DeregisterWindow(wind);
  builderWindowHooks.CloseGhostWindow(wind);
  // Cleared before the dialog is disposed of, so that TableData gives null from here on; `wind`
  // keeps the window for the last call.
  factor_table = nullptr;
  table_for = nullptr;
  CloseADialog(GetDialogFromWindow(wind), -1);
  WindowsItem(false, false);
}

// Leaves options.factorTableOpen alone, although opening and closing infer the parking shift from
// it; callers must keep the two in step.
void MoveFactorTablePalette(short dv) {
  if (factor_table) MoveBy(factor_table, dv);
}

WindowPtr FactorTablePalette() { return factor_table; }
