// The Latin-square partitions window: an object chooser on a Latin set's
// partition list ("<set>_LatinSets"), its members as text rows with their
// icons and its ";" tokens as lines, reordered by dragging; its button
// opens the set-index dialog of the set.
#pragma once

#include "builder_core/choosers/ObjectChooser.h"
#include "foundations/memory/InfiniteString.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

constexpr short kLatinMemberIcon = 189;

struct LatinSquarePartitionsRec {
  EntryRef* ref;       // the factor list or table; one share
  EntryRef* latin;     // its Latin attribute for the set; one share
  short set;
  infstr icons;        // shorts, one a row: -1 a separator, 0 the factor's own icon, else an icon ID
  char setListName[256];
};

void OpenLatinSquareConfigure(EntryRef* ref, short set);
// Cleans the partition list and gives each row its icon code.
void ResetLatinSquareInfo(LatinSquarePartitionsRec* rec, VersionMarker** vm);
short LatinSquarePartitionsFilter(EntryRef* value, LogicalAddress data, WindowPtr wind, short index,
                                  VersionMarker** vm, SInt32* icon, LineDrawProc* proc);
void LatinSquarePartitionsDrawLine(Rect* box, Cell cell, LogicalAddress data, WindowPtr wind);
// After a drag of row `cell` (the list's record tells where it went).
void ChangeLatinSqPartitions(EntryRef* ref, HierRec* hrec, LogicalAddress data, Cell cell, WindowPtr wind);
short LatinSquarePartitionsEvent(WindowPtr wind, EventRecord* event);
short CloseLatinSquarePartitions(WindowPtr wind);
// The partitions window's record, or null for another window.
LatinSquarePartitionsRec* GetLatinSquarePartitionsRec(WindowPtr wind);
