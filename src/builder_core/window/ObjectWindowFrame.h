// The common frame of builder object windows: opening and closing with
// their registrations, and the window's place kept in the script.
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

enum : short { co_UntrashRef = 1, co_NoMenu = 2, co_NoRegister = 4, co_NoShowWindow = 8 };
enum : short { cc_TrashRef = 1, cc_FreeData = 2, cc_NoMenu = 4, cc_NoRegister = 8 };

void CommonOpenWindow(WindowPtr wind, EntryRef* ref, SInt32 type, short flags);
void CommonCloseWindow(WindowPtr wind, EntryRef* ref, short flags);
EntryRef* WriteOutDisplayData(WindowPtr dial, EntryRef* ref, char* attrib, short posOnly, short dataAttr);
EntryRef* ReadInDisplayData(WindowPtr dial, EntryRef* ref, char* attrib, short posOnly, short dataAttr);
