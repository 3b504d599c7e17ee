// The debug panel's hook (minimal form, see the header).
#include "shell/about/DebugPanel.h"

short SecretPanelEvent(DialogPtr, short itemHit) { return itemHit; }
