// The factor window's lists: the three list definitions, keeping the
// matrix in step with the levels and attributes lists, the matrix click,
// the column-width drag, the in-place weight edit and the layout.
#include "builder_factors/factor/FactorWindowLists.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/factor/FactorEditing.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/system/Beep.h"
#include "foundations/messages/Messages.h"
#include "shell/startup/ShellGlobals.h"
#include "platform/menus/MenuBar.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/ListClicks.h"
#include "toolkit/drawing/DrawingHelpers.h"
#include "toolkit/drawing/FittedStrings.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/WindowRedraw.h"

// While this is nonzero SetValuesListSelect returns at once, so changes in the other two lists
// neither select nor scroll matrix cells through it.
short dontUpdateValuesList = 0;
// Tick count of the last matrix click, or 0 when the next click cannot complete a double click.
SInt32 lastValueClick = 0;

namespace factor_window {

// Rows and columns count from 0, so the bounds' bottom and right edges are the counts; a null list
// counts as empty.
short RowCount(ListHandle list) { return list ? (**list).dataBounds.bottom : 0; }
short ColumnCount(ListHandle list) { return list ? (**list).dataBounds.right : 0; }

// LGetSelect with true searches onward from `c` and leaves the found cell in it. The result is -1
// when nothing is selected or there is no list.
short FirstSelectedRow(FactorWindowData* data) {
  if (!data || !data->levels) return -1;
  Cell c{0, 0};
  return LGetSelect(true, &c, data->levels) ? c.v : -1;
}

short SelectedColumn(FactorWindowData* data) {
  if (!data || !data->attribs) return -1;
  Cell c{0, 0};
  return LGetSelect(true, &c, data->attribs) ? c.h : -1;
}

// LGetSelect with false tests just the given cell, so each row is asked in turn. Null data gives
// 0.
short SelectedRowCount(FactorWindowData* data) {
  short n = 0;
  for (short r = 0; data && r < RowCount(data->levels); r++) {
    Cell c{r, 0};
    if (LGetSelect(false, &c, data->levels)) n++;
  }
  return n;
}

// Copies the bytes out of the list's relocatable block, so the result stays valid when the list
// later changes. A missing list or an empty cell gives an empty string.
std::string CellBytes(ListHandle list, Cell cell) {
  int32_t offset = -1;
  int16_t len = 0;
  if (!list) return "";
  LGetCellDataLocation(&offset, &len, cell, list);
  if (offset < 0 || len <= 0) return "";
  return std::string(*(**list).cells + offset, static_cast<size_t>(len));
}

// A level cell reads name, backslash, weight. The last backslash divides it, so a name may hold
// one itself: a\b\3 has the weight 3 and the name a\b. Without a backslash the weight is 1.
std::string WeightPart(const std::string& cell) {
  const size_t slash = cell.rfind('\\');
  return slash == std::string::npos ? "1" : cell.substr(slash + 1);
}

std::string NamePart(const std::string& cell) {
  const size_t slash = cell.rfind('\\');
  return slash == std::string::npos ? cell : cell.substr(0, slash);
}

}  // namespace factor_window

namespace {

using namespace factor_window;

// A list procedure receives just its list, so the window is found through the port the list draws
// in.
FactorWindowData* DataOfList(ListHandle list) {
  return list ? GetFactorWindowData(reinterpret_cast<WindowPtr>(GetListPort(list))) : nullptr;
}

DialogPtr Dial(WindowPtr wind) { return GetDialogFromWindow(wind); }

Rect ItemRect(DialogPtr dial, short item) {
  Rect box{};
  GetDItemRect(dial, item, &box);
  return box;
}

void DrawPascal(const std::string& text) {
  Str255 p;
  StringToPString(text, p);
  DrawString(p);
}

void DrawFitted(const std::string& text, short width) {
  Str255 p;
  StringToPString(text, p);
  DrawWideString(p, width, 1);
}

// Where the column marks stand: the right edge of the first column, then
// one column width apart.
struct MarkStrip {
  Rect box;
  short first;  // right edge of column 0 as scrolled
  short step;
  short columns;
  short firstLeft;  // left edge of column 0
};

// Without an attributes list the column count stays 0, and loops over the marks do nothing.
MarkStrip Marks(FactorWindowData* d) {
  MarkStrip m{};
  m.box = ItemRect(Dial(d->wind), fw_ColumnMarks);
  m.box.bottom = static_cast<short>(m.box.bottom - 2);
  if (!d->attribs) return m;
  Rect cell{};
  // LRect gives the cell where it now stands in the window, so the marks follow horizontal
  // scrolling.
  LRect(&cell, Cell{0, 0}, d->attribs);
  Point size{};
  GetListCellSize(d->attribs, &size);
  m.first = cell.right;
  m.firstLeft = cell.left;
  m.step = size.h;
  m.columns = ColumnCount(d->attribs);
  return m;
}

// Draws a small triangle pointing down with its tip at (x, b), 7 pixels wide at the top; the last
// three lines fill its inside.
void DrawMark(short x, short b) {
  MoveTo(x, b);
  LineTo(static_cast<short>(x + 3), static_cast<short>(b - 3));
  LineTo(static_cast<short>(x - 3), static_cast<short>(b - 3));
  LineTo(x, b);
  LineTo(static_cast<short>(x + 2), static_cast<short>(b - 2));
  LineTo(static_cast<short>(x - 2), static_cast<short>(b - 2));
  LineTo(x, static_cast<short>(b - 1));
}

}  // namespace

// Draws one level and keeps the matrix in step. A highlight message repaints the whole row too, so
// selecting and deselecting both start from an erased cell.
void LevelsListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset, int16_t lDataLen,
                    ListHandle lHandle) {
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  FactorWindowData* d = DataOfList(lHandle);
  if (lDataLen <= 0) return;
  std::string cell(*(**lHandle).cells + lDataOffset, static_cast<size_t>(std::min<int16_t>(lDataLen, 49)));
  Rect row = *lRect;
  row.bottom = static_cast<short>(row.top + kFactorRowHeight);
  EraseRect(&row);
  TextFont(3);
  TextSize(9);
  const bool entries = d && d->noncompact;
  if (entries) {
    Rect box{};
    box.top = static_cast<short>(row.top + (kFactorRowHeight - 16) / 2);
    box.bottom = static_cast<short>(box.top + 16);
    box.left = static_cast<short>(row.left + 3);
    box.right = static_cast<short>(box.left + 16);
    PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | kLevelKindIcon, &box);
  }
  // Levels that are entries have a 16-pixel icon at 3, so their name starts at 21 instead of 3.
  // The weight starts at 115 either way, which is the place CheckForFactorPortEdit covers with its
  // field.
  MoveTo(static_cast<short>(row.left + (entries ? 21 : 3)), static_cast<short>(row.bottom - 4));
  DrawFitted(NamePart(cell), 90);
  MoveTo(static_cast<short>(row.left + 115), static_cast<short>(row.bottom - 4));
  DrawPascal(WeightPart(cell));
  if (lSelect) SelectBox(&row);
  TextFont(0);
  TextSize(12);
  if (!d || !d->values) return;
  const short col = SelectedColumn(d);
  // A highlight passes the row's new state on to the matrix cell in the selected column. In other
  // cases -1 selects nothing but still scrolls the matrix, so rows drawn while the levels scroll
  // bring it along.
  if (lMessage == lHiliteMsg && col >= 0) SetValuesListSelect(d, lSelect ? 1 : 0, Cell{lCell.v, col});
  else SetValuesListSelect(d, -1, Cell{0, 0});
}

// A cell starts with six bytes of its own: byte 0 indexes the attribute's types, byte 1 tells by
// its sign whether the prompt is shown, and the name starts at byte 6. Shorter cells are not
// drawn.
void factor_window::AttribsListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset,
                                    int16_t lDataLen, ListHandle lHandle) {
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  FactorWindowData* d = DataOfList(lHandle);
  if (lDataLen < 6) return;
  std::string cell(*(**lHandle).cells + lDataOffset, static_cast<size_t>(std::min<int16_t>(lDataLen, 49 + 6)));
  // The bytes are read as signed so that a negative value can mean there is no icon or prompt to
  // draw.
  const signed char type = static_cast<signed char>(cell[0]);
  const signed char tattrib = static_cast<signed char>(cell[1]);
  EraseRect(lRect);
  TextFont(3);
  TextSize(9);
  const AttribItemDef* def = d && d->adef && lCell.h < d->acount ? &d->adef[lCell.h] : nullptr;
  short right = static_cast<short>(lRect->left + 3);
  if (type >= 0 && def && def->types) {
    Rect box{};
    // In a cell 36 high the icon runs from 11 to 27 below the top, beside the prompt's baseline at
    // 32; the name's baseline is above them at 14.
    box.top = static_cast<short>(lRect->top + (lRect->bottom - lRect->top) / 4 + 10 - 8);
    box.bottom = static_cast<short>(box.top + 16);
    box.left = static_cast<short>(lRect->left + 3);
    box.right = static_cast<short>(box.left + 16);
    PlotSmallIcon(def->types[type].iconID, &box);
    right = box.right;
  }
  if (tattrib >= 0 && def && def->desc) {
    MoveTo(static_cast<short>(right + 4), static_cast<short>(lRect->bottom - 4));
    const char* prompt = def->desc->prompt;
    // The width leaves 4 pixels free at the right. In a column from 0 to 132 the icon ends at 19,
    // the prompt starts at 23 and may reach 128.
    DrawFitted(std::string(prompt + 1, static_cast<unsigned char>(prompt[0])),
               static_cast<short>(lRect->right - right - 8));
  }
  MoveTo(static_cast<short>(lRect->left + 3), static_cast<short>(lRect->bottom - 22));
  TextFace(bold);
  DrawFitted(cell.substr(6), static_cast<short>(lRect->right - lRect->left - 6));
  TextFace(0);
  if (lSelect) SelectBox(lRect);
  TextFont(0);
  TextSize(12);
  if (!d || !d->values) return;
  if (lMessage == lHiliteMsg) {
    // Several levels can be selected at once, so the column's new state goes to the matrix cell of
    // each selected row.
    for (short r = 0; r < RowCount(d->levels); r++) {
      Cell c{r, 0};
      if (LGetSelect(false, &c, d->levels)) SetValuesListSelect(d, lSelect ? 1 : 0, Cell{r, lCell.h});
    }
  } else {
    SetValuesListSelect(d, -1, Cell{0, 0});
  }
}

// Draws one value. Unlike the other two list procedures it passes nothing on, so selecting matrix
// cells from those does not loop back.
void ValueListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell, int32_t lDataOffset, int16_t lDataLen,
                   ListHandle lHandle) {
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  if (lDataLen <= 0) return;
  // The first byte is the status and is skipped. A cell holding just that byte gives an empty text
  // and shows as undefined.
  const std::string text(*(**lHandle).cells + lDataOffset + 1,
                         static_cast<size_t>(std::min<int16_t>(lDataLen - 1, 255)));
  Rect row = *lRect;
  row.bottom = static_cast<short>(row.top + kFactorRowHeight);
  EraseRect(&row);
  TextSize(9);
  MoveTo(static_cast<short>(row.left + 5), static_cast<short>(row.bottom - 4));
  if (!text.empty()) {
    TextFont(4);
    const short width = static_cast<short>(row.right - row.left - 10);
    // The margins take 10 pixels, so a column 10 wide or narrower has no room for text and gets a
    // single ellipsis character.
    if (width < 1) DrawPascal("\xC9");
    else DrawFitted(text, width);
  } else {
    TextFont(3);
    TextFace(italic);
    DrawPascal(BuilderString(_pstr_UNDEFINED));
    TextFace(0);
  }
  // Inverting is right for repeated messages because the row was erased above; inverting twice
  // would otherwise undo the highlight.
  if (lSelect) InvertRect(&row);
  TextFont(0);
  TextSize(12);
}

// Sets the matrix cell's selection, on for a positive `select` and off for 0, then aligns the
// scroll position. A negative `select` leaves the selection and just aligns.
void SetValuesListSelect(FactorWindowData* data, short select, Cell cell) {
  if (dontUpdateValuesList || !data || !data->values) return;
  RgnHandle saved = NewRgn();
  GetClip(saved);
  // The list procedures call this while drawing is clipped to their own cell. The clip is opened
  // to the whole window so the matrix can draw, and put back afterwards for the calling list.
  ClipRect(&data->wind->portRect);
  if (select >= 0) LSetSelect(select ? true : false, cell, data->values);
  ScrollValuesList(data);
  SetClip(saved);
  DisposeRgn(saved);
}

// Takes the top row from the levels list and the left column from the attributes list. When the
// matrix already stands there it returns early, so the frequent calls from the list procedures
// cost little.
void ScrollValuesList(FactorWindowData* data) {
  if (!data || !data->values) return;
  const Cell at = TopLeftCell(data->values);
  const short top = data->levels ? TopLeftCell(data->levels).v : 0;
  const short left = data->attribs ? TopLeftCell(data->attribs).h : 0;
  if (at.v == top && at.h == left) return;
  // LScroll takes distances, columns first: from row 0, column 0 to row 5, column 2 it is called
  // with 2 and 5.
  LScroll(static_cast<int16_t>(left - at.h), static_cast<int16_t>(top - at.v), data->values);
  const short row = FirstSelectedRow(data), col = SelectedColumn(data);
  if (row >= 0 && col >= 0 && data->active) LSetSelect(true, Cell{row, col}, data->values);
  // The marks are placed from the scrolled columns, so they move whenever the matrix does.
  if (!data->single) DrawColumnMarks(GetDialogFromWindow(data->wind), fw_ColumnMarks);
}

// The matrix does not handle the click itself. It is turned into a click in the levels list and
// one in the attributes list, whose procedures then select the matching matrix cells. Returns 1
// when a double click opened the value through DoSelectedValue, otherwise 0.
short DoMatrixClick(FactorWindowData* data, Point where, EventModifiers modifiers) {
  if (!data) return 0;
  DialogPtr dial = Dial(data->wind);
  if (GetActiveInDialog(dial) != fw_MatrixFocus) SetActiveInDialog(dial, fw_MatrixFocus);
  const Rect levels = ItemRect(dial, fw_Levels), matrix = ItemRect(dial, fw_Matrix);
  const Rect attribs = ItemRect(dial, fw_Attribs);
  Boolean rowWas = false, colWas = false;
  Cell row = kNoCellClicked, col = kNoCellClicked;
  if (data->levels) {
    // Keeps the click's distance from the matrix's top but measures it from the top of the levels
    // list, and places it 2 pixels inside that list's left edge.
    Point at{static_cast<short>(where.v + (levels.top - matrix.top)), static_cast<short>(levels.left + 2)};
    row = ApplyListClick(data->levels, at, modifiers, &rowWas, nullptr);
  }
  if (data->attribs && !data->single) {
    Point at{static_cast<short>(attribs.top + 2), static_cast<short>(where.h + (attribs.left - matrix.left))};
    // The modifier keys go to the rows alone; the column click gets 0, so it acts as a plain
    // click.
    col = ApplyListClick(data->attribs, at, 0, &colWas, nullptr);
  } else if (data->attribs) {
    // A single field has one column, which counts as hit and as selected already.
    col = Cell{0, 0};
    colWas = true;
  }
  const SInt32 now = static_cast<SInt32>(TickCount());
  const bool doubled = lastValueClick && now - lastValueClick <= static_cast<SInt32>(GetDblTime());
  // A double click counts when both lists report their flag and exactly one level is selected, so
  // there is one value to open.
  if (!data->fileSing && row.v >= 0 && col.h >= 0 && rowWas && colWas && doubled && SelectedRowCount(data) == 1) {
    // Clearing the time makes a quick third click start over instead of opening the value again.
    lastValueClick = 0;
    DoSelectedValue(data->wind);
    return 1;
  }
  if (!data->fileSing) lastValueClick = now;
  return 0;
}

// Draws a mark at each column's right edge inside the strip. With the strip from 100 to 500, a
// first edge at 40 and columns 132 wide, 40 is skipped, 172, 304 and 436 are drawn, and 568 ends
// the loop.
void DrawColumnMarks(DialogPtr dial, int16_t) {
  FactorWindowData* d = GetFactorWindowData(dial);
  if (!d || d->single || !d->attribs) return;
  const MarkStrip m = Marks(d);
  Rect clear = ItemRect(dial, fw_ColumnMarks);
  EraseRect(&clear);
  short x = m.first;
  for (short i = 0; i < m.columns && x < m.box.right; i++, x = static_cast<short>(x + m.step))
    if (x > m.box.left) DrawMark(x, m.box.bottom);
}

// Dragging a mark changes the width shared by all columns, in the attributes list and the matrix
// alike. The lists and marks are then redrawn together.
void ClickInColumnMarks(WindowPtr wind, Point where) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || d->single || !d->attribs) return;
  DialogPtr dial = Dial(wind);
  PortSwitch port(wind);
  const MarkStrip m = Marks(d);
  short n = m.firstLeft >= m.box.left && m.firstLeft < m.box.right ? 1 : 0;
  short x = m.first;
  for (short i = 0; i < m.columns && x < m.box.right; i++, x = static_cast<short>(x + m.step)) {
    if (x <= m.box.left) continue;
    // The mark can be caught up to 2 pixels to either side of its tip.
    if (where.h > x - 3 && where.h < x + 3) {
      // The platform drags in global coordinates.
      auto global = [](Rect r) {
        // A Rect is laid out as two Points, top left and bottom right, so each corner can be
        // converted in place.
        LocalToGlobal(reinterpret_cast<Point*>(&r.top));
        LocalToGlobal(reinterpret_cast<Point*>(&r.bottom));
        return r;
      };
      Rect markBox{static_cast<short>(m.box.bottom - 3), static_cast<short>(x - 3), m.box.bottom,
                   static_cast<short>(x + 4)};
      markBox = global(markBox);
      RgnHandle rgn = NewRgn();
      RectRgn(rgn, &markBox);
      const Rect limit = global(ItemRect(dial, fw_ColumnMarks));
      Rect slop = limit;
      InsetRect(&slop, -20, -20);
      Point start = where;
      LocalToGlobal(&start);
      const int32_t moved = DragGrayRgn(rgn, start, &limit, &slop, hAxisOnly, nullptr);
      DisposeRgn(rgn);
      // DragGrayRgn returns this value when the mouse is released outside the slop area; the
      // widths then stay as they are.
      if (static_cast<uint32_t>(moved) == 0x80008000u) return;
      const short dh = static_cast<short>(moved & 0xFFFF);
      // The drag is shared among the columns up to the mark, so the mark ends near the mouse. With
      // column 0 at the left edge, moving the third mark by 30 gives each column 10 more, 132
      // becoming 142; remainders are dropped.
      const short change = static_cast<short>(dh / (n ? n : 1));
      const short width = static_cast<short>(m.step + change);
      if (change == 0 || width <= 0) return;
      // Both lists must get the same width or the values would no longer stand under their
      // attributes. The row heights stay fixed.
      LCellSize(Point{kAttribCellHeight, width}, d->attribs);
      if (d->values) LCellSize(Point{kFactorRowHeight, width}, d->values);
      BeginWindowRedraw(&wind->portRect, 0);
      DrawDialog(dial);
      EndWindowRedraw(0);
      return;
    }
    n++;
  }
}

// Opens the weight field over a level's row. `levels` takes the row from the levels list,
// otherwise it comes from the matrix selection. `event` is read just when `checkClick` is set, and
// then the click must lie in the weight column of an existing row.
void CheckForFactorPortEdit(WindowPtr wind, FactorWindowData* data, EventRecord* event, short checkClick,
                            short levels) {
  if (!data || !data->levels) return;
  if (checkClick && LLastClick(data->levels).v < 0) return;
  short row = -1;
  if (levels) {
    row = FirstSelectedRow(data);
  } else if (data->values) {
    Cell c{0, 0};
    if (LGetSelect(true, &c, data->values)) row = c.v;
  }
  if (row < 0) return;
  DialogPtr dial = Dial(wind);
  PortSwitch port(wind);
  const Rect item = ItemRect(dial, fw_Levels);
  // The field starts 4 pixels before the weight text, which LevelsListProc draws at 115.
  const short left = static_cast<short>(item.left + 111);
  if (checkClick) {
    Point where = event->where;
    GlobalToLocal(&where);
    Rect view{};
    GetListViewBounds(data->levels, &view);
    // The last 16 pixels of the list's view do not open the field.
    if (where.h <= left || where.h >= view.right - 16) return;
  }
  Rect cell{};
  LRect(&cell, Cell{row, 0}, data->levels);
  data->portEdit = static_cast<char>(row + 1);
  data->weightRow = row;
  Rect edit{static_cast<short>(cell.top + 1), left, static_cast<short>(cell.bottom - 1),
            static_cast<short>(cell.right - 2)};
  // The frame surrounds the field by 2 pixels. Both items are moved before the dialog is drawn,
  // since DrawFactorStuff takes the frame's place from its item.
  Rect frame = edit;
  InsetRect(&frame, -2, -2);
  SetDItemRect(dial, fw_Weight, &edit);
  SetDItemRect(dial, fw_WeightFrame, &frame);
  EraseRect(&frame);
  const std::string weight = WeightPart(CellBytes(data->levels, Cell{row, 0}));
  Str255 p;
  StringToPString(weight, p);
  SetDItemText(dial, fw_Weight, p);
  EnableDItem(dial, fw_Weight, 1);
  SetActiveInDialog(dial, fw_Weight);
  FrameRect(&frame);
  DrawDialog(dial);
}

// Closes the weight field; with `acceptInput` the typed text becomes the level's weight. It
// returns at once when no field is open, so it may be called without checking.
void EndFactorPortEdit(WindowPtr wind, short acceptInput) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || !d->portEdit) return;
  DialogPtr dial = Dial(wind);
  std::string typed;
  // The text is read before the field is hidden and the focus moves on.
  if (acceptInput) {
    Str255 p;
    GetDItemText(dial, fw_Weight, p);
    typed.assign(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  const short row = static_cast<short>(d->portEdit - 1);
  d->portEdit = 0;
  d->weightRow = -1;
  PortSwitch port(wind);
  Rect area = ItemRect(dial, fw_Levels);
  // The frame reaches 2 pixels beyond the field, so the area is widened to erase it even at the
  // list's edge.
  InsetRect(&area, -4, -4);
  BeginWindowRedraw(&area, 0);
  VisDItem(dial, fw_Weight, 0);
  VisDItem(dial, fw_WeightFrame, 0);
  SetActiveInDialog(dial, fw_Levels);
  DrawDialog(dial);
  EndWindowRedraw(0);
  if (!acceptInput || row >= RowCount(d->levels)) return;
  // The name is kept and the part after its last backslash replaced: low\1 with 5 typed becomes
  // low\5.
  const std::string cell = NamePart(CellBytes(d->levels, Cell{row, 0})) + "\\" + typed;
  // The cell is set first because WriteLevelWeights reads the weights back from the list.
  LSetCell(cell.data(), static_cast<int16_t>(cell.size()), Cell{row, 0}, d->levels);
  StartScriptUndoable(dial, "Weights");
  WriteLevelWeights(wind);
  EndScriptUndoable();
}

// Copies the weights from the list into the script, creating the levels and weights attributes
// when they are missing. Weights that already match are left alone.
void WriteLevelWeights(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || !d->levels) return;
  EntryRef* levels = LocateOrCreateAttrib(d->ref, BuilderString(_str_LEVELS));
  EntryRef* weights = levels ? LocateOrCreateAttrib(levels, BuilderString(_str_WEIGHTS)) : nullptr;
  if (!weights) return;
  const short rows = RowCount(d->levels);
  for (short i = 0; i < rows; i++) {
    std::string w = WeightPart(CellBytes(d->levels, Cell{i, 0}));
    // The script is asked for a weight just when it has one at this place; a null result leads to
    // the weight being written.
    const char* now = i < CountTokens(weights) ? GetATokWithInfoAndVersions(weights, i, nullptr, nullptr) : nullptr;
    if (now && w == now) continue;
    SetOrAddATok(weights, i, w.data());
  }
  // Levels past the lists' row limit keep their weights.
  const SInt32 keep = std::max<SInt32>(rows, d->levelCount);
  // Drops weights left over from removed levels: with 3 levels and 5 weights the last 2 go.
  if (CountTokens(weights) > keep) KillAllToksAfter(weights, static_cast<SInt16>(keep), 0);
}

// Moves the items by the change in size since the last layout, then fits the lists to them. The
// lists take their sizes from the items, so each item must be moved before its list is sized.
void ResizeFactorWindow(WindowPtr wind, short force) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return;
  DialogPtr dial = Dial(wind);
  const short height = static_cast<short>(wind->portRect.bottom - wind->portRect.top);
  const short width = static_cast<short>(wind->portRect.right - wind->portRect.left);
  // The two mark items remember the size last laid out. If the bottom mark is at 300 and the
  // window is now 340 high, items move by 40 and the mark ends at 340, so a second call finds no
  // change. `force` fits the lists even then.
  const Rect bottomMark = ItemRect(dial, fw_BottomMark), rightMark = ItemRect(dial, fw_RightMark);
  if (bottomMark.top == height && rightMark.left == width && !force) return;
  const short vdelta = static_cast<short>(height - bottomMark.top);
  const short hdelta = static_cast<short>(width - rightMark.left);
  OffsetDItem(wind, fw_BottomMark, 0, vdelta, 0);
  OffsetDItem(wind, fw_RightMark, hdelta, 0, 0);
  OffsetDItem(wind, fw_Edit, hdelta, vdelta, 0);
  for (short item : {fw_Status, fw_Status2, fw_StatusLabel, fw_LevelFactors}) OffsetDItem(wind, item, 0, vdelta, 0);
  OffsetDItem(wind, fw_Attribs, hdelta, 0, 1);
  Rect five = ItemRect(dial, fw_Attribs);
  if (d->attribs) {
    LSize(static_cast<int16_t>(five.right - five.left), static_cast<int16_t>(five.bottom - five.top), d->attribs);
    // A single field fills the list's whole width, so its column is resized with the window.
    if (d->single) LCellSize(Point{kAttribCellHeight, static_cast<short>(five.right - five.left)}, d->attribs);
  }
  OffsetDItem(wind, fw_ColumnMarks, hdelta, 0, 1);
  // Each call has one flag for both directions, so the bars, which treat height and width
  // differently, need two calls.
  OffsetDItem(wind, fw_AttribBar, 0, vdelta, 0);
  OffsetDItem(wind, fw_AttribBar, hdelta, 0, 1);
  OffsetDItem(wind, fw_Levels, 0, vdelta, 1);
  const Rect six = ItemRect(dial, fw_Levels);
  if (d->levels)
    LSize(static_cast<int16_t>(six.right - six.left), static_cast<int16_t>(six.bottom - six.top), d->levels);
  OffsetDItem(wind, fw_LevelBar, hdelta, 0, 0);
  OffsetDItem(wind, fw_LevelBar, 0, vdelta, 1);
  OffsetDItem(wind, fw_Matrix, hdelta, vdelta, 1);
  OffsetDItem(wind, fw_MatrixFocus, hdelta, vdelta, 1);
  const Rect fifteen = ItemRect(dial, fw_Matrix);
  if (d->values) {
    LSize(static_cast<int16_t>(fifteen.right - fifteen.left), static_cast<int16_t>(fifteen.bottom - fifteen.top),
          d->values);
    if (d->single && d->attribs) {
      Point size{};
      GetListCellSize(d->attribs, &size);
      // The width is read back from the attributes list, so this must follow the resizing of its
      // cell above.
      LCellSize(Point{kFactorRowHeight, size.h}, d->values);
    }
  }
  // The lists' bars live at items 16 and 17, away from the lists' own views.
  auto place = [&](ControlHandle bar, short item) {
    if (!bar) return;
    const Rect box = ItemRect(dial, item);
    MoveControl(bar, box.left, box.top);
    SizeControl(bar, static_cast<int16_t>(box.right - box.left), static_cast<int16_t>(box.bottom - box.top));
  };
  // The bars are placed last because LSize adjusts them to the list's own edges.
  if (d->levels) place(GetListVerticalScrollBar(d->levels), fw_LevelBar);
  if (d->attribs) place(GetListHorizontalScrollBar(d->attribs), fw_AttribBar);
}
