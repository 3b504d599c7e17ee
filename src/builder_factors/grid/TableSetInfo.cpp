// Connecting a factor to a table template (minimal form, see the header).
#include "builder_factors/grid/TableSetInfo.h"

short ConnectFactorToTable(EntryRef*, EntryRef*) { return -1; }
