// Lists: a grid of cells (rows and columns, each cell a run of bytes) shown
// through a view rectangle of a window with optional scroll bars, with a
// selection, clicks (double clicks, shift and command clicks, drags,
// automatic scrolling while dragging outside) and a list definition that
// draws and hilites cells.
//
// Cells are addressed by Cell {v row, h column}. Rectangles and points are
// local to the list's port. The standard definition (ID 0) draws each
// cell's bytes as text; a program's own definition is registered under an
// ID and reads the cell's bytes at dataOffset in the list's cells handle.
#pragma once

#include "platform/base/Types.h"
#include "platform/controls/Control.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/windows/Window.h"

using Cell = Point;
using ListBounds = Rect;  // top/left first row/column, bottom/right one past the last
using DataHandle = Handle;

struct ListRec;
using ListPtr = ListRec*;
using ListHandle = ListRec**;
using ListRef = ListHandle;

// Messages to a list definition.
enum : int16_t { lInitMsg = 0, lDrawMsg = 1, lHiliteMsg = 2, lCloseMsg = 3 };

// A list definition. lDrawMsg draws the cell in lRect (erasing it first)
// and shows it selected when lSelect; lHiliteMsg turns the selected look
// on or off (the cell's selection has just changed). The port is the
// list's, clipped to the view. Cell bytes lie at lDataOffset in
// (**lHandle).cells, lDataLen of them.
using ListDefProcPtr = void (*)(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell,
                                int32_t lDataOffset, int16_t lDataLen, ListHandle lHandle);
using ListDefUPP = ListDefProcPtr;

// Called again and again while LClick follows the mouse; false ends it.
using ListClickLoopProcPtr = Boolean (*)();
using ListClickLoopUPP = ListClickLoopProcPtr;

// Compares a cell's bytes with the searched ones: 0 on a match.
using ListSearchProcPtr = int16_t (*)(Ptr aPtr, Ptr bPtr, int16_t aLen, int16_t bLen);

// Selection flags (selFlags).
enum : uint8_t {
  lOnlyOne = 0x80,     // one cell at most
  lExtendDrag = 0x40,  // a plain drag selects the rectangle dragged over
  lNoDisjoint = 0x20,  // command-click acts as a plain click
  lNoExtend = 0x10,    // shift-click selects only the cell clicked, keeping the rest
  lNoRect = 0x08,      // a shift-drag takes only the cells passed over
  lUseSense = 0x04,    // a shift-drag sets every cell as the first click set its cell
  lNoNilHilite = 0x02, // empty cells are never shown selected
};

// List flags (listFlags): automatic scrolling while dragging outside.
enum : uint8_t { lDoHAutoscroll = 1, lDoVAutoscroll = 2 };

// The definition of ID 0, and registering a program's own.
void RegisterListDefProc(int16_t defID, ListDefProcPtr proc);
void StandardListDefProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell,
                         int32_t lDataOffset, int16_t lDataLen, ListHandle lHandle);

constexpr int16_t kListScrollBarWidth = 16;

struct ListCells;  // the selection and where each cell's bytes lie

// Every list record is at least this long, so that a shorter block can
// never be taken for a list.
constexpr Size kListRecordMinBytes = 80;

struct ListRec {
  Rect rView;
  GrafPtr port;
  Point indent;    // where the standard definition starts a cell's text
  Point cellSize;
  ListBounds visible;  // the cells at least partly in view
  ControlHandle vScroll;
  ControlHandle hScroll;
  uint8_t selFlags;
  Boolean lActive;
  int8_t lReserved;
  uint8_t listFlags;
  int32_t clikTime;
  Point clikLoc;
  Point mouseLoc;
  ListClickLoopUPP lClickLoop;
  Cell lastClick;
  // Pointer-wide: owners keep a pointer to their own record here.
  intptr_t refCon;
  ListDefProcPtr listDefProc;
  Handle userHandle;
  ListBounds dataBounds;
  DataHandle cells;  // every cell's bytes, one after another
  Boolean drawIt;    // whether changes are drawn (LSetDrawingMode)
  ListCells* store;
};
static_assert(sizeof(ListRec) >= kListRecordMinBytes);

// Life. theProc is a definition ID (0 the standard one); an unknown ID, or
// memory running short, answers null. Scroll bars lie outside rView, on its
// right and below, kListScrollBarWidth wide, their outer lines one pixel
// beyond the view; with hasGrow a lone bar leaves room for a grow box. A cell size of 0 takes the view's width
// divided among the columns and the port font's line height.
ListHandle LNew(const Rect* rView, const ListBounds* dataBounds, Point cSize, int16_t theProc,
                WindowPtr theWindow, Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz,
                Boolean scrollVert);
void LDispose(ListHandle lHandle);
// Replaces the definition, closing the old one and initialising the new.
void SetListDefinitionProc(ListHandle lHandle, ListDefProcPtr proc);

// Rows and columns. LAddRow answers the number of the first row added;
// count 0 to LDelRow deletes every row.
int16_t LAddRow(int16_t count, int16_t rowNum, ListHandle lHandle);
int16_t LAddColumn(int16_t count, int16_t colNum, ListHandle lHandle);
void LDelRow(int16_t count, int16_t rowNum, ListHandle lHandle);
void LDelColumn(int16_t count, int16_t colNum, ListHandle lHandle);

// Cell data. LGetCell copies at most *dataLen bytes and sets *dataLen to
// what it copied. LGetCellDataLocation gives where the bytes lie in cells
// (offset -1 for a cell outside the list).
void LSetCell(const void* dataPtr, int16_t dataLen, Cell theCell, ListHandle lHandle);
void LAddToCell(const void* dataPtr, int16_t dataLen, Cell theCell, ListHandle lHandle);
void LClrCell(Cell theCell, ListHandle lHandle);
void LGetCell(void* dataPtr, int16_t* dataLen, Cell theCell, ListHandle lHandle);
void LGetCellDataLocation(int32_t* offset, int16_t* len, Cell theCell, ListHandle lHandle);
void LFind(int32_t* offset, int16_t* len, Cell theCell, ListHandle lHandle);

// Cells. LNextCell steps along a row (hNext), down a column (vNext) or both
// (row after row). LGetSelect with next finds the first selected cell at or
// after *theCell; without, it says whether *theCell is selected.
Boolean LNextCell(Boolean hNext, Boolean vNext, Cell* theCell, ListHandle lHandle);
Boolean LGetSelect(Boolean next, Cell* theCell, ListHandle lHandle);
void LSetSelect(Boolean setIt, Cell theCell, ListHandle lHandle);
Boolean LSearch(const void* dataPtr, int16_t dataLen, ListSearchProcPtr searchProc, Cell* theCell,
                ListHandle lHandle);
// The cell's rectangle where the view places it, shown or not; empty for a
// cell outside the data.
void LRect(Rect* cellRect, Cell theCell, ListHandle lHandle);

// Clicks. Answers true for a double click: a second click on the same cell
// within the double-click time. Clicks in the scroll bars scroll.
Boolean LClick(Point pt, EventModifiers modifiers, ListHandle lHandle);
Cell LLastClick(ListHandle lHandle);
void SetListClickLoop(ListClickLoopUPP clickLoop, ListHandle lHandle);

// Scrolling: by whole cells, pinned to the data; LAutoScroll brings the
// first selected cell to the top left of the view when it is out of view.
void LScroll(int16_t dCols, int16_t dRows, ListHandle lHandle);
void LAutoScroll(ListHandle lHandle);

// Drawing. LUpdate draws the cells and scroll bars within the region;
// every visible cell in it is drawn once.
void LUpdate(RgnHandle theRgn, ListHandle lHandle);
void LDraw(Cell theCell, ListHandle lHandle);
void LSetDrawingMode(Boolean drawIt, ListHandle lHandle);
void LDoDraw(Boolean drawIt, ListHandle lHandle);
void LActivate(Boolean act, ListHandle lHandle);
void LSize(int16_t listWidth, int16_t listHeight, ListHandle lHandle);
void LCellSize(Point cSize, ListHandle lHandle);

// Accessors.
ListBounds* GetListDataBounds(ListHandle lHandle, ListBounds* bounds);
ListBounds* GetListVisibleCells(ListHandle lHandle, ListBounds* visible);
Rect* GetListViewBounds(ListHandle lHandle, Rect* view);
Point* GetListCellSize(ListHandle lHandle, Point* size);
GrafPtr GetListPort(ListHandle lHandle);
ControlHandle GetListVerticalScrollBar(ListHandle lHandle);
ControlHandle GetListHorizontalScrollBar(ListHandle lHandle);
uint8_t GetListSelectionFlags(ListHandle lHandle);
void SetListSelectionFlags(ListHandle lHandle, uint8_t selectionFlags);
uint8_t GetListFlags(ListHandle lHandle);
void SetListFlags(ListHandle lHandle, uint8_t listFlags);
intptr_t GetListRefCon(ListHandle lHandle);
void SetListRefCon(ListHandle lHandle, intptr_t refCon);
Handle GetListUserHandle(ListHandle lHandle);
void SetListUserHandle(ListHandle lHandle, Handle userHandle);
int32_t GetListClickTime(ListHandle lHandle);
Point* GetListClickLocation(ListHandle lHandle, Point* click);
Boolean GetListActive(ListHandle lHandle);
DataHandle GetListDataHandle(ListHandle lHandle);
