// Making and disposing of lists, their definitions, rows and columns, cell
// data and the record's accessors.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/lists/ListInternal.h"

using namespace list_detail;

namespace {

// Creates, edits and frees lists. Cell bytes lie end to end in one handle, with offsets and
// selection beside it in the store, and the three must change together. Adding or deleting rows
// and columns builds a table of old cell indexes and hands it to Remap, then Changed refits and
// redraws; setting one cell's data goes through ReplaceCellBytes instead. Definitions are looked
// up by number when a list is made and are told when it opens and closes.
std::map<int16_t, ListDefProcPtr>& Definitions() {
  static std::map<int16_t, ListDefProcPtr> defs;
  return defs;
}

ListDefProcPtr FindDefinition(int16_t id) {
  // 0 is the built-in definition and does not go through the map.
  if (id == 0) return StandardListDefProc;
  auto it = Definitions().find(id);
  return it == Definitions().end() ? nullptr : it->second;
}

// For messages about the whole list: the definition gets an empty rectangle and a zero cell, and
// runs with the list's port current and clipped to the view.
void CallDef(ListHandle lh, int16_t msg) {
  if (ListDefProcPtr def = (**lh).listDefProc) {
    Rect r{};
    PortScope scope(**lh);
    def(msg, false, &r, Cell{}, 0, 0, lh);
  }
}

ControlHandle NewBar(WindowPtr w, const Rect& r) {
  Str255 none = {0};
  // The range starts as 0 to 0; Refit sets the real one once the list is filled in.
  return NewControl(w, &r, none, true, 0, 0, 0, scrollBarProc, 0);
}

// Rebuilds the store for new bounds: new cell i takes the bytes and
// selection of old cell source[i], or nothing when that is -1. False, with
// nothing changed, when memory is short.
bool Remap(ListHandle lh, const ListBounds& bounds, const std::vector<int>& source) {
  // This reference outlives the NewHandle below because a block moves only when its own handle is
  // resized.
  ListRec& l = **lh;
  ListCells& s = *l.store;
  int32_t total = 0;
  for (int src : source)
    if (src >= 0) total += s.offsets[src + 1] - s.offsets[src];
  // The exact total is allocated before the old cells are touched, so failing here leaves the list
  // as it was.
  Handle data = NewHandle(total);
  if (!data) return false;
  ListCells next;
  next.offsets.assign(source.size() + 1, 0);
  next.selected.assign(source.size(), 0);
  int32_t at = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    // Written before the skip, so an empty cell starts where the next one does. Source {0, -1, 1}
    // with old lengths 3 and 2 gives offsets 0, 3, 3, 5.
    next.offsets[i] = at;
    int src = source[i];
    if (src < 0) continue;
    int32_t len = s.offsets[src + 1] - s.offsets[src];
    if (len) std::memcpy(*data + at, *l.cells + s.offsets[src], static_cast<size_t>(len));
    at += len;
    next.selected[i] = s.selected[src];
  }
  next.offsets[source.size()] = at;
  // The old bytes can go only now that all are copied. Cells, store and bounds are then switched
  // together, since CellIndex relies on the bounds matching the store.
  DisposeHandle(l.cells);
  l.cells = data;
  s = std::move(next);
  l.dataBounds = bounds;
  return true;
}

// Where cell data changes: [offset, offset + oldLen) becomes the bytes.
bool ReplaceCellBytes(ListHandle lh, int index, const void* bytes, int32_t len, bool append) {
  ListRec& l = **lh;
  ListCells& s = *l.store;
  int32_t start = s.offsets[index], end = s.offsets[index + 1];
  int32_t oldLen = end - start;
  int32_t newLen = append ? oldLen + len : len;
  if (newLen > 32767) return false;  // a cell's length is 16-bit
  int32_t total = s.offsets.back();
  int32_t delta = newLen - oldLen;
  // The bytes may lie in the cells handle itself, which the resize moves.
  std::string copy(static_cast<const char*>(bytes), static_cast<size_t>(len));
  // Growing comes before the tail moves and shrinking after it, so the tail stays inside the block
  // both times. A failed growth returns with bytes and offsets untouched.
  if (delta > 0) {
    SetHandleSize(l.cells, total + delta);
    if (MemError() != noErr) return false;
  }
  // Fetched after the resize, which may have moved the block. With offsets 0, 3, 5 and 5 new bytes
  // for cell 0, delta is 2: the 2 tail bytes move from 3 to 5 and the offsets become 0, 5, 7.
  char* p = *l.cells;
  std::memmove(p + end + delta, p + end, static_cast<size_t>(total - end));
  std::memcpy(p + (append ? end : start), copy.data(), copy.size());
  if (delta < 0) SetHandleSize(l.cells, total + delta);
  // The cell's own start stays; the later starts and the end mark shift.
  for (size_t i = static_cast<size_t>(index) + 1; i < s.offsets.size(); ++i) s.offsets[i] += delta;
  return true;
}

void SetCellBytes(ListHandle lh, const void* dataPtr, int16_t dataLen, Cell c, bool append) {
  if (!lh) return;
  int index = CellIndex(**lh, c);
  if (index < 0) return;
  // A negative length or missing data counts as no bytes: setting then empties the cell, appending
  // leaves it as it was.
  if (dataLen < 0 || (!dataPtr && dataLen > 0)) dataLen = 0;
  if (!ReplaceCellBytes(lh, index, dataPtr ? dataPtr : "", dataLen, append)) return;
  if ((**lh).drawIt && IsVisibleCell(**lh, c)) {
    PortScope scope(**lh);
    DrawCell(lh, c);
  }
}

void Changed(ListHandle lh) {
  // Refit goes first, since drawing depends on the visible cells it recomputes.
  Refit(lh);
  if ((**lh).drawIt) {
    PortScope scope(**lh);
    DrawAll(lh);
  }
}

}  // namespace

// A null proc removes the entry. Lists already made keep theirs, as LNew copies the pointer into
// the record.
void RegisterListDefProc(int16_t defID, ListDefProcPtr proc) {
  if (proc)
    Definitions()[defID] = proc;
  else
    Definitions().erase(defID);
}

ListHandle LNew(const Rect* rView, const ListBounds* dataBounds, Point cSize, int16_t theProc,
                WindowPtr theWindow, Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz,
                Boolean scrollVert) {
  if (!rView || !dataBounds) return nullptr;
  // Looked up before anything is allocated, so an unknown number only has to set the error.
  ListDefProcPtr def = FindDefinition(theProc);
  if (!def) {
    LMSetMemErr(resNotFound);
    return nullptr;
  }
  GrafPtr port = theWindow;
  // Without a window the list belongs to whichever port is current.
  if (!port) GetPort(&port);
  // Cleared, so the scroll bars start null and LDispose can tell which were made.
  auto lh = reinterpret_cast<ListHandle>(NewHandleClear(sizeof(ListRec)));
  if (!lh) return nullptr;
  ListRec& l = **lh;
  l.store = new (std::nothrow) ListCells;
  l.cells = NewHandle(0);
  if (!l.store || !l.cells) {
    delete l.store;
    if (l.cells) DisposeHandle(l.cells);
    DisposeHandle(reinterpret_cast<Handle>(lh));
    return nullptr;
  }
  l.rView = *rView;
  l.port = port;
  l.lActive = 1;
  l.drawIt = drawIt;
  l.listDefProc = def;
  l.lastClick = Cell{-1, -1};
  l.listFlags = static_cast<uint8_t>((scrollVert ? lDoVAutoscroll : 0) |
                                     (scrollHoriz ? lDoHAutoscroll : 0));
  ListBounds bounds = *dataBounds;
  // Reversed bounds become empty, which keeps the cell count below from going negative.
  bounds.bottom = std::max(bounds.bottom, bounds.top);
  bounds.right = std::max(bounds.right, bounds.left);
  // The data bounds start empty to agree with the empty store; Remap sets the real ones along with
  // the cells.
  l.dataBounds = Rect{bounds.top, bounds.left, bounds.top, bounds.left};
  l.visible = Rect{bounds.top, bounds.left, bounds.top, bounds.left};
  // The default cell: the view's width shared by the columns, a line high.
  l.cellSize = cSize;
  // A view 200 wide with 3 columns gives cells 66 wide, leaving 2 pixels over.
  if (l.cellSize.h <= 0) {
    int cols = std::max(1, bounds.right - bounds.left);
    l.cellSize.h = static_cast<int16_t>(std::max(1, (rView->right - rView->left) / cols));
  }
  if (l.cellSize.v <= 0) {
    // GetFontInfo measures the current port's font, so the list's port has to be current here.
    PortSwitch scope(port);
    FontInfo fi;
    GetFontInfo(&fi);
    l.cellSize.v = static_cast<int16_t>(std::max(1, fi.ascent + fi.descent + fi.leading));
  }
  // All sources are -1, so Remap makes every cell empty and unselected.
  std::vector<int> none(static_cast<size_t>((bounds.bottom - bounds.top) * (bounds.right - bounds.left)), -1);
  bool ok = Remap(lh, bounds, none);
  if (ok && scrollVert) {
    // The bar stands just right of the view and reaches one pixel past its top and bottom.
    Rect r{static_cast<int16_t>(rView->top - 1), rView->right,
           static_cast<int16_t>(rView->bottom + 1), static_cast<int16_t>(rView->right + kListScrollBarWidth)};
    // With both bars the corner between them is already free; a lone bar is cut short to leave
    // room for the grow box.
    if (hasGrow && !scrollHoriz) r.bottom = static_cast<int16_t>(r.bottom - 15);
    (**lh).vScroll = NewBar(port, r);
    ok = (**lh).vScroll != nullptr;
  }
  if (ok && scrollHoriz) {
    Rect r{rView->bottom, static_cast<int16_t>(rView->left - 1),
           static_cast<int16_t>(rView->bottom + kListScrollBarWidth), static_cast<int16_t>(rView->right + 1)};
    if (hasGrow && !scrollVert) r.right = static_cast<int16_t>(r.right - 15);
    (**lh).hScroll = NewBar(port, r);
    ok = (**lh).hScroll != nullptr;
  }
  if (!ok) {
    // LDispose copes with a half-made list: the store and cells exist by now, and a missing bar is
    // skipped.
    LDispose(lh);
    return nullptr;
  }
  // The definition is told once cells and bars exist. Refit follows, so a cell size changed during
  // that call is taken into account.
  CallDef(lh, lInitMsg);
  Refit(lh);
  return lh;
}

void LDispose(ListHandle lHandle) {
  if (!lHandle) return;
  // Sent first, while the definition can still reach the cells and bars. The record goes last
  // because l refers into it; the user handle is not freed here.
  CallDef(lHandle, lCloseMsg);
  ListRec& l = **lHandle;
  if (l.vScroll) DisposeControl(l.vScroll);
  if (l.hScroll) DisposeControl(l.hScroll);
  delete l.store;
  DisposeHandle(l.cells);
  DisposeHandle(reinterpret_cast<Handle>(lHandle));
}

void SetListDefinitionProc(ListHandle lHandle, ListDefProcPtr proc) {
  if (!lHandle || !proc) return;
  // The old definition closes before the pointer changes, and the new one opens after. Nothing is
  // refitted or redrawn here.
  CallDef(lHandle, lCloseMsg);
  (**lHandle).listDefProc = proc;
  CallDef(lHandle, lInitMsg);
}

int16_t LAddRow(int16_t count, int16_t rowNum, ListHandle lHandle) {
  if (!lHandle) return 0;
  ListRec& l = **lHandle;
  // Rows past either end are pulled to the nearest edge, so a large number appends. The clamped
  // row is returned even when nothing was added.
  rowNum = std::clamp(rowNum, l.dataBounds.top, l.dataBounds.bottom);
  if (count <= 0) return rowNum;
  int cols = Columns(l);
  int at = (rowNum - l.dataBounds.top) * cols;
  int n = Rows(l) * cols;
  // Old cells before the gap, -1 for the new ones, then the rest: one row added at row 1 of a 2 by
  // 2 list gives {0, 1, -1, -1, 2, 3}.
  std::vector<int> source;
  for (int i = 0; i < at; ++i) source.push_back(i);
  source.insert(source.end(), static_cast<size_t>(count) * cols, -1);
  for (int i = at; i < n; ++i) source.push_back(i);
  ListBounds b = l.dataBounds;
  b.bottom = static_cast<int16_t>(std::min(32767, b.bottom + count));
  // The bottom stops at 32767, and rows pushed beyond it are dropped from the end.
  source.resize(static_cast<size_t>((b.bottom - b.top) * cols));
  if (!Remap(lHandle, b, source)) return rowNum;
  Changed(lHandle);
  return rowNum;
}

int16_t LAddColumn(int16_t count, int16_t colNum, ListHandle lHandle) {
  if (!lHandle) return 0;
  ListRec& l = **lHandle;
  colNum = std::clamp(colNum, l.dataBounds.left, l.dataBounds.right);
  if (count <= 0) return colNum;
  int cols = Columns(l), rows = Rows(l);
  // Keeps the right edge within 32767; columns that no longer fit are lost from the right.
  int newCols = std::min(32767 - l.dataBounds.left, cols + count);
  int at = colNum - l.dataBounds.left;
  // Each row is widened in turn: one column added at column 1 of a 2 by 2 list gives {0, -1, 1, 2,
  // -1, 3}.
  std::vector<int> source;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < newCols; ++c)
      source.push_back(c < at ? r * cols + c : c < at + count ? -1 : r * cols + c - count);
  ListBounds b = l.dataBounds;
  b.right = static_cast<int16_t>(b.left + newCols);
  if (!Remap(lHandle, b, source)) return colNum;
  Changed(lHandle);
  return colNum;
}

void LDelRow(int16_t count, int16_t rowNum, ListHandle lHandle) {
  if (!lHandle) return;
  ListRec& l = **lHandle;
  // A count of 0 means all rows, whatever rowNum says.
  int first = count == 0 ? l.dataBounds.top : rowNum;
  int last = count == 0 ? l.dataBounds.bottom : rowNum + count;
  first = std::clamp<int>(first, l.dataBounds.top, l.dataBounds.bottom);
  // The lower limit is first, so a negative count gives an empty range and deletes nothing.
  last = std::clamp<int>(last, first, l.dataBounds.bottom);
  if (first == last) return;
  int cols = Columns(l);
  // Lists the survivors: deleting row 1 of 3 rows by 2 columns leaves {0, 1, 4, 5}.
  std::vector<int> source;
  for (int r = l.dataBounds.top; r < l.dataBounds.bottom; ++r) {
    if (r >= first && r < last) continue;
    for (int c = 0; c < cols; ++c) source.push_back((r - l.dataBounds.top) * cols + c);
  }
  ListBounds b = l.dataBounds;
  b.bottom = static_cast<int16_t>(b.bottom - (last - first));
  if (!Remap(lHandle, b, source)) return;
  Changed(lHandle);
}

void LDelColumn(int16_t count, int16_t colNum, ListHandle lHandle) {
  if (!lHandle) return;
  ListRec& l = **lHandle;
  // As in LDelRow, a count of 0 takes every column.
  int first = count == 0 ? l.dataBounds.left : colNum;
  int last = count == 0 ? l.dataBounds.right : colNum + count;
  first = std::clamp<int>(first, l.dataBounds.left, l.dataBounds.right);
  last = std::clamp<int>(last, first, l.dataBounds.right);
  if (first == last) return;
  int cols = Columns(l), rows = Rows(l);
  // Deleting the middle of 3 columns in 2 rows leaves {0, 2, 3, 5}.
  std::vector<int> source;
  for (int r = 0; r < rows; ++r)
    for (int c = l.dataBounds.left; c < l.dataBounds.right; ++c)
      if (c < first || c >= last) source.push_back(r * cols + (c - l.dataBounds.left));
  ListBounds b = l.dataBounds;
  b.right = static_cast<int16_t>(b.right - (last - first));
  if (!Remap(lHandle, b, source)) return;
  Changed(lHandle);
}

void LSetCell(const void* dataPtr, int16_t dataLen, Cell theCell, ListHandle lHandle) {
  SetCellBytes(lHandle, dataPtr, dataLen, theCell, false);
}

// An append that would take the cell past 32767 bytes is refused whole and the old bytes stay.
void LAddToCell(const void* dataPtr, int16_t dataLen, Cell theCell, ListHandle lHandle) {
  SetCellBytes(lHandle, dataPtr, dataLen, theCell, true);
}

// Only the bytes go; the cell keeps its place and its selection.
void LClrCell(Cell theCell, ListHandle lHandle) { SetCellBytes(lHandle, nullptr, 0, theCell, false); }

// On entry dataLen is the room in the buffer, on return the bytes copied: 25 bytes into room for
// 10 gives the first 10. A null buffer gives 0, not the cell's length.
void LGetCell(void* dataPtr, int16_t* dataLen, Cell theCell, ListHandle lHandle) {
  if (!dataLen) return;
  int index = lHandle ? CellIndex(**lHandle, theCell) : -1;
  if (index < 0 || !dataPtr) {
    *dataLen = 0;
    return;
  }
  int16_t n = std::min<int16_t>(std::max<int16_t>(*dataLen, 0), CellLength(**lHandle, index));
  if (n) std::memcpy(dataPtr, *(**lHandle).cells + (**lHandle).store->offsets[index], static_cast<size_t>(n));
  *dataLen = n;
}

// The offset counts from the start of the cells handle and holds only until cell data, rows or
// columns change. A cell outside the data gives -1 and length 0, and either result may be null.
void LGetCellDataLocation(int32_t* offset, int16_t* len, Cell theCell, ListHandle lHandle) {
  int index = lHandle ? CellIndex(**lHandle, theCell) : -1;
  if (offset) *offset = index < 0 ? -1 : (**lHandle).store->offsets[index];
  if (len) *len = index < 0 ? 0 : CellLength(**lHandle, index);
}

void LFind(int32_t* offset, int16_t* len, Cell theCell, ListHandle lHandle) {
  LGetCellDataLocation(offset, len, theCell, lHandle);
}

// This and the other getters that fill a caller's structure return that pointer, and leave the
// structure untouched when the list is null.
ListBounds* GetListDataBounds(ListHandle l, ListBounds* b) {
  if (b && l) *b = (**l).dataBounds;
  return b;
}
ListBounds* GetListVisibleCells(ListHandle l, ListBounds* v) {
  if (v && l) *v = (**l).visible;
  return v;
}
Rect* GetListViewBounds(ListHandle l, Rect* v) {
  if (v && l) *v = (**l).rView;
  return v;
}
Point* GetListCellSize(ListHandle l, Point* s) {
  if (s && l) *s = (**l).cellSize;
  return s;
}
GrafPtr GetListPort(ListHandle l) { return l ? (**l).port : nullptr; }
ControlHandle GetListVerticalScrollBar(ListHandle l) { return l ? (**l).vScroll : nullptr; }
ControlHandle GetListHorizontalScrollBar(ListHandle l) { return l ? (**l).hScroll : nullptr; }
uint8_t GetListSelectionFlags(ListHandle l) { return l ? (**l).selFlags : 0; }
void SetListSelectionFlags(ListHandle l, uint8_t f) {
  if (l) (**l).selFlags = f;
}
uint8_t GetListFlags(ListHandle l) { return l ? (**l).listFlags : 0; }
// Only stores the flags; the scroll bars stay as LNew made them.
void SetListFlags(ListHandle l, uint8_t f) {
  if (l) (**l).listFlags = f;
}
intptr_t GetListRefCon(ListHandle l) { return l ? (**l).refCon : 0; }
void SetListRefCon(ListHandle l, intptr_t r) {
  if (l) (**l).refCon = r;
}
Handle GetListUserHandle(ListHandle l) { return l ? (**l).userHandle : nullptr; }
// The handle held before is not disposed, so its owner must keep track of it.
void SetListUserHandle(ListHandle l, Handle h) {
  if (l) (**l).userHandle = h;
}
int32_t GetListClickTime(ListHandle l) { return l ? (**l).clikTime : 0; }
Point* GetListClickLocation(ListHandle l, Point* p) {
  if (p && l) *p = (**l).clikLoc;
  return p;
}
Boolean GetListActive(ListHandle l) { return l ? (**l).lActive : 0; }
// The list's own handle, not a copy. Changing a cell's data keeps it, but adding or deleting rows
// or columns replaces it and disposes the old one, so fetch it again afterwards.
DataHandle GetListDataHandle(ListHandle l) { return l ? (**l).cells : nullptr; }
