// The condition/action pairs window (minimal form, see the header).
#include "builder_layout/actions/ConditionActionWindow.h"

short DoActionsDialog(EntryRef*, char*) { return 0; }
