// The hidden debug panel of the message dialog, which sees every item hit.
//
// Minimal form until the debug panel: every hit goes on unchanged.
#pragma once

#include "platform/windows/Window.h"

// Answers the item the message dialog is to act on.
short SecretPanelEvent(DialogPtr dialog, short itemHit);
