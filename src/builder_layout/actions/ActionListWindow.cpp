// The action-list window (minimal form, see the header).
#include "builder_layout/actions/ActionListWindow.h"

short DoActionsListDialog(EntryRef*, char*) { return 0; }
