// Table views: a factor table drawn and chosen from inside an item of a
// host window (the factor-table palette).
#pragma once

#include "platform/base/Types.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

// A new table view of the template `ref` in item `item` of `wind`; released
// with FreeTableData.
Ptr GetFactorTableData(WindowPtr wind, short item, EntryRef* ref);
// Draws the view.
void DrawFactorTableData(WindowPtr wind, Ptr data);
// A mouse-down in the view's item.
void ClickInTableData(WindowPtr wind, EventRecord* event, Ptr data);
// Shows the next (forward nonzero) or previous set, cyclically.
void ChangeTableDataSet(WindowPtr wind, Ptr data, short forward);
// The view's idle pass: 1 when it drew, 0 when nothing changed or there is
// no view, -1 when the template is gone.
short FactorTableDataBackground(WindowPtr wind, Ptr data);
