// Writing event names (minimal form, see the header).
#include "builder_layout/events/EventNameWriter.h"

short WriteEventName(EntryRef*, char*) { return 0; }
