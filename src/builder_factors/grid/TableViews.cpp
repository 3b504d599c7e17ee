// Shared grid data, geometry records and the table views (see the header).
#include "builder_factors/grid/TableViews.h"

#include "builder_factors/grid/GridCellNames.h"
#include "builder_factors/grid/GridClicks.h"
#include "builder_factors/grid/GridDrawing.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/menus/Menu.h"
#include "script/values/AttribLocation.h"
#include "toolkit/dialogs/DialogItems.h"

// Lets several views share one GridData per table entry, while each view keeps its own GridRec
// with geometry and the version it last drew. gridDatas lists the shared data, and `locked` counts
// its users: CreateGridData and DuplicateTableData add a share, TrashGridData gives one back. A
// host obtains a view, passes idle time, drawing and clicks to it, and ends with FreeTableData.
// Calls into the grid routines run inside a HostScope, since those routines find their record
// through the window.
ZYMList gridDatas = nullptr;

namespace {

constexpr SInt32 kViewInset = 5;

// The two sides differ in type: the key is the address of an EntryRef pointer, the stored item the
// address of a GridData pointer. Zero means a match.
SInt16 CompareEntryKey(const void* item, const void* stored) {
  return CompareReffedEntry(*static_cast<EntryRef* const*>(item),
                            const_cast<GridData**>(static_cast<GridData* const*>(stored)));
}

void MakeList() {
  if (gridDatas) return;
  gridDatas = InitZYMList(sizeof(GridData*), structure, 10);
  if (gridDatas) gridDatas->compare = CompareEntryKey;
}

// Makes a view usable from the grid routines for one call: the host's
// port is current and its reference value is the view's record; both are
// put back at the end, so a host that keeps its own record there keeps it.
class HostScope {
 public:
  HostScope(WindowPtr wind, GridRec* rec) : port_(wind), wind_(wind) {
    rec->wind = wind;
    if (wind) {
      saved_ = GetWRefCon(wind);
      SetWRefCon(wind, reinterpret_cast<intptr_t>(rec));
    }
  }
  ~HostScope() {
    // Runs while the host's port is still current; port_ is destroyed after this body and switches
    // back last.
    if (wind_) SetWRefCon(wind_, saved_);
  }
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;

 private:
  PortSwitch port_;
  WindowPtr wind_;
  intptr_t saved_ = 0;
};

// Takes over a share of `data` that the caller has already counted. Window, item and graph must be
// set before InitFactorTableData, which reads the item's rectangle and writes into the graph.
GridRec* NewView(WindowPtr wind, short item, GridData* data) {
  auto* rec = new GridRec;
  rec->wind = wind;
  rec->ditem = item;
  rec->grid = data;
  rec->graph = CreateGridGraphRecord(32);
  InitFactorTableData(rec);
  return rec;
}

}  // namespace

// A null on either side counts as different, so data without a reference is never found and never
// shared.
short CompareReffedEntry(EntryRef* ref, GridData** data) {
  if (!data || !*data || !ref || !(*data)->ref) return 1;
  return ReferenceSameEntry(ref, (*data)->ref) ? 0 : 1;
}

GridData* FindGridData(EntryRef* ref) {
  if (!gridDatas || !ref) return nullptr;
  const SInt16 at = IsInList(gridDatas, &ref);
  return at < 0 ? nullptr : *static_cast<GridData**>(GetFromList(gridDatas, at));
}

GridData* CreateGridData(EntryRef* ref, HierRec* hrec) {
  MakeList();
  if (GridData* found = FindGridData(ref)) {
    found->locked++;
    // A later caller can supply the hierarchy if the first had none, but can't replace one already
    // set.
    if (!found->hrec) found->hrec = hrec;
    return found;
  }
  auto* data = new GridData;
  data->ref = ref;
  if (ref) UntrashRef(ref);
  data->hrec = hrec;
  // ReadInGrid works on a view record, so a temporary one carries the new data through the first
  // read.
  GridRec reader;
  reader.grid = data;
  ReadInGrid(ref, &reader);
  if (gridDatas) AddToZYMList(gridDatas, &data, 0);
  return data;
}

void TrashGridData(GridData* rec) {
  if (!rec) return;
  // With two users the count falls from 2 to 1 and the data stays; the second release brings it to
  // 0 and frees it.
  if (--rec->locked > 0) return;
  bool found = false;
  for (SInt16 i = 0; gridDatas && i < gridDatas->count; i++)
    if (*static_cast<GridData**>(GetFromList(gridDatas, i)) == rec) {
      // Unlisted before it is deleted, so that FindGridData can't hand out a freed record.
      RemoveListItem(gridDatas, i);
      found = true;
      break;
    }
  if (!found) AssertFailure("grid data not listed", __LINE__, __FILE__);
  ClearGridData(rec);
  if (rec->ref) TrashRef(rec->ref);
  delete rec;
}

GridGraph* CreateGridGraphRecord(short scale) {
  auto* graph = new GridGraph;
  SetGridMeasures(graph, scale);
  return graph;
}

void TrashGridGraph(GridGraph* rec) { delete rec; }

void InitFactorTableData(GridRec* rec) {
  rec->vscroll = rec->hscroll = nullptr;
  rec->pauseTime = 0;
  // Differs from any nonnegative data version, so the first idle pass draws the view.
  rec->updateVersion = -1;
  rec->graph->show_weights = 0;
  rec->graph->active = 1;
  Rect box{};
  if (rec->wind) GetDItemRect(rec->wind, rec->ditem, &box);
  // An item at top 40, left 12 gives offsets 45 and 17; without a window the box stays zero and
  // both are 5.
  rec->graph->v_offset = box.top + kViewInset;
  rec->graph->h_offset = box.left + kViewInset;
}

void* GetFactorTableData(WindowPtr wind, short item, EntryRef* ref) {
  if (!ref) return nullptr;
  return NewView(wind, item, CreateGridData(ref, nullptr));
}

void* DuplicateTableData(void* data) {
  if (!data) return nullptr;
  auto* old = static_cast<GridRec*>(data);
  // NewView doesn't count, so the extra share is added here. The copy gets fresh geometry and draw
  // state, not the old view's.
  old->grid->locked++;
  return NewView(old->wind, old->ditem, old->grid);
}

void FreeTableData(void* data) {
  if (!data) return;
  auto* rec = static_cast<GridRec*>(data);
  ForgetGridClick(rec);
  TrashGridData(rec->grid);
  TrashGridGraph(rec->graph);
  delete rec;
}

short FactorTableDataBackground(WindowPtr wind, void* data) {
  if (!data) return 0;
  auto* rec = static_cast<GridRec*>(data);
  GridData* g = rec->grid;
  if (!g->ref || !ValidRef(g->ref)) return -1;
  HostScope host(wind, rec);
  if (SameVersions(g->vm))
    ReadSelectedGridCells(wind, 0);
  else
    ReadInGrid(g->ref, rec);
  // Compared per view, because the data is shared: if another view's pass has already reread it,
  // the versions match above but this view still has to redraw.
  if (rec->updateVersion == g->updateVersion) return 0;
  rec->updateVersion = g->updateVersion;
  PlotGrid(wind, rec);
  return 1;
}

void DrawFactorTableData(WindowPtr wind, void* data) {
  if (!data) return;
  auto* rec = static_cast<GridRec*>(data);
  HostScope host(wind, rec);
  PlotGrid(wind, rec);
}

void ClickInTableData(WindowPtr wind, EventRecord* event, void* data) {
  // The idle pass runs first so that the click meets current data, and its -1 stops clicks on a
  // template that is gone. Its HostScope has ended before the one below begins.
  if (!data || !event || FactorTableDataBackground(wind, data) == -1) return;
  auto* rec = static_cast<GridRec*>(data);
  HostScope host(wind, rec);
  DoGridClick(wind, event->where, static_cast<short>(event->modifiers), event->when);
  ReadSelectedGridCells(wind, 0);
}

void ChangeTableDataSet(WindowPtr wind, void* data, short forward) {
  if (!data) return;
  auto* rec = static_cast<GridRec*>(data);
  GridData* g = rec->grid;
  if (!g->sets || !g->ref || !ValidRef(g->ref)) return;
  const SInt32 n = CountMenuItems(g->sets) - 2;
  if (n <= 0) return;
  // Adding n keeps the sum from going negative. With 5 menu items n is 3: back from set 0 gives (0
  // + 3 - 1) % 3 = 2, forward from set 2 gives 6 % 3 = 0. The choice lives in the shared data, so
  // it applies to the table's other views too.
  g->crossing_set = static_cast<short>((g->crossing_set + n + (forward ? 1 : -1)) % n);
  HostScope host(wind, rec);
  ReadInGrid(g->ref, rec);
  PlotGrid(wind, rec);
}
