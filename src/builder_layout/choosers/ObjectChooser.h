// The object chooser: the builder's list window over one list attribute,
// non-modal (the Build menu's object lists) or modal (choosing objects).
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "platform/lists/List.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// Opening flags.
enum : short {
  ol_Modal = 1,
  ol_InMenu = 2,
  ol_Multiple = 4,
  ol_HideOK = 8,
  ol_HideCancel = 16,
  ol_InfInstead = 32,
};

// Filter results.
enum : short {
  filter_SELECT = 2,
  filter_SET_ICON = 4,
  filter_ITEM_DISABLE = 8,
  filter_ADD_LINE_AFTER = 16,
  filter_ADD_ENABLE_AFTER = 32,
  filter_ADD_LINE = 64,
};

using ObjectSelProc = void (*)(EntryRef* ref, HierRec* hrec, LogicalAddress data, Cell cell, WindowPtr wind);
using LineDrawProc = void (*)(Rect* box, Cell cell, LogicalAddress data, WindowPtr wind);
using ObjectListFilterProc = short (*)(EntryRef* value, LogicalAddress data, WindowPtr wind, short index,
                                       VersionMarker** vm, SInt32* icon, LineDrawProc* proc);

// Non-modal: the new chooser, not yet shown. Modal: -1 (as a pointer) when
// confirmed, after every chosen row went to `SelectProc`; null when cancelled.
WindowPtr OpenObjectList(EntryRef* ref, StringPtr name, SInt32 scrap, ObjectSelProc SelectProc, LogicalAddress data,
                         SInt32 icon, short flags, ObjectListFilterProc FilterProc);
// Closes a chooser; never refuses.
short CloseObjectList(WindowPtr wind);
