// The builder's object kinds: one row per kind in `objProcRecs`, through
// which the builder reaches each kind's window code, and an object's icon.
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

struct HierRec;

// Object kind codes; 0 ends the table.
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

struct ObjectWindowRec {
  short type;
  short name;    // builder string of the kind's type name
  short prompt;
  short plural;
  UInt32 scrap;  // clipboard flavor
  short uniqueScrap;
  short icon;
  WindowPtr wind;
  EntryRef* (*CreateProc)(short icon, char* typeName, char* prompt);
  void (*InitProc)(EntryRef* ref);
  void (*OpenProc)(EntryRef* ref, HierRec* hrec, SInt32 data);
  void (*TrashProc)(EntryRef* ref, EntryRef* owner);
  void (*ChangeNameProc)(EntryRef* ref, char* oldName, char* newName);
  short (*ConnectProc)(EntryRef* owner, EntryRef* item, char* typeName);
  void (*AttribsProc)(EntryRef* ref, HierRec* hrec);
  short canEdit, hasAttribs, hasFactors, sendHierarchy, disposeAttribHierarchy;
  SInt32 data;
};

extern ObjectWindowRec objProcRecs[];

// The object's extended icon ID (application resource file in the high
// word); `vm`, when given, collects what was read.
SInt32 GetIconNumber(EntryRef* ref, VersionMarker** vm);

// The front builder window's handler of the Build menu's items; null when
// none is installed.
extern short (*BuilderMenuItemHandler)(short which);
