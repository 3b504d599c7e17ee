// The object chooser: the builder's list window over one list attribute of
// the script (its values, normally references to builder objects, one a
// row with its kind's icon), handing the chosen rows to the opener's
// select procedure. Runs modeless, as a builder window that keeps its
// place in the builder data and re-reads itself when the script changes,
// or modal, as a dialog the opener waits for.
#pragma once

#include <optional>
#include <vector>

#include "foundations/messages/WindowRegistry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "script/model/VersionMarkers.h"
#include "toolkit/dialogs/DialogLists.h"

struct EntryRef;
struct HierRec;

constexpr short kObjectChooserDialogID = 719;

// Dialog 719's items.
enum : short {
  kObjectListOK = 1,
  kObjectListCancel = 2,
  kObjectListList = 3,
  kObjectListSpare = 4,
  kObjectListDefault = 5,
  kObjectListHeader = 6,
};

// Opening flags (bits).
enum : short {
  ol_Modal = 1,
  ol_InMenu = 2,
  ol_Multiple = 4,
  ol_HideOK = 8,
  ol_HideCancel = 16,
  ol_InfInstead = 32,  // declared; the chooser does not act on it
};

// Filter results (bits; 0 leaves the value out, 1 only shows it).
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

struct ObjectListRecord {
  WindowProcRec rec;
  EntryRef* ref;  // the listed attribute; one owner share
  ObjectSelProc SelectProc;
  LogicalAddress data;
  WindowPtr wind;  // left empty
  VersionMarker* vm;
  short forceObjectReread;
  ListHandle list;
  ListDialogItemStruct listRec;
  short tokenMode;
  short useIcon;
  SInt32 topIcon;
  char active;
  char modal;
  SInt32 scrap;
  // Only while a filter is in use: row -> value index, -1 a separator.
  std::optional<std::vector<SInt16>> mapping;
  unsigned char topString[100];  // length-prefixed; empty: the default header
  ObjectListFilterProc FilterProc;
};

// The one window code under which a non-modal chooser of flavor `scrap`
// is registered for its attribute.
SInt32 ObjectListWindowCode(SInt32 scrap);

// Non-modal: the new window, filled and placed, not shown. Modal: runs to
// its end; (WindowPtr)-1 after confirming, null after cancelling.
WindowPtr OpenObjectList(EntryRef* ref, StringPtr name, SInt32 scrap, ObjectSelProc SelectProc, LogicalAddress data,
                         SInt32 icon, short flags, ObjectListFilterProc FilterProc);
void SetObjectWindowString(WindowPtr wind, const char* string);
short CloseObjectList(WindowPtr wind);
void UpdateObjectList(WindowPtr wind);
void ZoomObjectListWindow(WindowPtr wind, short part, Point where);
void ObjectListResize(WindowPtr wind, short modal);
void DoObjButtonCheck(WindowPtr wind);
short ObjectListPositionToIndex(WindowPtr wind, short pos);
short SelectedObjectIndex(WindowPtr wind);
ListHandle GetObjectListListHandle(WindowPtr wind);
short ObjectListEvent(WindowPtr wind, EventRecord* event);
void ActivateObjectList(WindowPtr wind, short on);
Boolean ObjectListEventProc(WindowPtr wind, EventRecord* event, short* hit);
void EditObjectList(WindowPtr wind, short code, intptr_t data);
void ReadInObjectList(WindowPtr wind, short drawIt, short firstTime, ObjectListFilterProc FilterProc);
void SetObjectListNeedReread(WindowPtr wind);
void ObjectListBackground(WindowPtr wind);
// Hands every selected row, top first, to the select procedure.
void DoSelectedObject(WindowPtr wind);
// The zoom client: the rectangle of the row showing `ref`.
short ZoomFromObjectList(WindowPtr wind, Rect* box, EntryRef* ref, SInt32 tag);
// The chooser's record, or null for another window.
ObjectListRecord* GetObjectListRecord(WindowPtr wind);
