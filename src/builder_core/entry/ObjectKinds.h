// The builder's object kinds: the one table (`objProcRecs`) through which
// the builder core reaches each kind's window code, an object's icon, the
// Build menu with its Objects lists and Trash window, and making a new
// script or experiment from the application's script templates.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// Object kind codes; 1 to 6 are also the Objects submenu's items.
enum : short {
  trashInScript = -20,
  otherInScript = -19,
  levelsInScript = -18,
  groupsInScript = 1,
  blocksInScript = 2,
  factorsInScript = 3,
  trialTypesInScript = 4,
  eventsInScript = 5,
  stimuliInScript = 6,
};

// Build menu items.
enum : short {
  NewScriptItem = 1,
  CleanUpItem = 3,
  ObjectsItem = 5,
  CheckLinksItem = 6,
  PutInViewItem = 7,
  EmptyTrashItem = 9,
  ShowTrashItem = 10,
  EndOfBuilerMenuMark = 11,
};

constexpr short kBuildMenuID = 303;
constexpr short kBuildObjectsMenuID = 250;

// Icon IDs of the kinds.
enum : short {
  kExperimentIcon = 129,
  kTrashIcon = 178,
  kUnknownObjectIcon = 179,
  kGroupIcon = 180,
  kBlockIcon = 181,
  kTrialTypeIcon = 182,
  kFactorIcon = 183,
  kLevelIcon = 184,
  kSuperBlockIcon = 185,
  kListFactorIcon = 187,
  kTableTemplateIcon = 188,
  kFileListFactorIcon = 194,
  kListFactorWithListIcon = 195,
};

using ObjCreateProc = EntryRef* (*)(short icon, char* typeName, char* prompt);
using ObjInitProc = void (*)(EntryRef* ref);
using ObjOpenProc = void (*)(EntryRef* ref, HierRec* hrec, SInt32 data);
using ObjTrashProc = void (*)(EntryRef* ref, EntryRef* owner);
using ObjChangeNameProc = void (*)(EntryRef* ref, char* oldName, char* newName);
using ObjConnectProc = short (*)(EntryRef* owner, EntryRef* item, char* typeName);
using ObjAttribsProc = void (*)(EntryRef* ref, HierRec* hrec);

struct ObjectWindowRec {
  short type;    // kind code; 0 ends the table
  short name;    // builder string of the type name
  short prompt;  // builder string of the word shown
  short plural;  // builder string of the plural
  SInt32 scrap;  // clipboard flavor
  short uniqueScrap;
  short icon;
  WindowPtr wind;  // the open Objects list of the kind
  ObjCreateProc CreateProc;
  ObjInitProc InitProc;
  ObjOpenProc OpenProc;
  ObjTrashProc TrashProc;
  ObjChangeNameProc ChangeNameProc;
  ObjConnectProc ConnectProc;
  ObjAttribsProc AttribsProc;
  short canEdit, hasAttribs, hasFactors;
  short sendHierarchy;
  short disposeAttribHierarchy;
  SInt32 data;  // third argument of OpenProc
};

constexpr int kObjProcRecCount = 16;
extern ObjectWindowRec objProcRecs[kObjProcRecCount];

// The kinds whose procedures are filled: the layout's and the factor
// builder's set their bit when they fill their rows at start-up.
enum : short { kLayoutKindsSet = 1, kFactorKindsSet = 2 };
extern short objectKindsSet;
// The row of kind `type` with icon `icon`; stops the program when there is
// none, since only start-up asks for rows.
ObjectWindowRec& ObjectKindRow(short type, short icon);
// Stops the program when a kind's procedures were never filled, so that a
// table left empty is not taken for kinds without windows.
void RequireObjectKinds();

// The active builder window's handler of the Build menu's other items;
// null when none is installed.
extern short (*BuilderMenuItemHandler)(short which);

// Opens (or brings to the front) the Objects list of kind `which`, or the
// Trash window for `trashInScript`.
void DoBuildObject(short which);
// The Objects lists' close procedure; 1.
short CloseBuildObject(WindowPtr wind);
// The Trash window's events: a click on Empty empties the trash.
short DoTrashEvent(WindowPtr wind, EventRecord* event);
// Handles item `which` of the Build menu.
short DoBuild(short which);
// Enables the Build menu for the present state; 0 when it is missing.
short SetBuildMenuEnable();

// The experiment row's open and remove procedures.
void OpenExperimentWindow();
void CantRemoveExperiment();

short IsListFactor(EntryRef* ref);
// 183, or for a list factor 194, 195 or 187.
short GetListFactorType(EntryRef* ref);
short IsGridTrialType(EntryRef* ref);
// The object's icon: the application file in the high half, the ID low.
SInt32 GetIconNumber(EntryRef* ref, VersionMarker** vm);
// The same for an object whose recorded type (null when none) the caller
// has already read, so that a reader of many objects searches once.
SInt32 GetIconNumberOfType(EntryRef* ref, const char* recorded, VersionMarker** vm);
// The extended ID of the small icon named `name`, else the application's 179.
SInt32 GetNamedIconID(const char* name);
// The plural of a type name; the stimulus word has its own.
void GetPluralType(char* plural, const char* type);
// The name of the type list of `type`.
void CreateListName(char* listName, const char* type);

// A new script file or a new experiment of the current script; 1 when
// something was created.
short CreateNewScript();
