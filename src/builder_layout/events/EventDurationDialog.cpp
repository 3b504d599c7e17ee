// The event duration window (minimal form, see the header).
#include "builder_layout/events/EventDurationDialog.h"

short DoDurationDialog(EntryRef*, char*) { return 0; }
