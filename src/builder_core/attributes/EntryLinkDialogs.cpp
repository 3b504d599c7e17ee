// The entry-name editor (minimal form, see the header).
#include "builder_core/attributes/EntryLinkDialogs.h"

short GetAndWriteEntryName(EntryRef*) { return 0; }
