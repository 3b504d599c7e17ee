// Minimal forms of the grid's output server (see the header).
#include "builder_factors/grid/GridCellNames.h"

#include "builder_core/hierarchy/TableRedirection.h"
#include "script/values/AttribLocation.h"

namespace {

short CurrentGridQuery(EntryRef*, LogicalAddress, ZYMList* names, ZYMList* crossings) {
  if (names) *names = nullptr;
  if (crossings) *crossings = nullptr;
  return 1;
}

SInt32 lastTag = 0;

}  // namespace

void InstallOutputServer(EntryRef* ref, GridRec* rec) {
  EntryRef* values = ref ? LocateOrCreateAttrib(ref, "CrossingValues") : nullptr;
  if (!values || !rec) return;
  rec->serverTag = ++lastTag;
  HierInstallOutputDestServer(values, CurrentGridQuery, rec, rec->serverTag);
}

void RemoveOutputServer(GridRec* rec) {
  if (!rec || !rec->serverTag) return;
  RemoveOutputDestServer(rec->serverTag);
  rec->serverTag = 0;
}

void ReadSelectedGridCells(WindowPtr, short) {}

void OpenSelectedGridCells(WindowPtr) {}
