// The attributes window of a builder object.
#pragma once

#include "builder_core/config/DesignerConfiguration.h"
#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

struct HierRec;

// The window of an action call: `types` its action type, `typeCount` its
// parameter rows. The existing window (brought forward), or null after
// opening a new one.
WindowPtr OpenActionAttribsWindow(EntryRef* ref, SInt32 icon, TypeDesc* types, short typeCount, HierRec* hrec);
