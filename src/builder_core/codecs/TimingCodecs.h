// The text forms of an event's onset and duration and of a list's access
// type, which the builder's windows write and the run-time and the trials
// builders read back; the input conditions of a duration, the texts shown
// for a duration, and the duration and access-type pop-up menus.
#pragma once

#include "platform/base/Types.h"
#include "platform/menus/Menu.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

struct HierRec;

// Duration codes; also the items of the duration menu (MENU 402).
enum : short {
  d_msecs = 1,
  d_trial_end = 2,
  d_self_terminate = 3,
  d_input_mask = 4,
  d_various = 5,
  d_a_line = 6,
  d_default = 7,
  d_b_line = 8,
  d_factored = 9,
  d_linked = 10,
  d_other = 11,
  d_list = 12,
  d_c_line = 13,
  d_sched_end = 14,
};

// Access codes; also the items of the access-type menu (MENU 405).
enum : short {
  access_Seq = 1,
  access_Rand = 2,
  access_RRand = 3,
  access_Line_Here = 4,
  access_StatSeq = 5,
  access_StatRand = 6,
  access_Line_Here_2 = 7,
  access_IndepRand = 8,
  access_LeastRand = 9,
};

// Crossing modifiers of an access type.
enum : short { mod_plain = 0, mod_indep = 1, mod_force = 2, mod_least = 3 };

constexpr short kDurationMenuID = 402;
constexpr short kAccessTypeMenuID = 405;
constexpr short kShortAccessTypeMenuID = 414;

// One input condition of a duration.
struct InDevMaskListRec {
  short dev;           // index in sbIdevs; -1 none recognised; -2 the time-out condition
  unsigned char mask[256];  // length-prefixed: the condition's text, pretty-printed
};

// The duration menu, loaded by the first duration read.
extern MenuHandle durationMenu;

// Parses an onset text into the offset, the reference (empty for none) and
// the anchor (1 "start of", 0 "end of"); nonzero when a reference was
// found. The string loses its trailing separators; `ref` holds 256 bytes.
short ReadOnsetString(char* string, SInt32* start, char* ref, short* fromStart);
// Writes an onset into `ref` itself (`readAttr` 0) or into the event `ref`'s
// onset attribute located through `hrec`.
void WriteOnsetString(short readAttr, EntryRef* ref, SInt32 startRef, const char* relTo, short fromStart,
                      HierRec* hrec);

// The duration in milliseconds (500 when nothing says otherwise) and, in
// each output given, its display, menu item, code, input conditions (a new
// array), time-out and whether it is inherited.
SInt32 ReadEvtDuration(short get_attr, EntryRef* event, char* string, short* menuID, short* type,
                       InDevMaskListRec** inputs, short* inCount, HierRec* hrec, SInt32* maxDur, short* inherited,
                       VersionMarker** vm, short startPos);
void WriteEvtDuration(short get_attr, EntryRef* event, SInt32 dur, short menuID, InDevMaskListRec* inputs,
                      short inputCount, SInt32 maxDur, HierRec* hrec, short startPos);
// The length-prefixed text shown for a duration.
void WriteDurationToString(char* buffer, const char* in_str, SInt32 dur, SInt32 maxDur, short menuID,
                           InDevMaskListRec* inputs, short inCount);

// Input conditions of the duration attribute `ref`; `which` indexes
// sbIdevs, or has bit 0x8000 set for the time-out condition.
void AddNewMaskType(EntryRef* ref, short which, const char* name);
EntryRef* GetMaskReference(EntryRef* ref, short which);
void RemoveMaskReference(EntryRef* ref, short which);
void PlotDurInputs(InDevMaskListRec* inputs, short count, Rect* box, short space, short showAll);
void FreeDurationInputs(InDevMaskListRec* inputs, short count);

// The access-type menus 405 and 414, each loaded once and kept.
MenuHandle GetAccessTypeMenu();
MenuHandle GetShortAccessTypeMenu();
void WriteAccessType(EntryRef* ref, short access);
short ReadAccessType(EntryRef* ref, short shortVers, VersionMarker** vm);
