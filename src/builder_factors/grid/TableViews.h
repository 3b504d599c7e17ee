// The grid data that every display of a table template shares (one record
// per template, counted), the per-display geometry, and the table views:
// grid records without a window of their own that the hierarchy window
// creates, draws, idles, clicks, switches and frees through these calls.
#pragma once

#include "builder_factors/grid/GridModel.h"
#include "foundations/lists/ListUtils.h"
#include "platform/events/Events.h"

// The live grid data records, one pointer each; made on first use.
extern ZYMList gridDatas;

// The shared record of the template: made and read when none exists, else
// with one more share; a record without a hierarchy adopts `hrec`. The
// record holds a share of the entry while it lives.
GridData* CreateGridData(EntryRef* ref, HierRec* hrec);
// Gives up one share; the last one frees the record.
void TrashGridData(GridData* rec);
// 0 when the record names the same entry as `ref`.
short CompareReffedEntry(EntryRef* ref, GridData** data);
// The live record of the template, or null.
GridData* FindGridData(EntryRef* ref);

GridGraph* CreateGridGraphRecord(short scale);
void TrashGridGraph(GridGraph* rec);

// Table views. Every call sets the host's port and makes the host's
// reference value the view's record for the call, then puts both back.
void* GetFactorTableData(WindowPtr wind, short item, EntryRef* ref);
void InitFactorTableData(GridRec* rec);
void* DuplicateTableData(void* data);
void FreeTableData(void* data);
// 1 when it drew, 0 when nothing changed or there is no view, -1 when the
// template is gone.
short FactorTableDataBackground(WindowPtr wind, void* data);
void DrawFactorTableData(WindowPtr wind, void* data);
void ClickInTableData(WindowPtr wind, EventRecord* event, void* data);
void ChangeTableDataSet(WindowPtr wind, void* data, short forward);
