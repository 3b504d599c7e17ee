// What the trial window needs to draw one event (its shown name, type,
// icon, a short text of its main attribute, its onset and duration), read
// through the event's hierarchy so inherited and table values count; and
// the editor that writes the names of chosen events into an attribute.
#pragma once

#include "builder_core/codecs/TimingCodecs.h"
#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

struct HierRec;

struct SBEventData {
  EntryRef* ref;                 // one share from ReadEventData to FreeEventData
  char name[70];                 // the shown name, cut to 69 characters
  unsigned char value[40];       // length-prefixed: the direct attribute, cut to 38 + ellipsis
  HierRec* hrec;                 // owned
  VersionMarker* vm;
  SInt32 iconId;
  short typeMenuPos;
  SInt32 start;
  char linkName[256];            // the onset's whole reference, as the onset codec returns it
  short linkBefore;
  SInt32 duration;
  SInt32 maxDur;
  short durDef;
  short curDurMenu;
  short durationType;
  short durListCount;
  char durationString[51];       // the codec writes up to 50 characters and a NUL
  InDevMaskListRec* durInputList;
};

// Fills `evt` for the entry in `evt->ref`; with `freeOld` what a previous
// read left is freed first. `in_hrec` (may be null) is the path above the
// event; the record gets a path of its own.
void ReadEventData(SBEventData* evt, short freeOld, HierRec* in_hrec);
// Gives back everything a read took; `ref` keeps its value.
void FreeEventData(SBEventData* evt);

// 1 when names were written, 0 when cancelled. `msg` containing "list"
// rewrites the whole attribute, else it is the index of the token to write.
short WriteEventName(EntryRef* ref, char* msg);

// The shown name of an event: its event-name attribute, else its entry
// name, cut to `size` - 1 characters.
void GetEventShownName(EntryRef* event, char* name, size_t size, VersionMarker** vm);
