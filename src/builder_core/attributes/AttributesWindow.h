// The attributes window's records: the window (its field order and slots
// are shared with the subject-information window, which puts procedures
// of its own into the slots), one row, and the sets pop-up.
#pragma once

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "platform/menus/Menu.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "toolkit/dialogs/DialogLists.h"

struct ObjectSwitcher;

// One row: an attribute, its status and its display.
struct AttribItemRec {
  EntryRef* object;       // the entry that holds the attribute
  EntryRef* ref;          // the attribute itself when known, else null
  unsigned char prompt[60];  // length-prefixed
  // The attribute name or path: a set's prefix and a definition name of
  // 59 characters are held whole.
  char name[320];
  TypeAttribDesc* desc;
  short status;
  short pos;              // token position, -1 the whole value
  unsigned char value[256];  // length-prefixed display
  VersionMarker* vm;
  // Used only by the subject-information window.
  short storeInData, storeInLog, groupIt, menuIt, promptWhen, recordWhen, storeInProject, storeInConsole;
};

// The sets pop-up: one set number per item.
struct SetListRecord {
  MenuHandle setMenu;   // menu 404, empty title
  infstr setNumbers;    // shorts, one per item
  short curSet;         // 1-based
};

struct AttribWindow;
using AttribNameProc = short (*)(EntryRef* object, char* oldName, char* newName);
using AttribAddProc = void (*)(AttribWindow* window, short how);
using AttribDeleteProc = void (*)(AttribWindow* window, short row);
using AttribListClickProc = short (*)(DialogPtr dial, Point where, EventModifiers modifiers);
using AttribUpdateWindowProc = void (*)(AttribWindow* window, HierRec* hrec);
using AttribCheckProc = short (*)(AttribWindow* window);
using AttribValueClickProc = void (*)(AttribWindow* window, short row, short track);

struct AttribWindow {
  WindowProcRec rec;
  EntryRef* ref;
  WindowPtr wind;
  MenuHandle typesMenu;
  ListHandle list;
  ListDialogItemStruct def;
  VersionMarker* vm;
  short oldType;
  signed char type;
  unsigned int canAdd : 1;
  unsigned int addToAll : 1;
  unsigned int canDel : 1;
  unsigned int stimulus : 1;
  unsigned int otherMode : 1;
  unsigned int action : 1;
  unsigned int hOpen : 1;
  unsigned int specialOnly : 1;
  unsigned int actionish : 1;
  unsigned int active : 1;
  unsigned int textEditOn : 1;
  unsigned int canRedefine : 1;
  unsigned int useSwitcher : 1;
  short startPos;
  EntryRef* alistRef;
  char* setList;
  SetListRecord srec;
  short setPos;
  SInt32 objType;
  short itemCount;
  SInt32 iconId;
  AttribItemRec* items;
  AttribNameProc nameProc;
  UInt32 nameChanged;
  TypeDesc* types;
  short typeCount;
  char oldName[256];
  HierRec* hrec;
  AttribAddProc addProc;
  AttribDeleteProc extraDelete;
  AttribListClickProc clickInListBox;
  AttribUpdateWindowProc updateProc;
  AttribCheckProc checkDelEnabled;
  AttribValueClickProc doDefaultClick;
  ObjectSwitcher* sw;
  VersionMarker* swVm;
};

// Items of dialog 724 the code addresses.
enum : short {
  aw_Name = 2,          // the editable name
  aw_TypeLabel = 3,     // general windows
  aw_TypeMenu = 4,      // its drawing procedure draws the icons and pop-ups
  aw_Icon = 5,
  aw_List = 6,
  aw_ValueBox = 7,      // moved over the row being clicked
  aw_StaticName = 8,
  aw_EvTypeLabel = 9,
  aw_EvTypeMenu = 10,
  aw_TypeIcon = 11,     // general windows
  aw_Add = 12,
  aw_Delete = 13,
  aw_BottomAnchor = 14,
  aw_RightAnchor = 15,
  aw_StatusOne = 17,
  aw_StatusTwo = 18,    // its left edge starts the value box without a second menu
  aw_ValueLeft = 19,    // and this one's with
  aw_SetLabel = 20,
  aw_SetMenu = 21,
  aw_EvSetMenu = 22,
  aw_EvSetLabel = 23,
  aw_EditBack = 24,
  aw_EditField = 25,
  aw_SetRadio1 = 26,
  aw_SetRadio2 = 27,
  aw_Redefine1 = 32,
  aw_Redefine2 = 33,
};

constexpr short kAttribsDialogID = 724;
// The openers' `hrec` that asks for a new hierarchy of the object.
inline HierRec* const kNewHierarchy = reinterpret_cast<HierRec*>(static_cast<intptr_t>(-1));
constexpr SInt32 kAttribsWindowCode = '_att';
constexpr short kAttribRowHeight = 25;

// The window's record, or null for a window that is not an attributes
// window (or one of a subsystem that reuses the record).
AttribWindow* GetAttribWindow(WindowPtr wind);
// A window using the record is listed from its opening to its closing.
void RegisterAttribWindow(AttribWindow* aw);
void ForgetAttribWindow(AttribWindow* aw);

// Opens (or brings to the front) the attributes window of `ref`: the
// object's `icon`, its rename procedure or null, Add and Delete allowed
// when `canAddAttribs` is nonzero (negative also adds to all), the user
// attribute list `attribList`, the set list `setList` and the hierarchy
// `hrec` (taken over). The existing window, or null after opening one.
WindowPtr OpenGeneralAttribsWindow(EntryRef* ref, short icon, ObjChangeNameProc nameProc, short canAddAttribs,
                                   EntryRef* attribList, const char* setList, HierRec* hrec);
// The window of an action call: `types` its action type, `typeCount` its
// parameter rows. The existing window (brought forward), or null after
// opening a new one.
WindowPtr OpenActionAttribsWindow(EntryRef* ref, SInt32 icon, TypeDesc* types, short typeCount, HierRec* hrec);
// The window of an event (`isStim` 0) or stimulus of event type number
// `type` (1-based): the event-type table, no user list, no Add or Delete.
WindowPtr OpenEventAttribsWindow(EntryRef* ref, short type, short isStim, ObjChangeNameProc nameProc,
                                 const char* setList, HierRec* hrec);
// Closes the window (never refuses): a pending rename is applied and a
// direct edit ended first; the place and size go into the object's
// display data. 1.
short CloseAttribsWindow(WindowPtr wind);
// The window's row list (item aw_List, one column of kAttribRowHeight rows)
// drawn by `proc`; rows can be dragged when `moveable` is 1.
void MakeAttribsRowList(AttribWindow* aw, DialogPtr dial, ListDefProcPtr proc, short moveable);
