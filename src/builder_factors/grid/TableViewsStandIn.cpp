// Stand-in until the factor grid's table views land: a view is the least
// display data of its table; it draws nothing, takes no clicks, has one set
// and never changes.
#include "builder_factors/grid/TableViews.h"

#include "builder_factors/grid/TableDataStandIn.h"

Ptr GetFactorTableData(WindowPtr, short, EntryRef* ref) { return static_cast<Ptr>(NewTableData(ref)); }
void DrawFactorTableData(WindowPtr, Ptr) {}
void ClickInTableData(WindowPtr, EventRecord*, Ptr) {}
void ChangeTableDataSet(WindowPtr, Ptr, short) {}
short FactorTableDataBackground(WindowPtr, Ptr) { return 0; }
