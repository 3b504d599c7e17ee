// The controls window "Positions Controls": its menus, the port and point
// lists with their rows and check columns, the buttons' enabling, and the
// selection that the lists and the area share.
#include "attributes/ports/ControlsWindow.h"

#include <algorithm>
#include <cstring>

#include "attributes/ports/PortDrawing.h"
#include "attributes/ports/PortEdits.h"
#include "attributes/ports/PortRead.h"
#include "attributes/ports/PortRegions.h"
#include "attributes/ports/PortWindows.h"
#include "attributes/ports/PositionsEditor.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/graphics/shapes/Region.h"
#include <string>
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ListClicks.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/CheckMarkTracking.h"
#include "toolkit/drawing/WindowRedraw.h"

// Runs a dialog holding a port list and a point list, and keeps three views of one selection in
// step: the `selected` flags on the linked boxes and points, the selected rows of the lists, and
// the drawing in the area. InitPositionMenus has to run first, as it builds the menus, the dialog
// and both lists; DeinitPositionMenus takes them down. DoControlsEvent turns a dialog hit into
// changes of the flags or of the current port or point. CorrectPortsAndPointsMenu goes the other
// way and brings rows and buttons in line with the flags. In point mode the point rows belong to
// the current port.
DialogPtr controls = nullptr;
ListDialogItemStruct portsLInfo{}, pointsLInfo{};
EntryRef* param_entry = nullptr;
char* in_Message = nullptr;
UInt32 lastClick = 0;
void* lastClickOn = nullptr;
short positionWindowsOpen = 0;
short cur_new_points = new_one_point;
MenuHandle horizModeMenu = nullptr, vertModeMenu = nullptr, horizAlignMenu = nullptr, vertAlignMenu = nullptr,
           newPointsMenu = nullptr;

namespace {

constexpr short kLabelFont = 3;
constexpr RGBColor kLineGrey{0xA000, 0xA000, 0xA000};

// Menus this run put into the menu list, so that a menu of the same ID
// another editor left there stays.
bool inserted[5] = {};

// Returns the new menu even when another menu already holds the ID in the menu list;
// `inserted[slot]` then stays false and DropMenu leaves that other entry alone. Returns null when
// the menu can't be made.
MenuHandle BuildMenu(short id, const char* const* items, int count, int slot) {
  Str255 empty{0};
  MenuHandle m = NewMenu(id, empty);
  if (!m) return nullptr;
  for (int i = 0; i < count; ++i) {
    Str255 text;
    StringToPString(items[i], text);
    // Appended as plain text, so characters that AppendMenu would read as commands show up as they
    // are.
    AppendMenuItemText(m, text);
  }
  inserted[slot] = GetMenuHandle(id) == nullptr;
  if (inserted[slot]) InsertMenu(m, hierMenu);
  return m;
}

void DropMenu(MenuHandle* m, short id, int slot) {
  if (!*m) return;
  // The entry leaves the menu list before the menu is disposed, or the list would keep a handle to
  // freed memory.
  if (inserted[slot]) DeleteMenu(id);
  DisposeMenu(*m);
  *m = nullptr;
  inserted[slot] = false;
}

short CountBoxes() {
  short n = 0;
  for (GBBox* b = boxes; b; b = b->next) ++n;
  return n;
}

// A port's row number is its place in the `boxes` chain, counted from 0; -1 means that the chain
// doesn't hold it. Reordering the chain therefore changes which row stands for which port.
short RowOfBox(GBBox* box) {
  short row = 0;
  for (GBBox* b = boxes; b; b = b->next, ++row)
    if (b == box) return row;
  return -1;
}

// LGetSelect searches forward from cell 0,0 and moves `c` to the first selected cell. A missing
// list and a list without a selection both give -1.
short SelectedRow(ListHandle list) {
  if (!list) return -1;
  Cell c{0, 0};
  return LGetSelect(true, &c, list) ? c.v : -1;
}

// A column item of the dialog moved onto the row of `rowRect`.
Rect ColumnOfRow(short item, const Rect* rowRect) {
  // Left and right come from the dialog item, top and bottom from the row, so moving the item in
  // the dialog also moves the column that is drawn and clicked.
  Rect col{};
  GetDItemRect(controls, item, &col);
  return Rect{rowRect->top, col.left, rowRect->bottom, col.right};
}

// The drawing both list definitions share.
void DrawRow(const Rect* lRect, const char* pname, bool bold, bool inverted, short display, short nameItem,
             short checkItem) {
  // The pen state doesn't include the foreground colour, which is why the colour is saved
  // separately further down.
  PenState pen;
  GetPenState(&pen);
  BeginWindowRedraw(lRect, 0);
  EraseRect(lRect);
  const Rect name = ColumnOfRow(nameItem, lRect);
  const Rect check = ColumnOfRow(checkItem, lRect);
  TextFace(bold ? bold : 0);
  const auto len = static_cast<unsigned char>(pname[0]);
  // `pname` is a Pascal string with its length in the first byte. A name wider than the column
  // less its 5 pixel indent is condensed: in a column from 10 to 110, that is a name over 95
  // pixels. The parameter `bold` hides the style constant, hence `::bold`.
  if (TextWidth(pname + 1, 0, len) > name.right - name.left - 5) TextFace(static_cast<StyleParameter>((bold ? ::bold : 0) | condense));
  MoveTo(static_cast<short>(name.left + 5), static_cast<short>(lRect->top + 12));
  DrawText(pname + 1, 0, len);
  TextFace(0);
  // The inversion comes before the grey lines and the check mark, so those keep their own look in
  // a selected row.
  if (inverted) InvertRect(lRect);
  RGBColor old;
  GetForeColor(&old);
  RGBForeColor(&kLineGrey);
  MoveTo(lRect->left, static_cast<short>(lRect->bottom - 1));
  LineTo(static_cast<short>(lRect->right - 1), static_cast<short>(lRect->bottom - 1));
  MoveTo(static_cast<short>(check.right - 1), lRect->top);
  LineTo(static_cast<short>(check.right - 1), static_cast<short>(lRect->bottom - 1));
  RGBForeColor(&old);
  // One pixel short at the right and bottom to spare the grey lines. In a row from 0 to 16 the
  // line lies at 15 and the mark's box ends there.
  Rect mark{check.top, check.left, static_cast<short>(check.bottom - 1), static_cast<short>(check.right - 1)};
  DrawPosCheckMark(&mark, display);
  EndWindowRedraw(1);
  SetPenState(&pen);
}

// Builds a one-column list inside the dialog item `item`, with the height of `rowItem` as row
// height and kListScrollStrip kept free at the right. Both items must exist in the dialog. Null is
// returned if the list can't be created, and `rec` is then left as it was.
ListHandle MakeList(short item, short rowItem, short rows, ListDefProcPtr proc, ListDialogItemStruct* rec) {
  Rect box{}, row{};
  GetDItemRect(controls, item, &box);
  GetDItemRect(controls, rowItem, &row);
  ListHandle list = CreateList(controls, &box, rows, 1, static_cast<short>(box.right - box.left - kListScrollStrip),
                               static_cast<short>(row.bottom - row.top), proc, 0);
  if (!list) return nullptr;
  InitListRecord(rec, list, nullptr);
  rec->moveable = 0;
  (**list).selFlags = lOnlyOne;
  LinkListInDialog(controls, item, list);
  return list;
}

// Rows start at the second node of the port's chain: the first node has no row, so row 0 is
// `points->next`. Without a port, or with a port that has no points, the list ends up empty.
void FillPointRows(GBBox* gbbox) {
  if (!pointsList) return;
  // Drawing is off while the size and the selection change, so the list doesn't paint
  // half-finished states.
  LSetDrawingMode(false, pointsList);
  short want = 0;
  if (gbbox && gbbox->points)
    for (GBPoint* p = gbbox->points->next; p; p = p->next) ++want;
  SetListSize(pointsList, want, 1);
  short row = 0;
  if (gbbox && gbbox->points)
    for (GBPoint* p = gbbox->points->next; p; p = p->next, ++row) LSetSelect(p->selected != 0, Cell{row, 0}, pointsList);
  LSetDrawingMode(true, pointsList);
}

void InvalItem(short item) { InvalDItem(controls, item); }

// The click's row when it lies in the row's part of the check column.
bool InCheckColumn(short checkItem, Point where, ListHandle list, Cell cell, Rect* mark) {
  Rect rowRect{};
  LRect(&rowRect, cell, list);
  const Rect check = ColumnOfRow(checkItem, &rowRect);
  *mark = Rect{check.top, check.left, static_cast<short>(check.bottom - 1), static_cast<short>(check.right - 1)};
  // `mark` is filled in even when the answer is false, so callers may use it only after a true
  // result.
  return PtInRect(where, &check);
}

// The tracker reads the mouse in the current port: the dialog's own.
bool TrackInDialog(DialogPtr dial, Rect* mark) {
  PortSwitch port(dial);
  const bool inside = ManualCheckMarkTracking(mark, mark);
  return inside;
}

}  // namespace

// Matches the number of rows to the `boxes` chain and copies the ports' flags to the rows. In
// point mode the row selection is left alone, because the flags then follow the current port.
void SyncPortRows() {
  if (!portsList) return;
  const short want = CountBoxes();
  if ((**portsList).dataBounds.bottom != want) SetListSize(portsList, want, 1);
  short row = 0;
  for (GBBox* b = boxes; b; b = b->next, ++row)
    if (!point_mode) LSetSelect(b->selected != 0, Cell{row, 0}, portsList);
}

// The menus are made before the dialog, so if the dialog fails to open they still exist and
// DeinitPositionMenus, even with a null dialog, has to drop them.
void InitPositionMenus(const char* title) {
  static const char* const kHoriz[] = {"None", "Center", "Left", "Right", "Percent"};
  static const char* const kVert[] = {"None", "Center", "Top", "Bottom", "Percent"};
  static const char* const kHAlign[] = {"Center", "Left", "Right"};
  static const char* const kVAlign[] = {"Center", "Top", "Bottom"};
  horizModeMenu = BuildMenu(kHorizModeMenuID, kHoriz, 5, 0);
  horizAlignMenu = BuildMenu(kHorizAlignMenuID, kHAlign, 3, 1);
  vertModeMenu = BuildMenu(kVertModeMenuID, kVert, 5, 2);
  vertAlignMenu = BuildMenu(kVertAlignMenuID, kVAlign, 3, 3);
  newPointsMenu = GetMenu(kNewPointsMenuID);
  inserted[4] = newPointsMenu && GetMenuHandle(kNewPointsMenuID) == nullptr;
  if (inserted[4]) InsertMenu(newPointsMenu, hierMenu);

  controls = OpenNamedDialog(kControlsDialogName, 0);
  if (!controls) return;
  const short width = static_cast<short>(controls->portRect.right - controls->portRect.left);
  const short height = static_cast<short>(controls->portRect.bottom - controls->portRect.top);
  (void)width;
  // Aims for the lower left corner of the screen, 6 pixels in. With a screen bottom of 480 and a
  // height of 200 the top becomes 274.
  short left = static_cast<short>(GBScreenRect.left + 6);
  short top = static_cast<short>(GBScreenRect.bottom - 6 - height);
  if (useColor) {
    Rect wanted{top, left, static_cast<short>(top + height), static_cast<short>(left + width)};
    const Rect desk = (**GetGrayRgn()).rgnBBox;
    Rect both{};
    SectRect(&wanted, &desk, &both);
    // The intersection equals the wanted rectangle just when the window lies wholly within the
    // desktop's bounds; otherwise the fixed position near the top left is used.
    if (std::memcmp(&both, &wanted, sizeof both) != 0) {
      left = 6;
      top = 46;
    }
  }
  MoveWindow(controls, left, top, false);
  SetDItemProc(controls, kPosFrame, DrawBordAndLine);
  if (title) {
    Str255 t;
    // A Str255 holds at most 255 characters, so a longer title is cut first.
    StringToPString(std::string(title).substr(0, 255), t);
    SetWTitle(controls, t);
  }
  portsList = MakeList(kPosPortList, kPosPortName, CountBoxes(), DefaultListProc, &portsLInfo);
  // Starts with no rows; SelectGBPoints fills it once a port is chosen.
  pointsList = MakeList(kPosPointList, kPosPointName, 0, DefaultPointListProc, &pointsLInfo);
  SetDItemProc(controls, kPosPortLabel, DrawPortPointLabels);
  SetDItemProc(controls, kPosPointLabel, DrawPortPointLabels);
  if (entry_locked) {
    EnableDItem(controls, kPosAddPort, 0);
    EnableDItem(controls, kPosAddPoints, 0);
  }
  // A locked attribute still lets ports and points be added: the enabling
  // below decides.
  EnableDItem(controls, kPosAddPort, point_mode ? 0 : 1);
  // Off until UpdateButtons, reached through CorrectPortsAndPointsMenu below, finds a selected
  // port row.
  EnableDItem(controls, kPosAddPoints, 0);
  ShowWindow(controls);
  CorrectPortsAndPointsMenu();
}

// Menus that were never built are skipped, so this also works after a failed start.
void DeinitPositionMenus(DialogPtr dial) {
  DropMenu(&horizModeMenu, kHorizModeMenuID, 0);
  DropMenu(&horizAlignMenu, kHorizAlignMenuID, 1);
  DropMenu(&vertModeMenu, kVertModeMenuID, 2);
  DropMenu(&vertAlignMenu, kVertAlignMenuID, 3);
  DropMenu(&newPointsMenu, kNewPointsMenuID, 4);
  // Each list is unlinked from the dialog and disposed before the dialog closes, so the dialog
  // holds no link to a freed list.
  for (ListHandle* l : {&portsList, &pointsList}) {
    if (!*l) continue;
    RemoveListLink(*l);
    LDispose(*l);
    *l = nullptr;
  }
  if (dial) CloseNamedDialog(dial, kControlsDialogName);
}

// Draws a rounded frame 3 pixels thick around the item. The rectangle grows by 4 first, which
// leaves a gap of 1 pixel between frame and item.
void DrawBordAndLine(DialogPtr dial, int16_t which) {
  Rect r{};
  GetDItemRect(dial, which, &r);
  InsetRect(&r, -4, -4);
  PenState pen;
  GetPenState(&pen);
  PenSize(3, 3);
  FrameRoundRect(&r, 16, 16);
  SetPenState(&pen);
}

void DrawPortPointLabels(DialogPtr dial, int16_t which) {
  Rect r{};
  GetDItemRect(dial, which, &r);
  // Font and size are read before they are changed, so that other text in the dialog keeps its
  // look.
  const short font = dial->txFont, size = dial->txSize;
  TextFont(kLabelFont);
  TextSize(9);
  MoveTo(static_cast<short>(r.left + 3), static_cast<short>(r.bottom - 2));
  DrawText("Display", 0, 7);
  TextFont(font);
  TextSize(size);
}

// Drawing and highlighting both repaint the whole row, since a mere inversion would also invert
// the check mark and the lines. Other messages need no work here.
void DefaultListProc(int16_t msg, Boolean select, Rect* r, Cell cell, int32_t, int16_t, ListHandle) {
  if (msg != lDrawMsg && msg != lHiliteMsg) return;
  GBBox* b = FindIthBox(cell.v);
  if (!b) {
    AssertFailure("Error", __LINE__, __FILE__);
    return;
  }
  // Bold marks the current port. In point mode a port row isn't shown inverted, even if the list
  // has it selected.
  DrawRow(r, b->name, b == curBox, select && !point_mode, b->display, kPosPortName, kPosPortCheck);
}

void DefaultPointListProc(int16_t msg, Boolean select, Rect* r, Cell cell, int32_t, int16_t, ListHandle) {
  if (msg != lDrawMsg && msg != lHiliteMsg) return;
  // The owner is taken from the selected row of the port list, so a port row must be selected
  // before point rows are drawn. SelectGBPoints keeps to that order.
  GBPoint* p = FindIthPoint(FindSelectedGBBox(portsList), cell.v);
  if (!p) {
    AssertFailure("Error", __LINE__, __FILE__);
    return;
  }
  DrawRow(r, p->name, point_mode && p == curPoint, select, p->display, kPosPointName, kPosPointCheck);
}

void UpdateButtons() {
  if (!controls) return;
  const bool port = SelectedRow(portsList) >= 0;
  const bool point = SelectedRow(pointsList) >= 0;
  EnableDItem(controls, kPosAddPoints, port ? 1 : 0);
  // Delete and Make Current need a selected point or, outside point mode, a selected port. In
  // point mode with a port row but no point row selected, both are off.
  const short on = !point && (point_mode || !port) ? 0 : 1;
  EnableDItem(controls, kPosDelete, on);
  EnableDItem(controls, kPosMakeCurrent, on);
}

// The counter goes up even when there is no window, so it counts calls and not repaints.
void CorrectPortsAndPointsMenu() {
  ++positions_test::ListUpdates();
  if (!controls) return;
  GBBox* port = nullptr;
  if (point_mode) {
    port = curBox;
  } else {
    // The first port in chain order that is selected, or has a selected point, supplies the point
    // rows; with none, `port` stays null and the selection is cleared.
    for (GBBox* b = boxes; b && !port; b = b->next)
      if (b->selected || PointOfBoxSelected(b, regMode)) port = b;
  }
  // The rows must match the chain before SelectGBPoints selects one by number, since a newly added
  // port has no row until then.
  SyncPortRows();
  PortSwitch scope(controls);
  BeginWindowRedraw(&controls->portRect, 0);
  SelectGBPoints(port, pointsList);
  UpdateButtons();
  DrawDialog(controls);
  EndWindowRedraw(1);
}

// Makes `gbbox` the port whose points are listed; null clears the whole selection, flags and rows
// alike. The flags of other ports are not cleared when a port is given: SelectTheBoxListItem does
// that itself.
void SelectGBPoints(GBBox* gbbox, ListHandle points) {
  // In point mode the list stays with the current port, so a request for another port, or for none
  // while a port is current, changes nothing.
  if (point_mode && gbbox != curBox) return;
  if (!controls) return;
  EnableDItem(controls, kPosAlignment, gbbox && gbbox != screenPort ? 1 : 0);
  if (!gbbox) {
    for (GBBox* b = boxes; b; b = b->next) {
      b->selected = 0;
      for (GBPoint* p = b->points; p; p = p->next) p->selected = 0;
    }
    if (portsList) {
      Cell c{0, 0};
      while (LGetSelect(true, &c, portsList)) LSetSelect(false, c, portsList);
    }
    if (points) SetListSize(points, 0, 1);
    curPoint = nullptr;
  } else {
    const short row = RowOfBox(gbbox);
    // The row is touched only if it isn't the selected one already, and a port outside the chain
    // has no row to select.
    if (FindSelectedGBBox(portsList) != gbbox && row >= 0) {
      DeselectExceptThisCell(Cell{row, 0}, portsList);
      LSetSelect(true, Cell{row, 0}, portsList);
    }
    gbbox->selected = 1;
    FillPointRows(gbbox);
  }
  UpdateDialogList(controls, kPosPointList);
}

// Goes by the list's selected row, while GetCurSelectedBox goes by the flags and falls back to the
// screen port.
GBBox* FindSelectedGBBox(ListHandle list) {
  const short row = SelectedRow(list);
  return row < 0 ? nullptr : FindIthBox(row);
}

GBBox* GetCurSelectedBox() {
  for (GBBox* b = boxes; b; b = b->next)
    if (b->selected) return b;
  return screenPort;
}

// Moves the `cur` flag along with `curBox`, so the two agree. Null leaves no current port, and
// redrawing is up to the caller.
void SelectGBBox(GBBox* newBox) {
  if (curBox) curBox->cur = 0;
  curBox = newBox;
  if (curBox) curBox->cur = 1;
}

void SelectGBPoint(GBPoint* newPoint) {
  if (curPoint) curPoint->cur = 0;
  curPoint = newPoint;
  if (curPoint) curPoint->cur = 1;
}

// Takes the port from the list row; without a selected row nothing changes. The list is redrawn
// because bold type moves to the new current port.
void SetToSelectedPort() {
  GBBox* b = FindSelectedGBBox(portsList);
  if (!b) return;
  SelectGBBox(b);
  DrawArea(1);
  UpdateDialogList(controls, kPosPortList);
}

void SetToSelectedPoint() {
  if (!curBox) return;
  const short row = SelectedRow(pointsList);
  // The row is counted in `curBox`, so the point list must be showing the current port.
  GBPoint* p = row < 0 ? nullptr : FindIthPoint(curBox, row);
  if (!p) return;
  SelectGBPoint(p);
  DrawArea(1);
  UpdateDialogList(controls, kPosPointList);
}

void SelectTheBoxListItem(short which, ListDialogItemStruct* linfo) {
  GBBox* box = FindIthBox(which);
  if (!box) return;
  SelectGBPoints(box, pointsList);
  // An opening hit is used up here; if the flag stayed set, the next selection would open a window
  // again.
  if (linfo && (linfo->hitFlag & kListHitOpened)) {
    OpenBoxWindow(box);
    linfo->hitFlag = 0;
    DrawArea(1);
  }
  // Makes the flags exclusive: every port but this one loses its selection.
  for (GBBox* b = boxes; b; b = b->next) b->selected = b == box;
}

void SelectThePointListItem(short which, ListDialogItemStruct* linfo) {
  GBBox* box = FindSelectedGBBox(portsList);
  GBPoint* hit = FindIthPoint(box, which);
  if (!hit) return;
  hit->selected = 1;
  if (linfo && (linfo->hitFlag & kListHitOpened)) {
    OpenPointWindow(hit);
    linfo->hitFlag = 0;
    DrawArea(1);
  }
  // Starts at the first node, so the point without a row is deselected too.
  for (GBPoint* p = box->points; p; p = p->next)
    if (p != hit) p->selected = 0;
}

void DoDisplayClick(GBBox* gbbox) {
  gbbox->display = gbbox->display ? 0 : 1;
  DrawArea(1);
}

void DoDisplayPointClick(GBPoint* point) {
  point->display = point->display ? 0 : 1;
  DrawArea(1);
}

// A click beside the rows clears the selection. A click on a row selects it, and if the mouse was
// also pressed and tracked in the check column, the port's display is switched first.
void DoClickInList(DialogPtr dial, short item, Point where, ListHandle list, ListDialogItemStruct* linfo) {
  const Cell cell = FindCellClicked(where, list);
  if (cell.v < 0) {
    SelectGBPoints(nullptr, pointsList);
    DrawArea(1);
    return;
  }
  Rect mark{};
  GBBox* b = FindIthBox(cell.v);
  if (b && InCheckColumn(kPosPortCheck, where, list, cell, &mark) && TrackInDialog(dial, &mark)) {
    DoDisplayClick(b);
    DrawPosCheckMark(&mark, b->display);
    SelectGBPoints(b, pointsList);
    InvalItem(kPosPointCheck);
  }
  SelectTheBoxListItem(cell.v, linfo);
  Rect r{};
  GetDItemRect(dial, item, &r);
  // InvalRect works on the current port, which must therefore be the dialog at this point.
  PortSwitch port(dial);
  InvalRect(&r);
  DrawArea(1);
}

void DoClickInPointsList(DialogPtr dial, short item, Point where, ListHandle list, ListDialogItemStruct* linfo) {
  GBBox* box = FindSelectedGBBox(portsList);
  const Cell cell = FindCellClicked(where, list);
  // A miss deselects the points but leaves the port selected, unlike a miss in the port list.
  if (cell.v < 0) {
    if (box)
      for (GBPoint* p = box->points; p; p = p->next) p->selected = 0;
    DrawArea(1);
    return;
  }
  Rect mark{};
  GBPoint* p = FindIthPoint(box, cell.v);
  if (p && InCheckColumn(kPosPointCheck, where, list, cell, &mark) && TrackInDialog(dial, &mark)) {
    DoDisplayPointClick(p);
    DrawPosCheckMark(&mark, p->display);
  }
  SelectThePointListItem(cell.v, linfo);
  Rect r{};
  GetDItemRect(dial, item, &r);
  PortSwitch port(dial);
  InvalRect(&r);
  DrawArea(1);
}

// Returns the item for OK, Cancel, both lists and Make Current, and 0 for other hits and for
// events that SuperKeyFilter doesn't take. OK and Cancel return at once without changing anything,
// so the caller has to act on them.
short DoControlsEvent(WindowPtr wind, EventRecord* event) {
  int16_t hit = 0;
  if (!SuperKeyFilter(wind, event, &hit) || hit <= 0) return 0;
  DialogPtr dial = GetDialogFromWindow(wind);
  Point local = event->where;
  {
    PortSwitch port(dial);
    // The event holds screen coordinates, while the lists and the columns are measured in the
    // dialog's own.
    GlobalToLocal(&local);
  }
  const bool click = event->what == mouseDown;
  const bool command = (event->modifiers & cmdKey) != 0;
  switch (hit) {
    case kPosOK:
    case kPosCancel:
      return hit;
    case kPosAddPort:
      DoAddPortDialog();
      break;
    case kPosAddPoints:
      DoAddPointsDialog(GetCurSelectedBox(), 0);
      break;
    case kPosDelete:
      // The active list decides what is deleted: 1 is passed when the point list is active, 0
      // otherwise.
      DeleteSelectedItems(GetActiveInDialog(dial) == kPosPointList ? 1 : 0);
      break;
    case kPosPortList:
      if (click) {
        DoClickInList(dial, hit, local, portsList, &portsLInfo);
        // Comes after the click is handled, because SetToSelectedPort reads the row that the click
        // selected.
        if (command) SetToSelectedPort();
      } else {
        // Without a mouse click the list has already moved its selection, so the flags are brought
        // after it.
        const short row = SelectedRow(portsList);
        if (row >= 0) SelectTheBoxListItem(row, &portsLInfo);
      }
      break;
    case kPosPointList:
      if (click) {
        DoClickInPointsList(dial, hit, local, pointsList, &pointsLInfo);
        if (command && point_mode) SetToSelectedPoint();
      } else {
        const short row = SelectedRow(pointsList);
        if (row >= 0) SelectThePointListItem(row, &pointsLInfo);
        UpdateDialogList(dial, kPosPointList);
        DrawArea(1);
      }
      break;
    case kPosMakeCurrent:
      if (point_mode) SetToSelectedPoint();
      else SetToSelectedPort();
      break;
    case kPosAlignment: {
      GBBox* b = GetCurSelectedBox();
      if (b && b->hotspot) OpenPointWindow(b->hotspot);
      break;
    }
    default:
      UpdateButtons();
      return 0;
  }
  UpdateButtons();
  return hit == kPosPortList || hit == kPosPointList || hit == kPosMakeCurrent ? hit : 0;
}

void CloseAllWindows(GBBox* list) {
  for (GBBox* b = list; b; b = b->next) {
    if (b->wind) CloseBoxWindow(b->wind);
    ClosePointWindows(b->points);
  }
}

void ClosePointWindows(GBPoint* points) {
  for (GBPoint* p = points; p; p = p->next)
    if (p->wind) ClosePointWindow(p->wind);
}

namespace positions_test {
// Hands out a reference to the one counter, so a caller can reset it as well as read it.
int& ListUpdates() {
  static int count = 0;
  return count;
}
}  // namespace positions_test
